#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "app/services/popup_records.h"

namespace quorvane::app {

class AuthService;

/// The notice body's markdown subset as rich text, every character of the source escaped: headings
/// ("# " to "### "), quotes ("> "), bullets ("- ", "* "), and inline "**bold**" and `code`. Each
/// line is one element {kind: "gap" | "heading" | "quote" | "bullet" | "paragraph", html}.
[[nodiscard]] QVariantList safeMarkdownLines(const QString& body, const QString& codeBackground);
/// One line's inline styling, escaped; `baseSize` sizes the code runs.
[[nodiscard]] QString safeInlineHtml(const QString& line, double baseSize, const QString& codeBackground);

/// One notice in its popup: what it shows and what its buttons do. Made by `NoticePresenter`; main
/// thread.
class NoticeViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Notices come from NoticePresenter")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(QString badge READ badge CONSTANT)
  Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)
  Q_PROPERTY(QString categoryIcon READ categoryIcon CONSTANT)
  Q_PROPERTY(bool forced READ forced CONSTANT)
  Q_PROPERTY(bool closable READ closable CONSTANT)
  Q_PROPERTY(bool asSheet READ asSheet CONSTANT)
  Q_PROPERTY(double maxWidth READ maxWidth CONSTANT)
  Q_PROPERTY(QString bodyKind READ bodyKind CONSTANT)
  Q_PROPERTY(QString bodyText READ bodyText CONSTANT)
  Q_PROPERTY(QVariantList blocks READ blocks CONSTANT)
  Q_PROPERTY(QVariantList actions READ actions CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
  Q_PROPERTY(QString lastToast READ lastToast NOTIFY toast)

 public:
  static constexpr double kBannerWidth = 460;
  static constexpr double kDialogWidth = 420;

  NoticeViewModel(AuthService& auth, PopupResource notice, QObject* parent = nullptr);

  [[nodiscard]] const PopupResource& notice() const { return notice_; }
  [[nodiscard]] QString title() const { return notice_.title; }
  [[nodiscard]] QString subtitle() const { return notice_.subtitle; }
  [[nodiscard]] QString badge() const { return notice_.badge; }
  [[nodiscard]] QString imageUrl() const;
  [[nodiscard]] QString categoryIcon() const;
  /// A forced update, or a notice that is forced and not dismissible.
  [[nodiscard]] bool forced() const;
  /// Barrier, Escape and the back gesture may close it.
  [[nodiscard]] bool closable() const { return notice_.dismissible && !forced(); }
  [[nodiscard]] bool asSheet() const { return notice_.layout == QStringLiteral("sheet") && closable(); }
  [[nodiscard]] double maxWidth() const;
  /// "blocks", "markdown", "plain" or "none".
  [[nodiscard]] QString bodyKind() const;
  [[nodiscard]] QString bodyText() const { return notice_.body; }
  [[nodiscard]] QVariantList blocks() const;
  /// The markdown body, its code runs on `codeBackground`.
  Q_INVOKABLE [[nodiscard]] QVariantList markdownLines(const QString& codeBackground) const;
  /// {label, style}, in order.
  [[nodiscard]] QVariantList actions() const;
  [[nodiscard]] bool busy() const { return busy_; }
  [[nodiscard]] QString lastToast() const { return lastToast_; }

  Q_INVOKABLE void runAction(int index);
  /// The barrier, Escape or the back gesture asks to close it: refused unless closable; recorded
  /// as handled without an action when no button did.
  Q_INVOKABLE bool closeByGesture();

 signals:
  void busyChanged();
  void toast(const QString& message);
  void closeRequested();

 private:
  void close(bool byAction);
  void say(const QString& message);
  void openLink(const PopupAction& action);
  void setBusy(bool busy);

  AuthService& auth_;
  PopupResource notice_;
  bool busy_ = false;
  bool handled_ = false;
  bool closed_ = false;
  QString lastToast_;
};

/// Shows the pending notices one after another, highest priority first, and runs again whenever
/// the account service changes, so that notices fetched later are shown too. Only one run is
/// active in the whole process; a call during a run is answered by one more run after it, also
/// when another presenter held that run, unless a forced notice ended it. Main thread.
class NoticePresenter : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvane::app::NoticeViewModel* current READ current NOTIFY currentChanged)
  Q_PROPERTY(bool followService READ followService WRITE setFollowService NOTIFY followServiceChanged)

 public:
  /// Uses the installed account service.
  explicit NoticePresenter(QObject* parent = nullptr);
  explicit NoticePresenter(AuthService& auth, QObject* parent = nullptr);
  ~NoticePresenter() override;

  /// The notice to show now, or none.
  [[nodiscard]] NoticeViewModel* current() const { return current_; }
  [[nodiscard]] bool followService() const { return follow_; }
  void setFollowService(bool follow);
  /// Whether any presenter of the process is in a run.
  [[nodiscard]] static bool runActive();

  Q_INVOKABLE void showIfNeeded();
  /// The popup of `current` has gone, however it closed.
  Q_INVOKABLE void popupClosed();

 signals:
  void currentChanged();
  void followServiceChanged();

 private:
  void showNext();
  void endRun();

  AuthService* auth_;
  QList<PopupResource> queue_;
  QPointer<NoticeViewModel> current_;
  /// The notice closed last: its popup may still be leaving.
  QPointer<NoticeViewModel> retired_;
  bool running_ = false;
  bool callAgain_ = false;
  bool follow_ = false;
  QMetaObject::Connection followConnection_;
};

}  // namespace quorvane::app
