#pragma once

#include <QString>

namespace quorvane::engine::desktop {

/// The name a saved file takes: the last component of `given`, or "download.bin" when that is empty,
/// "." or "..", so no name can lead out of the folder.
[[nodiscard]] QString downloadName(const QString& given);

/// Copies `source` into `folder` under `downloadName(baseName)`, or, when that name is taken, the first
/// free "stem (n).ext". Answers the destination, or `source` when nothing was copied. An existing
/// file is never touched.
[[nodiscard]] QString saveIntoFolder(const QString& source, const QString& baseName, const QString& folder);

/// The user's downloads folder, or the temporary one when there is none.
[[nodiscard]] QString downloadsFolder();

}  // namespace quorvane::engine::desktop
