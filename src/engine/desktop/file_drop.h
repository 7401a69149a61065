#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QWindow;

namespace quorvane::engine::desktop {

/// How much of a dropped tree is reported.
struct DropLimits {
  int maxFiles = 500;
  int maxDepth = 8;  ///< Folder levels below a dropped item.
};

/// The files of a drop, folders expanded in listing order: "paths", and "items" of "path", "relPath"
/// and "size". Symbolic links, hidden entries inside folders and unreadable entries are left out.
struct DroppedFiles {
  QVariantList paths;
  QVariantList items;
};
[[nodiscard]] DroppedFiles expandDrop(const QList<QUrl>& urls, DropLimits limits = {});

/// The position as fractions of the window, 0 at the left and at the top.
[[nodiscard]] QPointF normalizedPoint(QPointF position, QSizeF area);

/// Offers files dragged over a window to the user interface as "drag_hover" and "drag_drop" events.
/// Main thread.
class FileDropTarget final : public QObject {
 public:
  using Report = std::function<void(QVariantMap event)>;

  FileDropTarget(QWindow& window, Report report, DropLimits limits = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWindow& window_;
  Report report_;
  DropLimits limits_;
};

}  // namespace quorvane::engine::desktop
