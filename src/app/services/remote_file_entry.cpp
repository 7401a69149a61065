#include "app/services/remote_file_entry.h"

namespace quorvane::app {

std::optional<QList<RemoteFileEntry>> readRemoteEntries(const Json& reply) {
  QList<RemoteFileEntry> result;
  const Json* entries = jsonField(reply, "entries");
  if (entries == nullptr || !entries->is_array()) return result;
  for (const Json& item : *entries) {
    if (!item.is_object()) continue;
    const auto size = jsonCount(item, "size");
    const auto mtime = jsonInteger(item, "mtime");
    if (!size || !mtime) return std::nullopt;
    result.append({.name = jsonText(item, "name"),
                   .path = jsonText(item, "path"),
                   .isDir = isJsonTrue(item, "is_dir"),
                   .size = *size,
                   .mtime = *mtime});
  }
  return result;
}

}  // namespace quorvane::app
