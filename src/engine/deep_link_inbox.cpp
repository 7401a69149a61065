/*
 * Filters links and holds the latest in one slot, where a newer link replaces an untaken one.
 */
#include "engine/deep_link_inbox.h"

namespace quorvane::engine {

void DeepLinkInbox::handle(const QString& link) {
  if (!isSchemeLink(link) && !link.contains(QLatin1String("/join/"))) return;
  // Stored before reporting, so a `report_` that calls `take` finds it.
  pending_ = link;
  if (report_) report_(link);
}

QString DeepLinkInbox::take() {
  return std::exchange(pending_, QString());
}

bool isSchemeLink(const QString& text) {
  return text.startsWith(QLatin1String(DeepLinkInbox::kScheme), Qt::CaseSensitive);
}

}  // namespace quorvane::engine
