/*
 * Shows pending notices one popup at a time across the whole process, and turns their bodies into
 * escaped rich text. A presenter takes the pending list from the account service and makes a view
 * model for each notice that is still eligible. A button or gesture records the notice as handled
 * and asks the view to close; the view must then call popupClosed, which moves on to the next
 * notice or ends the run. The run flag and the waiting list are globals without a lock, so
 * everything here belongs on one thread.
 */
#include "app/shell/server_notices.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>
#include <utility>

#include "app/services/auth_service.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {

constexpr double kBaseSize = 13.5;
constexpr double kCodeShrink = 0.5;

/// The one run of the whole process: a second presenter waits for the first.
bool gRunActive = false;
/// Presenters that were asked while another one ran; each looks again once that run has ended.
QList<QPointer<NoticePresenter>> gWaiting;

/// After a run: every presenter that was turned away looks again, on the next turn of the loop.
void wakeWaiting() {
  // The list is emptied first because woken presenters may add themselves again: if two wait, the
  // first to fire may start a run, and the second then finds it active and queues once more.
  const auto waiting = std::exchange(gWaiting, {});
  for (const auto& presenter : waiting) {
    if (presenter != nullptr) QTimer::singleShot(0, presenter, &NoticePresenter::showIfNeeded);
  }
}

QString escaped(const QString& text) {
  return text.toHtmlEscaped();
}

}  // namespace

QString safeInlineHtml(const QString& line, double baseSize, const QString& codeBackground) {
  // Group 1 is bold text and group 2 is code. A mark without its partner matches nothing and stays
  // in the output as ordinary text.
  static const QRegularExpression inlinePattern(QStringLiteral("\\*\\*([^*]+)\\*\\*|`([^`]+)`"));
  QString html;
  qsizetype from = 0;
  auto it = inlinePattern.globalMatch(line);
  while (it.hasNext()) {
    const auto match = it.next();
    html += escaped(line.mid(from, match.capturedStart() - from));
    if (match.capturedLength(1) > 0) {
      html += QStringLiteral("<b>") + escaped(match.captured(1)) + QStringLiteral("</b>");
    } else {
      // The matched text is joined on after the arg calls, so a %1 inside it is not taken for a
      // placeholder. A base size of 13.5 gives code at 13px.
      html += QStringLiteral("<span style=\"font-family:'monospace'; font-size:%1px; background-color:%2;\">")
                  .arg(baseSize - kCodeShrink)
                  .arg(escaped(codeBackground)) +
              escaped(match.captured(2)) + QStringLiteral("</span>");
    }
    from = match.capturedEnd();
  }
  html += escaped(line.mid(from));
  return html;
}

QVariantList safeMarkdownLines(const QString& body, const QString& codeBackground) {
  static const QRegularExpression heading(QStringLiteral("^#{1,3}\\s+"));
  static const QRegularExpression trailing(QStringLiteral("\\s+$"));
  QVariantList lines;
  for (QString line : body.split(QLatin1Char('\n'))) {
    // This also removes the carriage return of a CRLF body, as the split is at line feeds only. A
    // dash followed by nothing but a space loses that space and becomes a paragraph, not an empty
    // bullet.
    line.remove(trailing);
    QVariantMap element;
    if (line.trimmed().isEmpty()) {
      element = {{"kind", "gap"}, {"html", QString()}};
    } else if (const auto match = heading.match(line);
               match.hasMatch() &&
               (line.startsWith(QStringLiteral("# ")) || line.startsWith(QStringLiteral("## ")) ||
                line.startsWith(QStringLiteral("### ")))) {
      // All whitespace after the marks goes, so two marks, three spaces and Title leave Title.
      // Four marks, or a tab right after the marks, fail the test above and end as a paragraph.
      // Bold and code marks inside a heading show as typed, since its text is only escaped.
      element = {{"kind", "heading"}, {"html", escaped(line.mid(match.capturedLength()))}};
    } else if (line.startsWith(QStringLiteral("> "))) {
      element = {{"kind", "quote"}, {"html", safeInlineHtml(line.mid(2), kBaseSize, codeBackground)}};
    } else if (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* "))) {
      element = {{"kind", "bullet"}, {"html", safeInlineHtml(line.mid(2), kBaseSize, codeBackground)}};
    } else {
      element = {{"kind", "paragraph"}, {"html", safeInlineHtml(line, kBaseSize, codeBackground)}};
    }
    lines.append(element);
  }
  return lines;
}

