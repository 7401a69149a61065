#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <fstream>

#include "../shell_fixture.h"
#include "app/design/app_theme.h"

namespace quorvane::test {

/// The real service and the app's services under one screen of QML with the window's overlay,
/// driven by real pointer and key events. Links that the app opens are recorded, not opened.
class ManageTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    restart();
  }

  void TearDown() override {
    closeScreen();
    ShellTest::TearDown();
  }

  /// A fresh store and account client over the same files, as after a restart of the app.
  void restart() {
    closeScreen();
    auth.reset();
    store = std::make_unique<app::LocalStore>(app::RemoteEngine());
    settle(store->init());
    auth = std::make_unique<app::AuthService>(
        *store, app::AuthOptions{.address = app::ServiceAddress::at(qt(service.url())),
                                 .limits = kQuick,
                                 .openUrl = [this](const QUrl& url) {
                                   opened.append(url.toString());
                                   return true;
                                 }});
    settle(auth->init());
    app::ShellServices::install({.store = store.get(), .auth = auth.get(), .serviceUrl = qt(service.url())});
  }

  /// Writes one of the operator's files of the service.
  void publish(const char* file, const nlohmann::json& content) const {
    std::ofstream(service.dataFolder() / file) << content.dump();
  }

  void showScreen(const QByteArray& body, QSize size = {1180, 760}) {
    qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&qml);
    component.setData(QByteArray("import QtQuick\nimport Quorvane.Design\nimport Quorvane.Shell\n"
                                 "Rectangle { color: AppTheme.colors.background\n"
                                 "Item { id: screen; anchors.fill: parent\n") +
                          body + "\n}\nQvOverlayHost { anchors.fill: parent; backdrop: screen } }",
                      QUrl(QStringLiteral("qrc:/manage.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_NE(root, nullptr);
    root->setParentItem(window.contentItem());
    resize(size);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void closeScreen() {
    delete root;
    root = nullptr;
  }

  void resize(QSize size) {
    window.resize(size);
    root->setSize(size);
  }

  /// Every item on screen, in the order of the visual tree (made by repeaters too).
  [[nodiscard]] QList<QQuickItem*> allItems() const {
    QList<QQuickItem*> items{window.contentItem()};
    for (qsizetype i = 0; i < items.size(); ++i) items.append(items[i]->childItems());
    return items;
  }

  /// The visible items of that name.
  [[nodiscard]] QList<QQuickItem*> visible(const char* name) const {
    QList<QQuickItem*> shown;
    for (QQuickItem* candidate : allItems()) {
      if (candidate->objectName() == QLatin1String(name) && candidate->isVisible() && candidate->width() > 0)
        shown.append(candidate);
    }
    return shown;
  }

  QQuickItem* item(const char* name) {
    (void)QTest::qWaitFor([&] { return !visible(name).isEmpty(); }, 5000);
    const auto shown = visible(name);
    if (shown.isEmpty()) {
      ADD_FAILURE() << "no visible item " << name;
      return nullptr;
    }
    return shown.first();
  }

  void click(QQuickItem* target) {
    if (target == nullptr) return;
    QTest::mouseClick(&window, Qt::LeftButton, {},
                      target->mapToScene({target->width() / 2, target->height() / 2}).toPoint());
    QTest::qWait(30);
  }
  void click(const char* name) { click(item(name)); }

  /// Key presses that carry each character, as a keyboard sends them.
  void typeText(const QString& text) { typeCharacters(window, text); }

  void press(Qt::Key key) {
    QTest::keyClick(&window, key);
    QTest::qWait(30);
  }

  /// The text of the toast on screen, or "" when there is none.
  [[nodiscard]] QString toast() const {
    for (QQuickItem* candidate : allItems()) {
      if (QString::fromLatin1(candidate->metaObject()->className()).startsWith(u"QvTopToastBanner")) {
        return candidate->property("message").toString();
      }
    }
    return {};
  }

  /// Both themes at the smallest and the default window size.
  void shoot(const QString& name) {
    using app::design::AppTheme;
    QDir().mkpath(QStringLiteral(QUORVANE_SCREENSHOTS));
    const int mode = AppTheme::instance().themeMode();
    const QSize size = window.size();
    for (const int theme : {AppTheme::Light, AppTheme::Dark}) {
      for (const QSize s : {QSize(900, 620), QSize(1180, 760)}) {
        AppTheme::instance().setThemeMode(theme);
        resize(s);
        QTest::qWait(450);
        window.grabWindow().save(
            QStringLiteral("%1/%2-%3-%4.png")
                .arg(QStringLiteral(QUORVANE_SCREENSHOTS), name,
                     theme == AppTheme::Light ? QStringLiteral("light") : QStringLiteral("dark"))
                .arg(s.width()));
      }
    }
    AppTheme::instance().setThemeMode(mode);
    resize(size);
  }

  QStringList opened;
  QQmlEngine qml;
  QQuickWindow window;
  QQuickItem* root = nullptr;
};

}  // namespace quorvane::test
