#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "app/services/store_state.h"

namespace quorvane::app {

inline constexpr char kStateFileName[] = "quorvane_state.json";
inline constexpr char kSealedPrefix[] = "enc:v1:";

/// What reading a state object gave: the values read over the defaults, and the protected values
/// as they stood, which the store opens through the engine.
struct ReadState {
  StoreState state;
  bool complete = true;         ///< False when a number key held something else; later keys kept defaults.
  bool forceRelayRead = false;  ///< "forceRelay" was reached.
  std::optional<QString> lastPassword;
  std::optional<QString> authToken;
  std::optional<QString> hostPassword;
  QStringList devicePasswords;  ///< One per device of `state.devices`.
};

/// The file's text as a JSON object; none for text that is not JSON, JSON that is not an object, or
/// one nested deeper than a state file ever is, whose reading would take the whole stack.
[[nodiscard]] std::optional<nlohmann::ordered_json> parseStateText(const QByteArray& text);

/// Reads the object key by key in the file's order; stops at a number key that holds no number.
[[nodiscard]] ReadState readStateObject(const nlohmann::ordered_json& object);

/// The file forms of the secrets of one save.
struct SealedSecrets {
  QString lastPassword;
  QString authToken;
  QString hostPassword;
  QStringList devicePasswords;  ///< One per device of the list written.
};

/// The 28 keys in the file's order. Secrets come from `sealed`; the devices are `devices`.
[[nodiscard]] nlohmann::ordered_json stateObject(const StoreState& state, const QString& hostDeviceId,
                                                 const SealedSecrets& sealed,
                                                 const QList<SavedDevice>& devices);

}  // namespace quorvane::app