NoticeViewModel::NoticeViewModel(AuthService& auth, PopupResource notice, QObject* parent)
    : QObject(parent), auth_(auth), notice_(std::move(notice)) {}

QString NoticeViewModel::imageUrl() const {
  // Pictures come only over the web, never from this computer's files.
  return PopupResource::isSafeHttpUrl(notice_.imageUrl.trimmed()) ? notice_.imageUrl.trimmed() : QString();
}

QString NoticeViewModel::categoryIcon() const {
  const QString& category = notice_.category;
  if (category == QStringLiteral("update")) return QStringLiteral("patch-check");
  if (category == QStringLiteral("promotion")) return QStringLiteral("palette");
  if (category == QStringLiteral("maintenance")) return QStringLiteral("exclamation-circle");
  if (category == QStringLiteral("custom")) return QStringLiteral("puzzle");
  return QStringLiteral("info-circle");
}

bool NoticeViewModel::forced() const {
  return notice_.kind == QStringLiteral("force_update") || (notice_.force && !notice_.dismissible);
}

double NoticeViewModel::maxWidth() const {
  return notice_.layout == QStringLiteral("banner") ? kBannerWidth : kDialogWidth;
}

QString NoticeViewModel::bodyKind() const {
  // A notice declared as blocks but holding none falls through to its plain body, or to none if
  // that is blank. Markdown is reported even for a blank body.
  if (notice_.bodyFormat == QStringLiteral("blocks") && !notice_.blocks.isEmpty())
    return QStringLiteral("blocks");
  if (notice_.bodyFormat == QStringLiteral("markdown")) return QStringLiteral("markdown");
  return notice_.body.trimmed().isEmpty() ? QStringLiteral("none") : QStringLiteral("plain");
}

QVariantList NoticeViewModel::blocks() const {
  QVariantList list;
  for (const auto& block : notice_.blocks) {
    list.append(QVariantMap{
        {"type", block.type}, {"text", block.text}, {"items", block.items}, {"tone", block.tone}});
  }
  return list;
}

QVariantList NoticeViewModel::markdownLines(const QString& codeBackground) const {
  return safeMarkdownLines(notice_.body, codeBackground);
}

// The view sends back only a position, which runAction uses on notice_.actions, so this list must
// keep the same order and length.
QVariantList NoticeViewModel::actions() const {
  QVariantList list;
  for (const auto& action : notice_.actions)
    list.append(QVariantMap{{"label", action.label}, {"style", action.style}});
  return list;
}

void NoticeViewModel::runAction(int index) {
  if (closed_ || busy_ || index < 0 || index >= notice_.actions.size()) return;
  const PopupAction action = notice_.actions.at(index);
  const QString& type = action.actionType;
  const bool mayClose = action.closeAfter && !forced();
  if (type == QStringLiteral("dismiss")) {
    close(false);
  } else if (type == QStringLiteral("copy_text")) {
    const QString value = action.actionValue.trimmed();
    if (!value.isEmpty()) {
      QGuiApplication::clipboard()->setText(value);
      say(QStringLiteral("已复制：") + value);
    }
    if (mayClose) close(true);
  } else if (type == QStringLiteral("in_app_route")) {
    say(QStringLiteral("请前往对应功能页：") + action.actionValue.trimmed());
    if (mayClose) close(true);
  } else if (type == QStringLiteral("open_url") || type == QStringLiteral("download_update")) {
    openLink(action);
  } else if (type == QStringLiteral("api_call")) {
    say(QStringLiteral("暂不支持该操作：") + action.actionValue);
  }
}

void NoticeViewModel::openLink(const PopupAction& action) {
  const bool isUpdate = action.actionType == QStringLiteral("download_update");
  // While this is set runAction refuses further presses. It is released on the paths that leave
  // the notice open; after a close, closed_ refuses them instead.
  setBusy(true);
  try {
    QString url = action.actionValue.trimmed();
    if (isUpdate) {
      const QString fallback =
          auth_.versionPolicy() ? auth_.versionPolicy()->resolveDownloadUrl() : QString();
      // The action's own link goes first, then the one from the version policy. If the action
      // value is blank and the policy gives P, the notice is asked to resolve P, and P itself is
      // used when the answer is empty.
      url = notice_.resolveDownloadUrlFor(url.isEmpty() ? fallback : url);
      if (url.isEmpty()) url = fallback;
    }
    if (PopupResource::isSafeHttpUrl(url)) {
      if (!auth_.openExternalUrl(url)) {
        QGuiApplication::clipboard()->setText(url);
        say(QStringLiteral("已复制链接，请粘贴到浏览器打开"));
      }
    } else {
      say(isUpdate ? QStringLiteral("暂未配置当前平台下载链接，请前往官网下载最新版本")
                   : QStringLiteral("链接格式无效，已阻止跳转"));
    }
  } catch (const std::exception&) {
    setBusy(false);
    return;
  }
  // closeByGesture does not look at busy_, so the notice may have been closed while the link was
  // being opened.
  if (closed_) return;
  if (forced() || !action.closeAfter) {
    setBusy(false);
  } else {
    close(true);
  }
}

