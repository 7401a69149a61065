#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QQuickItem>

namespace quorvane::app::design {

/// Whether `target` holds the focus because the keyboard moved it there (Tab, Shift+Tab or a
/// shortcut), which is when a control shows its focus ring; a click or a screen that places the
/// focus itself shows none. Main thread.
class QvKeyboardFocus : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

 public:
  explicit QvKeyboardFocus(QObject* parent = nullptr);

  [[nodiscard]] QQuickItem* target() const { return target_; }
  void setTarget(QQuickItem* target);
  [[nodiscard]] bool shown() const { return shown_; }

  /// The reasons that count as the keyboard's.
  [[nodiscard]] static bool byKeyboard(Qt::FocusReason reason);

 signals:
  void targetChanged();
  void shownChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setShown(bool shown);

  QPointer<QQuickItem> target_;
  bool shown_ = false;
};

/// Keeps Tab and Shift+Tab inside `scope` while the focus is there: from its last focusable item
/// Tab goes round to its first, and back. Items outside it are never reached by the keyboard, so
/// a dialog holds the focus until it closes. Main thread.
class QvFocusTrap : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickItem* scope READ scope WRITE setScope NOTIFY scopeChanged)

 public:
  explicit QvFocusTrap(QObject* parent = nullptr);

  [[nodiscard]] QQuickItem* scope() const { return scope_; }
  void setScope(QQuickItem* scope);

  /// The item that Tab (forward) or Shift+Tab reaches from `from` without leaving `scope`; null
  /// when nothing in it takes the focus.
  [[nodiscard]] static QQuickItem* nextWithin(QQuickItem* scope, QQuickItem* from, bool forward);

 signals:
  void scopeChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watchWindow();

  QPointer<QQuickItem> scope_;
  QPointer<QQuickWindow> window_;
};

}  // namespace quorvane::app::design
