#include "app/shell/assist_invite_check.h"

#include <QGuiApplication>
#include <QPointer>

#include "app/shell/shell_services.h"

namespace quorvane::app {

AssistInviteCheck::AssistInviteCheck(QObject* parent)
    : AssistInviteCheck(*ShellServices::current().store, *ShellServices::current().auth,
                        AssistLinkService::instance(), parent) {}

AssistInviteCheck::AssistInviteCheck(LocalStore& store, AuthService& auth, AssistLinkService& links,
                                     QObject* parent)
    : AssistPrompter(parent), store_(&store), auth_(&auth), links_(&links) {
  nativeEvents_ = engine_.nativeEventsStream().listen([this](const QVariantMap& event) {
    if (event.value(QStringLiteral("type")).toString() != u"deep_link") return;
    const QVariant url = event.value(QStringLiteral("url"));
    check(url.isValid() && !url.isNull() ? std::optional(url.toString()) : std::nullopt);
  });
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::applicationStateChanged, this,
            &AssistInviteCheck::onApplicationState);
  }
}

AssistInviteCheck::~AssistInviteCheck() {
  // A dialog or screen still open answers no one: the check sees this context gone.
  if (answer_) {
    answer_->addResult(false);
    answer_->finish();
  }
  if (viewer_) viewer_->finish();
}

void AssistInviteCheck::checkAtStart() {
  // A link that cannot be read counts as none: the clipboard is read instead.
  engine_.getInitialDeepLink()
      .onFailed(this, [](const std::exception&) { return std::optional<QString>(); })
      .then(this, [this](const std::optional<QString>& link) { check(link); });
}

void AssistInviteCheck::check(const std::optional<QString>& link) {
  (void)links_->checkAndPrompt(*auth_, this, engine_, link, *store_);
}

void AssistInviteCheck::onApplicationState(Qt::ApplicationState state) {
  // Back from elsewhere, where a link may have been copied.
  if (state == Qt::ApplicationActive && wasAway_) check(std::nullopt);
  wasAway_ = state != Qt::ApplicationActive;
}

Pending<bool> AssistInviteCheck::confirm(const QString& title, const QString& text) {
  answer(false);  // the check asks one question at a time; an old one is dropped
  answer_ = std::make_shared<QPromise<bool>>();
  answer_->start();
  Pending<bool> answered = answer_->future();
  emit confirmRequested(title, text);
  return answered;
}

void AssistInviteCheck::answer(bool accepted) {
  if (!answer_) return;
  const std::shared_ptr<QPromise<bool>> promise = std::exchange(answer_, nullptr);
  promise->addResult(accepted);
  promise->finish();
}

void AssistInviteCheck::showError(const QString& text) {
  emit errorShown(text);
}

Pending<void> AssistInviteCheck::openViewer(const AssistViewerRequest& request) {
  viewerClosed();
  viewer_ = std::make_shared<QPromise<void>>();
  viewer_->start();
  Pending<void> closed = viewer_->future();
  emit viewerRequested({{QStringLiteral("deviceId"), request.deviceId},
                        {QStringLiteral("password"), request.password},
                        {QStringLiteral("displayName"), request.displayName},
                        {QStringLiteral("autoConnect"), request.autoConnect}});
  return closed;
}

void AssistInviteCheck::viewerClosed() {
  if (!viewer_) return;
  std::exchange(viewer_, nullptr)->finish();
}

}  // namespace quorvane::app
