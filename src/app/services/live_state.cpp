#include "app/services/live_state.h"

#include "base/random.h"

namespace quorvane::app {
namespace {

constexpr int kHostDeviceIdDigits = 9;
constexpr int kHostPasswordDigits = 6;

/// Digits from the secure generator; a byte of 250 or more is drawn again, so each digit is uniform.
QString randomDigits(int count) {
  QString digits;
  while (digits.size() < count) {
    uint8_t byte = 0;
    fillRandom(ByteSpan(&byte, 1));
    if (byte < 250) digits.append(QChar(u'0' + byte % 10));
  }
  return digits;
}

}  // namespace

QString& namedSecretValue(StoreState& state, qsizetype index) {
  QString* named[] = {&state.lastPassword, &state.authToken, &state.hostPassword};
  return *named[index];
}

SecretSlot* LiveState::namedSecret(qsizetype index) {
  SecretSlot* named[] = {&secrets.lastPassword, &secrets.authToken, &secrets.hostPassword};
  return named[index];
}

QString LiveState::hostDeviceId() {
  if (state.hostDeviceId.size() != kHostDeviceIdDigits)
    state.hostDeviceId = randomDigits(kHostDeviceIdDigits);
  return state.hostDeviceId;
}

QString LiveState::hostPassword() {
  if (state.hostPassword.size() < kHostPasswordDigits) state.hostPassword = randomDigits(kHostPasswordDigits);
  return state.hostPassword;
}

void LiveState::renewHostPassword() {
  state.hostPassword = randomDigits(kHostPasswordDigits);
  secrets.hostPassword = {};
}

qsizetype LiveState::placeOf(const QString& id) {
  const QList<SavedDevice>& devices = state.devices;
  if (placesStale_) {
    placeById_.clear();
    placeById_.reserve(devices.size());
    // From the end, so that the first of the same id stays.
    for (qsizetype i = devices.size() - 1; i >= 0; --i) placeById_.insert(devices.at(i).id, i);
    placesStale_ = false;
  }
  const qsizetype place = placeById_.value(id, -1);
  return place >= 0 && place < devices.size() && devices.at(place).id == id ? place : -1;
}

}  // namespace quorvane::app
