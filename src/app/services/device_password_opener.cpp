#include "app/services/device_password_opener.h"

#include "app/services/ask_in_turn.h"
#include "app/services/state_file_format.h"

namespace quorvane::app {

DevicePasswordOpener::DevicePasswordOpener(RemoteEngine engine, LiveState& live, QObject* context,
                                           int noticeMs, std::function<void()> opened)
    : engine_(std::move(engine)), live_(live), context_(context), opened_(std::move(opened)) {
  // Passwords opened after the first screen are told in batches, so a long list does not redraw
  // for each one.
  notice_.setSingleShot(true);
  notice_.setInterval(noticeMs);
  QObject::connect(&notice_, &QTimer::timeout, context_, [this] { opened_(); });
}

void DevicePasswordOpener::open(QList<Sealed> sealed) {
  const auto list = std::make_shared<QList<Sealed>>(std::move(sealed));
  opening_ = list;
  const auto ask = [this, list](qsizetype i) {
    return engine_.unprotectSecret(list->at(i).raw.mid(int(sizeof(kSealedPrefix) - 1)));
  };
  const auto take = [this, list](qsizetype i, const std::optional<QString>& plain) {
    this->take(list->at(i), plain);
  };
  askInTurn<std::optional<QString>>(context_, 0, list->size(), ask, take, [this, list] {
    if (opening_ == list) opening_.reset();
    if (!notice_.isActive()) return;
    notice_.stop();
    opened_();
  });
}

void DevicePasswordOpener::take(const Sealed& entry, const std::optional<QString>& plain) {
  // Nothing: kept as it stands.
  if (!plain) return;
  QList<SavedDevice>& devices = live_.state.devices;
  qsizetype place = entry.place;
  if (place >= devices.size() || devices.at(place).id != entry.id) {
    place = live_.placeOf(entry.id);
    if (place < 0) return;
  }
  // A password given since, or a device saved anew under that id, stands.
  const auto slot = live_.secrets.devices.find(entry.id);
  if (slot == live_.secrets.devices.end() || !slot->unopened || slot->stored != entry.raw ||
      !devices.at(place).password.isEmpty())
    return;
  devices[place].password = *plain;
  *slot = {*plain, entry.raw, false};
  if (!notice_.isActive()) notice_.start();
}

void DevicePasswordOpener::rekey(const QString& oldId, const QString& newId) {
  if (!opening_) return;
  for (Sealed& entry : *opening_) {
    if (entry.id == oldId) entry.id = newId;
  }
}

}  // namespace quorvane::app
