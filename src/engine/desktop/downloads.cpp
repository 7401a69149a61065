/*
 * Copies a file into a folder under a free name, which is the wanted name cut to its last
 * component and numbered if need be. Failure answers the source path, so comparing the two paths
 * tells whether a copy was made.
 */
#include "engine/desktop/downloads.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvane::engine::desktop {
namespace {

constexpr int kMaxNumberedCopies = 999;

// The suffix starts at the first dot: "a.tar.gz" with 2 gives "a (2).tar.gz". A name like
// ".profile" has no base name, so the number goes at its end.
QString numbered(const QString& name, int number) {
  const QFileInfo parts(name);
  const QString suffix = parts.completeSuffix();
  const QString stem = suffix.isEmpty() || parts.baseName().isEmpty() ? name : parts.baseName();
  const QString tail = suffix.isEmpty() || parts.baseName().isEmpty() ? QString() : QLatin1Char('.') + suffix;
  return QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(tail);
}

}  // namespace

QString downloadName(const QString& given) {
  QString name = given;
  while (name.endsWith(QLatin1Char('/'))) name.chop(1);
  name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
    return QStringLiteral("download.bin");
  }
  return name;
}

QString saveIntoFolder(const QString& source, const QString& baseName, const QString& folder) {
  if (!QFileInfo(source).isFile()) return source;
  QDir().mkpath(folder);
  const QString name = downloadName(baseName);
  const QDir target(folder);
  for (int number = 0; number <= kMaxNumberedCopies; ++number) {
    const QString destination = target.filePath(number == 0 ? name : numbered(name, number));
    if (QFileInfo::exists(destination)) continue;
    // `QFile::copy` does not overwrite. If another program took the name since the check, the next
    // number is tried; if nothing is there, another number would not help.
    if (QFile::copy(source, destination)) return destination;
    if (!QFileInfo::exists(destination)) return source;
  }
  return source;
}

QString downloadsFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return folder.isEmpty() ? QDir::tempPath() : folder;
}

}  // namespace quorvane::engine::desktop
