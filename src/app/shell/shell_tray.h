#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QPlatformMenu;
class QPlatformMenuItem;
class QPlatformSystemTrayIcon;

namespace quorvane::app {

/// This computer's icon in the desktop's system tray while the shell is shown: a click or "显示主窗口"
/// brings the window back, "退出 Quorvane" quits as the app's exit request does. It is there only where
/// the desktop has a tray; closing the window to the tray then minimises instead. Main thread.
class ShellTray : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool available READ available CONSTANT)
  Q_PROPERTY(QString toolTip READ toolTip WRITE setToolTip NOTIFY toolTipChanged)

 public:
  static inline const QString kShowLabel = QStringLiteral("显示主窗口");
  static inline const QString kQuitLabel = QStringLiteral("退出 Quorvane");

  /// With the icon that the platform theme offers, if any.
  explicit ShellTray(QObject* parent = nullptr);
  /// With that icon; none, or one whose tray is missing, means no tray.
  explicit ShellTray(std::unique_ptr<QPlatformSystemTrayIcon> icon, QObject* parent = nullptr);
  ~ShellTray() override;

  /// Whether the desktop has a tray that shows the icon.
  [[nodiscard]] bool available() const { return icon_ != nullptr; }
  [[nodiscard]] QString toolTip() const { return toolTip_; }
  void setToolTip(const QString& text);

  /// What closing the window does for the stored close behaviour on this desktop: "ask", "tray",
  /// "minimise" or "exit".
  Q_INVOKABLE [[nodiscard]] QString closeAction(const QString& behavior) const;

 signals:
  void toolTipChanged();
  void showRequested();
  void quitRequested();

 private:
  void addMenuEntry(const QString& label, void (ShellTray::*chosen)());

  std::unique_ptr<QPlatformSystemTrayIcon> icon_;
  // Declared before the menu, so that the menu goes first.
  std::vector<std::unique_ptr<QPlatformMenuItem>> entries_;
  std::unique_ptr<QPlatformMenu> menu_;
  QString toolTip_ = QStringLiteral("Quorvane");
};

}  // namespace quorvane::app
