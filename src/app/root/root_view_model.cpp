#include "app/root/root_view_model.h"

#include <QFile>

namespace quorvane::app {
namespace {

/// From this version on, the terms count as accepted.
constexpr int kCurrentTerms = 2;

QHash<QString, QUrl>& registered() {
  static QHash<QString, QUrl> pages;
  return pages;
}

/// Where the screen modules put each screen's page.
QString conventionalPage(const QString& key) {
  if (key == RootViewModel::kOnboarding)
    return QStringLiteral(":/qt/qml/Quorvane/Shell/OnboardingWelcomeScreen.qml");
  if (key == RootViewModel::kLogin) return QStringLiteral(":/qt/qml/Quorvane/Shell/LoginScreen.qml");
  return QStringLiteral(":/qt/qml/Quorvane/Shell/DesktopShell.qml");
}

}  // namespace

QString chooseScreen(int acceptedTermsVersion, bool loggedIn) {
  if (acceptedTermsVersion < kCurrentTerms) return RootViewModel::kOnboarding;
  return loggedIn ? RootViewModel::kDesktop : RootViewModel::kLogin;
}

RootViewModel::RootViewModel(Sources sources, QObject* parent)
    : QObject(parent), sources_(std::move(sources)) {
  key_ = chooseScreen(sources_.acceptedTermsVersion(), sources_.loggedIn());
  themeMode_ = sources_.themeMode();
}

void RootViewModel::watch(QObject* service) {
  connect(service, SIGNAL(changed()), this, SLOT(rebuild()));
}

void RootViewModel::rebuild() {
  const QString key = chooseScreen(sources_.acceptedTermsVersion(), sources_.loggedIn());
  if (key != key_) {
    key_ = key;
    emit screenChanged();
  }
  const int mode = sources_.themeMode();
  if (mode != themeMode_) {
    themeMode_ = mode;
    emit themeModeChanged();
  }
}

QUrl RootViewModel::screenFor(const QString& key) {
  if (const auto found = registered().constFind(key); found != registered().constEnd()) return *found;
  const QString page = conventionalPage(key);
  if (QFile::exists(page)) return QUrl(QStringLiteral("qrc") + page);
  return placeholderPage();
}

QUrl RootViewModel::placeholderPage() {
  return QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/Root/PlaceholderScreen.qml"));
}

void RootViewModel::registerScreen(const QString& key, const QUrl& page) {
  registered().insert(key, page);
}

}  // namespace quorvane::app
