#pragma once

#include <QString>
#include <optional>

namespace quorvane::app {

/// The last name of a path that either side wrote, with "/" or "\" between names; none when that name
/// is empty, "." or "..". Nothing of what the remote side or a picker sends can then steer a path.
[[nodiscard]] std::optional<QString> lastPathName(const QString& path);

/// The name under which a remote file is saved: its last name, else "download.bin".
[[nodiscard]] QString downloadName(const QString& remoteName);

/// "live_", the task id, "_" and the name with every character that a file system may refuse made "_".
[[nodiscard]] QString partFileName(qint64 taskId, const QString& name);

/// A remote folder and a name, with a backslash between them unless the folder ends with one or "/".
[[nodiscard]] QString joinRemotePath(const QString& folder, const QString& name);

/// Moves a finished part file into `home`/Downloads as `name`, or "stem (n).ext" for the first free n up
/// to 999; gives the new path. When that fails, the part file stays and its own path is given.
[[nodiscard]] QString moveIntoHomeDownloads(const QString& partPath, const QString& name,
                                            const QString& home);

}  // namespace quorvane::app
