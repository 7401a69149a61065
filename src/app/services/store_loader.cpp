#include "app/services/store_loader.h"

#include <QHash>

#include "app/services/ask_in_turn.h"
#include "app/services/state_file_format.h"
#include "app/services/state_writer.h"

namespace quorvane::app {

/// One run of `load`, from the file's contents to the opened named secrets.
struct StoreLoader::Loading {
  std::function<void(Loaded)> done;
  ReadState read;
  Loaded loaded;
};

StoreLoader::StoreLoader(RemoteEngine engine, StateWriter& writer, LiveState& live, const Clock& clock,
                         QObject* context)
    : engine_(std::move(engine)), writer_(writer), live_(live), clock_(clock), context_(context) {}

void StoreLoader::load(const QString& path, std::function<void(Loaded)> done) {
  auto loading = std::make_shared<Loading>();
  loading->done = std::move(done);
  writer_.read(path, context_, [this, path, loading](StateWriter::Contents contents) {
    using Kind = StateWriter::Contents::Kind;
    const QString aside =
        path + QStringLiteral(".damaged-") + clock_().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (contents.kind == Kind::Missing) return loading->done({});
    if (contents.kind == Kind::Unreadable) {
      // The next save would replace it: move it out of the way first.
      writer_.keepAside(path, aside, std::nullopt);
      return loading->done({});
    }
    const auto object = parseStateText(contents.bytes);
    if (!object) {
      writer_.keepAside(path, aside, contents.bytes);
      return loading->done({});
    }
    loading->read = readStateObject(*object);
    loading->loaded.applied = loading->read.complete;
    if (!loading->read.complete) writer_.keepAside(path, aside, contents.bytes);
    if (loading->read.forceRelayRead) (void)engine_.setForceRelay(loading->read.state.forceRelay);
    openNamedSecrets(loading);
  });
}

void StoreLoader::openNamedSecrets(const std::shared_ptr<Loading>& loading) {
  ReadState& read = loading->read;
  // A device's password takes the engine only when it is sealed; those are opened after the first
  // screen, each one waiting for the key store, so that a long list holds nothing up.
  QHash<QString, SecretSlot> deviceSlots;
  for (qsizetype i = 0; i < read.state.devices.size(); ++i) {
    SavedDevice& device = read.state.devices[i];
    const QString& raw = read.devicePasswords.at(i);
    if (raw.startsWith(QLatin1StringView(kSealedPrefix))) {
      // Written back as it stands until it is opened.
      deviceSlots.insert(device.id, {QString(), raw, true});
      loading->loaded.sealedPasswords.append({i, device.id, raw});
      continue;
    }
    device.password = raw;
    if (!raw.isEmpty()) loading->loaded.needsResave = true;
    deviceSlots.insert(device.id, {});
  }
  const auto rawAt = [loading](qsizetype i) -> QString {
    const ReadState& read = loading->read;
    const std::optional<QString>* named[] = {&read.lastPassword, &read.authToken, &read.hostPassword};
    return named[i]->value_or(QString());
  };
  const auto ask = [this, rawAt](qsizetype i) -> Pending<std::optional<QString>> {
    const QString raw = rawAt(i);
    if (!raw.startsWith(QLatin1StringView(kSealedPrefix))) return readyPending(std::optional<QString>(raw));
    return engine_.unprotectSecret(raw.mid(int(sizeof(kSealedPrefix) - 1)));
  };
  const auto take = [this, loading, rawAt](qsizetype i, const std::optional<QString>& opened) {
    const QString raw = rawAt(i);
    QString plain;
    SecretSlot slot;
    if (!raw.startsWith(QLatin1StringView(kSealedPrefix))) {
      plain = raw;
      if (!raw.isEmpty()) loading->loaded.needsResave = true;
    } else if (opened) {
      plain = *opened;
      slot = {*opened, raw, false};
    } else {
      // Kept as it stands: a locked key store must not cost the secret.
      slot = {QString(), raw, true};
    }
    namedSecretValue(loading->read.state, i) = plain;
    *live_.namedSecret(i) = slot;
  };
  askInTurn<std::optional<QString>>(context_, 0, kNamedSecrets, ask, take, [this, loading, deviceSlots] {
    live_.state = loading->read.state;
    live_.devicesMoved();
    live_.secrets.devices = deviceSlots;
    loading->done(std::move(loading->loaded));
  });
}

}  // namespace quorvane::app
