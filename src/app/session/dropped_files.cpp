#include "app/session/dropped_files.h"

#include <QRegularExpression>

namespace quorvane::app {
namespace {

const QString kRemoteDesktop = QStringLiteral("Desktop");
constexpr QChar kRemoteSeparator = u'\\';

/// The plain names of a path split at either slash; empty pieces, "." and ".." are left out.
QStringList plainNames(const QString& path) {
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  QStringList names;
  for (const QString& name : path.split(separators, Qt::SkipEmptyParts)) {
    if (name != u"." && name != u"..") names.append(name);
  }
  return names;
}

}  // namespace

QList<DroppedFile> droppedFiles(const QVariantMap& event) {
  QList<DroppedFile> files;
  const QVariant items = event.value(QStringLiteral("items"));
  if (items.typeId() != QMetaType::QVariantList) return files;
  for (const QVariant& item : items.toList()) {
    if (item.typeId() != QMetaType::QVariantMap) continue;
    const QVariantMap entry = item.toMap();
    const QString path = entry.value(QStringLiteral("path")).toString();
    if (path.isEmpty()) continue;
    QStringList names = plainNames(entry.value(QStringLiteral("relPath")).toString());
    if (names.isEmpty()) {
      const QStringList pieces = plainNames(path);
      if (pieces.isEmpty()) continue;
      names = {pieces.last()};
    }
    files.append({.localPath = path,
                  .relativeName = names.join(kRemoteSeparator),
                  .size = std::max<qint64>(entry.value(QStringLiteral("size")).toLongLong(), 0)});
  }
  return files;
}

QString remoteDesktopPath(const QString& relativeName) {
  return kRemoteDesktop + kRemoteSeparator + relativeName;
}

}  // namespace quorvane::app