bool NoticeViewModel::closeByGesture() {
  if (closed_ || !closable()) return false;
  if (!handled_) auth_.markPopupResourceHandled(notice_, false);
  handled_ = true;
  closed_ = true;
  emit closeRequested();
  return true;
}

void NoticeViewModel::close(bool byAction) {
  // Closing happens once: the flags are set before the service and the signal are reached, so a
  // handler that asks again returns here.
  if (closed_) return;
  handled_ = true;
  closed_ = true;
  auth_.markPopupResourceHandled(notice_, byAction);
  emit closeRequested();
}

void NoticeViewModel::say(const QString& message) {
  // toast is also the change signal of lastToast, so the text must be stored before it is emitted.
  lastToast_ = message;
  emit toast(message);
}

void NoticeViewModel::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  emit busyChanged();
}

NoticePresenter::NoticePresenter(QObject* parent) : NoticePresenter(*ShellServices::current().auth, parent) {}

NoticePresenter::NoticePresenter(AuthService& auth, QObject* parent) : QObject(parent), auth_(&auth) {}

NoticePresenter::~NoticePresenter() {
  // The screen went with the popup on it: the run ends here, and nothing is recorded.
  if (running_) {
    gRunActive = false;
    wakeWaiting();
  }
}

bool NoticePresenter::runActive() {
  return gRunActive;
}

// Turning this on only connects; nothing is shown until the service next changes or showIfNeeded
// is called.
void NoticePresenter::setFollowService(bool follow) {
  if (follow_ == follow) return;
  follow_ = follow;
  disconnect(followConnection_);
  if (follow_)
    followConnection_ = connect(auth_, &AuthService::changed, this, &NoticePresenter::showIfNeeded);
  emit followServiceChanged();
}

void NoticePresenter::showIfNeeded() {
  if (gRunActive) {
    // Whatever arrived meanwhile is looked at once this run, or the other presenter's, ends.
    if (running_) {
      callAgain_ = true;
    } else if (!gWaiting.contains(this)) {
      gWaiting.append(this);
    }
    return;
  }
  QList<PopupResource> pending = auth_->pendingPopupResources();
  if (pending.isEmpty()) return;
  gRunActive = true;
  running_ = true;
  callAgain_ = false;
  queue_ = std::move(pending);
  showNext();
}

void NoticePresenter::showNext() {
  while (!queue_.isEmpty()) {
    PopupResource notice = queue_.takeFirst();
    // Checked again because the queue was filled at the start of the run, and earlier notices may
    // have been open for a long time since.
    if (!auth_->isPopupResourceEligible(notice)) continue;
    current_ = new NoticeViewModel(*auth_, std::move(notice), this);
    emit currentChanged();
    return;
  }
  endRun();
}

void NoticePresenter::popupClosed() {
  if (!running_ || current_ == nullptr) return;
  const bool forced = current_->forced();
  // Deletion lags one notice behind. Closing A only retires it, so that its leaving popup can
  // still read it; closing B then deletes A and retires B.
  if (retired_ != nullptr) retired_->deleteLater();
  retired_ = current_;
  current_ = nullptr;
  emit currentChanged();
  if (forced) {
    // Later notices wait for the next call; a forced one then comes back first.
    queue_.clear();
    // With both of these cleared, endRun neither starts another run nor wakes a presenter, so the
    // forced notice does not return at once. Presenters dropped here need a fresh call.
    callAgain_ = false;
    gWaiting.clear();
    endRun();
    return;
  }
  showNext();
}

void NoticePresenter::endRun() {
  // Both flags must be down before showIfNeeded is called below, or it would take the run for
  // active and turn itself away.
  running_ = false;
  gRunActive = false;
  if (callAgain_) {
    callAgain_ = false;
    showIfNeeded();
  }
  // The repeated call may have begun a new run; the waiting presenters are then left for the end
  // of that one.
  if (!gRunActive) wakeWaiting();
}

}  // namespace quorvane::app
