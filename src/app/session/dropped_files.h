#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

namespace quorvane::app {

/// One local file of a drop onto the session window. A value.
struct DroppedFile {
  QString localPath;
  QString relativeName;  ///< Below the dropped folder, with backslashes, as the remote computer names it.
  qint64 size = 0;       ///< As the drop told it; 0 when it did not.
};

/// The dropped files of a "drag_drop" native event, from its "items": maps with a non-empty "path"
/// and, optionally, the "relPath" of a file inside a dropped folder and its "size". Names that would
/// climb out of the drop's folder (".." and the like) lose those pieces. Pure.
[[nodiscard]] QList<DroppedFile> droppedFiles(const QVariantMap& event);

/// Where a dropped file goes on the remote computer: its relative name below "Desktop".
[[nodiscard]] QString remoteDesktopPath(const QString& relativeName);

}  // namespace quorvane::app
