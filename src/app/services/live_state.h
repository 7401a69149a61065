#pragma once

#include <QHash>
#include <QString>

#include "app/services/store_state.h"

namespace quorvane::app {

/// The three secrets of the state file that are not a device's, in the file's order.
inline constexpr qsizetype kNamedSecrets = 3;

/// "lastPassword", "authToken" or "hostPassword" of `state`, by their order in the file.
[[nodiscard]] QString& namedSecretValue(StoreState& state, qsizetype index);

/// The store's values and what the file holds for each secret, shared by its collaborators; main thread.
class LiveState {
 public:
  StoreState state;
  SecretBook secrets;

  /// The slot of "lastPassword", "authToken" or "hostPassword", by their order in the file.
  [[nodiscard]] SecretSlot* namedSecret(qsizetype index);
  /// The stored code when it has exactly 9 characters; otherwise 9 new random digits, kept.
  [[nodiscard]] QString hostDeviceId();
  /// The stored password when it has at least 6 characters; otherwise 6 new random digits, kept.
  [[nodiscard]] QString hostPassword();
  /// Six new random digits as the host password, which the file holds for nothing yet.
  void renewHostPassword();

  /// The place of the first device with that id, or -1.
  [[nodiscard]] qsizetype placeOf(const QString& id);
  /// The devices may have moved: the next look-up indexes them again.
  void devicesMoved() { placesStale_ = true; }

 private:
  QHash<QString, qsizetype> placeById_;  ///< First place of each id, rebuilt after a change.
  bool placesStale_ = true;
};

}  // namespace quorvane::app
