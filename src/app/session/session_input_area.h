#pragma once

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QQuickItem>

#include "app/session/viewer_session.h"

namespace quorvane::app {

/// The pointer and keyboard region of a live session screen: every local event over it goes to
/// the session's input mapping, and while it has the focus every key, Tab, Escape and shortcuts
/// included, belongs to the remote computer. Losing the focus, a cancelled pointer and hiding
/// release whatever it holds over there. Main thread.
class SessionInputArea : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvane::app::ViewerSession* session READ session WRITE setSession NOTIFY sessionChanged)
  /// The item that shows the picture: at its own size (the 1:1 view), or fitted into this area.
  Q_PROPERTY(QQuickItem* picture READ picture WRITE setPicture NOTIFY pictureChanged)
  /// A pinch also zooms the local view (the 1:1 picture); its steps still go to the remote computer.
  Q_PROPERTY(bool zoomsView MEMBER zoomsView_ NOTIFY zoomsViewChanged)

 public:
  explicit SessionInputArea(QQuickItem* parent = nullptr);

  [[nodiscard]] ViewerSession* session() const { return session_; }
  void setSession(ViewerSession* session);
  [[nodiscard]] QQuickItem* picture() const { return picture_; }
  void setPicture(QQuickItem* picture);

 signals:
  void sessionChanged();
  void pictureChanged();
  void zoomsViewChanged();
  /// A pinch update while `zoomsView`: the view's scale grows by `factor` about `position`.
  void viewZoomed(double factor, QPointF position);

 protected:
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseUngrabEvent() override;
  void hoverMoveEvent(QHoverEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;

 private:
  [[nodiscard]] ViewerInput* input();
  /// Reads where the picture stands now, so that clicks follow what is drawn.
  void followPicture();
  void sendButtons(QMouseEvent* event);

  QPointer<ViewerSession> session_;
  QPointer<QQuickItem> picture_;
  double gestureScale_ = 1.0;
  bool zoomsView_ = false;
};

}  // namespace quorvane::app
