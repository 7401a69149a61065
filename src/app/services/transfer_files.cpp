#include "app/services/transfer_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quorvane::app {
namespace {

constexpr int kMaxNumberedName = 999;

}  // namespace

std::optional<QString> lastPathName(const QString& path) {
  const QString name = path.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
  if (name.isEmpty() || name == u"." || name == u"..") return std::nullopt;
  return name;
}

QString downloadName(const QString& remoteName) {
  return lastPathName(remoteName).value_or(QStringLiteral("download.bin"));
}

QString partFileName(qint64 taskId, const QString& name) {
  static const QRegularExpression refused(QStringLiteral("[/\\\\:*?\"<>|]"));
  return QStringLiteral("live_%1_").arg(taskId) + QString(name).replace(refused, QStringLiteral("_"));
}

QString joinRemotePath(const QString& folder, const QString& name) {
  const bool hasSeparator = folder.endsWith(u'\\') || folder.endsWith(u'/');
  return folder + (hasSeparator ? QString() : QStringLiteral("\\")) + name;
}

QString moveIntoHomeDownloads(const QString& partPath, const QString& name, const QString& home) {
  if (home.isEmpty()) return partPath;
  const QString folder = home + QStringLiteral("/Downloads");
  if (!QDir().mkpath(folder)) return partPath;
  const qsizetype dot = name.lastIndexOf(u'.');
  const bool hasExtension = dot > 0;
  const QString stem = hasExtension ? name.left(dot) : name;
  const QString extension = hasExtension ? name.mid(dot) : QString();
  QString target = folder + u'/' + name;
  for (int n = 1; QFile::exists(target); ++n) {
    if (n > kMaxNumberedName) return partPath;
    target = QStringLiteral("%1/%2 (%3)%4").arg(folder, stem).arg(n).arg(extension);
  }
  if (!QFile::copy(partPath, target)) return partPath;
  QFile::remove(partPath);
  return target;
}

}  // namespace quorvane::app
