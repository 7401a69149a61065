/*
 * Tells failures apart by their dynamic type, so a `ChannelError` yields the caller's fallback and
 * not its code and message.
 */
#include "app/bridge/pending.h"

namespace quorvane::app {

QString failureText(const std::exception& error, const QString& fallback) {
  const auto* userFacing = dynamic_cast<const UserFacingError*>(&error);
  if (userFacing == nullptr) return fallback;
  QString text = userFacing->text();
  // Only one prefix is removed: "Exception: Exception: x" becomes "Exception: x".
  static const QString prefix = QStringLiteral("Exception: ");
  if (text.startsWith(prefix)) text.remove(0, prefix.size());
  return text;
}

}  // namespace quorvane::app
