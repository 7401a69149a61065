#include "app/services/store_state.h"

#include "app/services/state_file_format.h"

namespace quorvane::app {

QString SecretSlot::storedFormFor(const QString& current, const std::optional<QString>& sealed) {
  // A value not opened yet is written as the file held it; an empty secret is written as nothing.
  if (current.isEmpty()) return unopened ? stored : QString();
  if (sealed && !sealed->isEmpty()) {
    *this = {current, QLatin1StringView(kSealedPrefix) + *sealed, false};
    return stored;
  }
  // Sealing failed: what the file held for this secret, or a value it could not open, stays.
  if ((plain == current || unopened) && !stored.isEmpty()) return stored;
  return {};
}

}  // namespace quorvane::app
