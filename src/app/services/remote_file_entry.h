#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/services/json_values.h"

namespace quorvane::app {

/// One item of a remote listing. A value.
struct RemoteFileEntry {
  QString name;
  QString path;  ///< Full remote path.
  bool isDir = false;
  qint64 size = 0;   ///< Bytes.
  qint64 mtime = 0;  ///< As the remote side sends it.

  friend bool operator==(const RemoteFileEntry&, const RemoteFileEntry&) = default;
};

/// The items of a reply's "entries" list, skipping those that are not objects; none when a "size" or
/// "mtime" is not a number. A missing list gives no entries.
[[nodiscard]] std::optional<QList<RemoteFileEntry>> readRemoteEntries(const Json& reply);

}  // namespace quorvane::app
