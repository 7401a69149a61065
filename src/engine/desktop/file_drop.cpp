/*
 * Watches a window's drag events through an event filter and turns them into report maps. While
 * files hover, each move reports a position and a count; a drop first ends the hover, then walks
 * the dropped folders and reports the files found. The walk is depth first and runs inside the
 * drop event, bounded by the limits on files and depth. A drag without local files is refused, and
 * a drop that yields no files ends with the hover report alone.
 */
#include "engine/desktop/file_drop.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QWindow>
#include <algorithm>

namespace quorvane::engine::desktop {
namespace {

class Expansion {
 public:
  // `out` is filled in place and must outlive this object; its item count also serves as the file
  // counter.
  Expansion(DropLimits limits, DroppedFiles& out) : limits_(limits), out_(out) {}

  [[nodiscard]] bool full() const { return out_.items.size() >= limits_.maxFiles; }

  // Depth 0 is the dropped item itself. With `maxDepth` 8, entries eight levels below it are still
  // taken, and those at level 9 are not.
  void expand(const QFileInfo& entry, const QString& prefix, int depth) {
    if (full() || depth > limits_.maxDepth) return;
    // Links are left out before anything is opened, so a link back to a parent folder cannot make
    // the walk go round.
    if (entry.isSymLink() || !entry.exists()) return;
    // Paths start at the dropped item: dropping "photos" that holds "trip/a.jpg" gives
    // "photos/trip/a.jpg".
    const QString relative =
        prefix.isEmpty() ? entry.fileName() : prefix + QLatin1Char('/') + entry.fileName();
    if (entry.isDir()) {
      const QDir folder(entry.absoluteFilePath());
      if (!folder.isReadable()) return;
      // No sorting: the listing's own order, as the file system gives it.
      const QFileInfoList children =
          folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Unsorted);
      for (const QFileInfo& child : children) {
        if (full()) return;
        // Applies to children only: a hidden file or folder that the user drops directly is still
        // taken.
        if (child.isHidden()) continue;
        expand(child, relative, depth + 1);
      }
      return;
    }
    const QString path = entry.absoluteFilePath();
    out_.paths.append(path);
    out_.items.append(QVariantMap{{QStringLiteral("path"), path},
                                  {QStringLiteral("relPath"), relative},
                                  {QStringLiteral("size"), QVariant::fromValue<qint64>(entry.size())}});
  }

 private:
  DropLimits limits_;
  DroppedFiles& out_;
};

QList<QUrl> fileUrls(const QMimeData* data) {
  QList<QUrl> files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files.append(url);
  }
  return files;
}

// An inactive hover always reports 0 files, whatever `count` says.
QVariantMap hover(bool active, QPointF where, qsizetype count) {
  return {{QStringLiteral("type"), QStringLiteral("drag_hover")},
          {QStringLiteral("active"), active},
          {QStringLiteral("xNorm"), where.x()},
          {QStringLiteral("yNorm"), where.y()},
          {QStringLiteral("fileCount"), QVariant::fromValue<qint64>(active ? count : 0)}};
}

}  // namespace

DroppedFiles expandDrop(const QList<QUrl>& urls, DropLimits limits) {
  DroppedFiles dropped;
  Expansion expansion(limits, dropped);
  for (const QUrl& url : urls) {
    QFileInfo entry(url.toLocalFile());
    // A trailing slash would hide the name of a dropped folder.
    entry = QFileInfo(QDir::cleanPath(entry.filePath()));
    expansion.expand(entry, QString(), 0);
    if (expansion.full()) break;
  }
  return dropped;
}

QPointF normalizedPoint(QPointF position, QSizeF area) {
  // At least 1, so a window without size does not divide by zero. A point at 300 in a width of
  // 1200 gives 0.25; points outside are clamped to the edge.
  const double width = std::max(area.width(), 1.0);
  const double height = std::max(area.height(), 1.0);
  return {std::clamp(position.x() / width, 0.0, 1.0), std::clamp(position.y() / height, 0.0, 1.0)};
}

// The window becomes the parent and so deletes this object with itself.
FileDropTarget::FileDropTarget(QWindow& window, Report report, DropLimits limits)
    : QObject(&window), window_(window), report_(std::move(report)), limits_(limits) {
  window.installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &window_) return false;
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // This cast also holds for DragEnter, as `QDragEnterEvent` derives from `QDragMoveEvent`.
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const QList<QUrl> files = fileUrls(drag->mimeData());
      if (files.isEmpty()) {
        drag->ignore();
        return true;
      }
      // Counts the dropped items, not the files inside folders, which are only walked on the drop.
      report_(hover(true, normalizedPoint(drag->position(), window_.size()), files.size()));
      drag->setDropAction(Qt::CopyAction);
      drag->accept();
      return true;
    }
    case QEvent::DragLeave:
      report_(hover(false, {0, 0}, 0));
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QPointF where = normalizedPoint(drop->position(), window_.size());
      // Sent before the folders are walked, so the hover ends even when the drop yields nothing.
      report_(hover(false, where, 0));
      const DroppedFiles dropped = expandDrop(fileUrls(drop->mimeData()), limits_);
      if (dropped.items.isEmpty()) {
        drop->ignore();
        return true;
      }
      report_({{QStringLiteral("type"), QStringLiteral("drag_drop")},
               {QStringLiteral("xNorm"), where.x()},
               {QStringLiteral("yNorm"), where.y()},
               {QStringLiteral("paths"), dropped.paths},
               {QStringLiteral("items"), dropped.items}});
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quorvane::engine::desktop
