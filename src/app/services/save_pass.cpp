#include "app/services/save_pass.h"

#include "app/services/ask_in_turn.h"

namespace quorvane::app {

/// One pass: the secrets sealed so far, and the devices as they stood when reached.
struct SavePass::Run {
  RemoteEngine engine;
  LiveState& live;
  QObject* context;
  Done done;
  QList<SavedDevice> devices;
  SealedSecrets sealed;
  QString asked;  ///< The secret whose sealing is awaited.
};

void SavePass::run(RemoteEngine engine, LiveState& live, QObject* context, Done done) {
  auto pass = std::make_shared<Run>(Run{std::move(engine), live, context, std::move(done), {}, {}, {}});
  // Each named secret as it stands when its turn comes.
  const auto ask = [pass](qsizetype i) {
    // A missing host password is made here.
    pass->asked = i == 2 ? pass->live.hostPassword() : namedSecretValue(pass->live.state, i);
    return pass->engine.protectSecret(pass->asked);
  };
  const auto take = [pass](qsizetype i, const std::optional<QString>& sealed) {
    QString* forms[] = {&pass->sealed.lastPassword, &pass->sealed.authToken, &pass->sealed.hostPassword};
    LiveState& live = pass->live;
    *forms[i] = storedForm(live.namedSecret(i), pass->asked, namedSecretValue(live.state, i), sealed);
  };
  askInTurn<std::optional<QString>>(context, 0, kNamedSecrets, ask, take, [pass] { sealDevices(pass); });
}

void SavePass::sealDevices(const std::shared_ptr<Run>& pass) {
  pass->devices = pass->live.state.devices;
  const auto ask = [pass](qsizetype i) {
    pass->asked = pass->devices.at(i).password;
    return pass->engine.protectSecret(pass->asked);
  };
  const auto take = [pass](qsizetype i, const std::optional<QString>& sealed) {
    LiveState& live = pass->live;
    const QString& id = pass->devices.at(i).id;
    // The device as it stands now: removed, given another password, or opened since the copy.
    const qsizetype place = live.placeOf(id);
    const QString current = place < 0 ? QString() : live.state.devices.at(place).password;
    SecretSlot* slot = nullptr;
    if (place >= 0 && current == pass->asked) {
      slot = &live.secrets.devices[id];
    } else if (const auto found = live.secrets.devices.find(id); found != live.secrets.devices.end()) {
      slot = &*found;
    }
    pass->sealed.devicePasswords.append(storedForm(slot, pass->asked, current, sealed));
  };
  askInTurn<std::optional<QString>>(pass->context, 0, pass->devices.size(), ask, take,
                                    [pass] { pass->done(pass->devices, pass->sealed); });
}

SealedSecrets SavePass::withoutSealing(LiveState& live) {
  SealedSecrets kept;
  QString* forms[] = {&kept.lastPassword, &kept.authToken, &kept.hostPassword};
  for (qsizetype i = 0; i < kNamedSecrets; ++i) {
    const QString& current = namedSecretValue(live.state, i);
    *forms[i] = storedForm(live.namedSecret(i), current, current, {});
  }
  for (const SavedDevice& device : live.state.devices) {
    const auto slot = live.secrets.devices.find(device.id);
    kept.devicePasswords.append(storedForm(slot == live.secrets.devices.end() ? nullptr : &*slot,
                                           device.password, device.password, {}));
  }
  return kept;
}

QString SavePass::storedForm(SecretSlot* slot, const QString& asked, const QString& live,
                             const std::optional<QString>& sealed) {
  if (slot == nullptr) return {};
  // Changed while it was sealed: the answer stands for it no longer, and the next pass seals it.
  return live == asked ? slot->storedFormFor(asked, sealed) : slot->storedFormFor(live, std::nullopt);
}

}  // namespace quorvane::app
