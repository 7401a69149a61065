#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <memory>

#include "app/services/event_stream.h"
#include "app/services/remote_engine.h"
#include "app/session/viewer_session.h"

namespace quorvane::app {

/// The live session's HUD bar and its drop target: when the bar shows, hides and stays pinned, the
/// texts and styles of its buttons, the key combinations and other engine calls behind them, the
/// files dragged over the window and the drops sent to the remote Desktop. Main thread.
class ViewerHudState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvane::app::ViewerSession* session READ session WRITE setSession NOTIFY sessionChanged)
  Q_PROPERTY(bool hudVisible READ hudVisible NOTIFY changed)
  Q_PROPERTY(bool pinned READ pinned NOTIFY changed)
  /// The capsule shows and takes the pointer; otherwise it is hidden and lets the pointer through.
  Q_PROPERTY(bool capsuleShown READ capsuleShown NOTIFY changed)
  Q_PROPERTY(QString qualityLabel READ qualityLabel NOTIFY changed)
  Q_PROPERTY(QString filesLabel READ filesLabel NOTIFY changed)
  Q_PROPERTY(bool filesAccent READ filesAccent NOTIFY changed)
  Q_PROPERTY(QString screenOffLabel READ screenOffLabel NOTIFY changed)
  Q_PROPERTY(bool screenOffAccent READ screenOffAccent NOTIFY changed)
  Q_PROPERTY(QString pinLabel READ pinLabel NOTIFY changed)
  Q_PROPERTY(bool dragHover READ dragHover NOTIFY dragChanged)
  Q_PROPERTY(int dragFileCount READ dragFileCount NOTIFY dragChanged)
  Q_PROPERTY(QString dropTitle READ dropTitle NOTIFY dragChanged)

 public:
  static constexpr int kAutoHideMs = 2600;
  static constexpr qint64 kFirstDropTransferId = 5000;

  explicit ViewerHudState(QObject* parent = nullptr);
  ~ViewerHudState() override;

  [[nodiscard]] ViewerSession* session() const { return session_; }
  void setSession(ViewerSession* session);

  /// Shows the bar; with `autoHide`, and unless pinned, it hides again 2600 ms later.
  Q_INVOKABLE void reveal(bool autoHide);
  Q_INVOKABLE void togglePin();
  /// Between the virtual display (the physical screen off) and no screen-off at all.
  Q_INVOKABLE void toggleScreenOff();
  Q_INVOKABLE void sendWindowsKey();
  Q_INVOKABLE void sendTaskView();
  Q_INVOKABLE void sendAltTab();
  Q_INVOKABLE void sendCtrlAltDel();
  Q_INVOKABLE void requestKeyframe();
  /// A native event of the engine; only "drag_hover" and "drag_drop" count.
  Q_INVOKABLE void handleNativeEvent(const QVariantMap& event);

  [[nodiscard]] bool hudVisible() const { return hudVisible_; }
  [[nodiscard]] bool pinned() const { return pinned_; }
  [[nodiscard]] bool capsuleShown() const;
  [[nodiscard]] QString qualityLabel() const;
  [[nodiscard]] QString filesLabel() const;
  [[nodiscard]] bool filesAccent() const;
  [[nodiscard]] QString screenOffLabel() const;
  [[nodiscard]] bool screenOffAccent() const;
  [[nodiscard]] QString pinLabel() const;
  [[nodiscard]] bool dragHover() const { return dragHover_; }
  [[nodiscard]] int dragFileCount() const { return dragFileCount_; }
  [[nodiscard]] QString dropTitle() const;
  [[nodiscard]] bool hideTimerRunning() const { return hideTimer_.isActive(); }

 signals:
  void sessionChanged();
  void changed();
  void dragChanged();

 private:
  void hide();
  void dropFiles(const QVariantMap& event);
  void followTransfers();

  QPointer<ViewerSession> session_;
  RemoteEngine engine_;
  Subscription events_;
  QTimer hideTimer_;
  bool hudVisible_ = true;
  bool pinned_ = false;
  bool dragHover_ = false;
  int dragFileCount_ = 0;
  QMetaObject::Connection transfersWatch_;
  /// The transfer id of the next dropped file, for the life of the screen.
  std::shared_ptr<qint64> nextDropTransferId_ = std::make_shared<qint64>(kFirstDropTransferId);
};

}  // namespace quorvane::app
