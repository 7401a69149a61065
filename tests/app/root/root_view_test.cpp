#include <QtQml/qqmlextensionplugin.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "app/design/app_theme.h"
#include "app/root/root_view_model.h"
#include "app/services/local_store.h"

Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_RootPlugin)

namespace quorvane::app {
namespace {

constexpr int kPatienceMs = 20000;

/// What the root reads of the services, set by the test; `changed` as the services notify.
class Values : public QObject {
  Q_OBJECT

 public:
  int terms = 0;
  bool loggedIn = false;
  int theme = 0;

  RootViewModel::Sources sources() {
    return {[this] { return terms; }, [this] { return loggedIn; }, [this] { return theme; }};
  }
  void notify() { emit changed(); }

 signals:
  void changed();
};

TEST(RootScreen, TermsComeBeforeTheSession) {
  struct Case {
    int terms;
    bool loggedIn;
    QString key;
  };
  for (const Case& c : {Case{0, false, "onboarding"}, Case{1, true, "onboarding"}, Case{2, false, "login"},
                        Case{2, true, "desktop"}, Case{3, true, "desktop"}}) {
    EXPECT_EQ(chooseScreen(c.terms, c.loggedIn), c.key) << c.terms << c.loggedIn;
  }
}

TEST(RootScreen, TellsOnlyOfRealChanges) {
  Values values;
  values.terms = 1;
  values.loggedIn = true;
  RootViewModel model(values.sources());
  model.watch(&values);
  QSignalSpy screens(&model, &RootViewModel::screenChanged);
  QSignalSpy themes(&model, &RootViewModel::themeModeChanged);
  EXPECT_EQ(model.screenKey(), QStringLiteral("onboarding"));

  values.notify();
  values.notify();
  EXPECT_EQ(screens.count(), 0);

  values.terms = 2;  // accepted with a kept session: straight to the shell
  values.notify();
  EXPECT_EQ(model.screenKey(), QStringLiteral("desktop"));
  values.theme = 2;
  values.notify();
  EXPECT_EQ(screens.count(), 1);
  EXPECT_EQ(themes.count(), 1);
  EXPECT_EQ(model.themeMode(), 2);

  values.loggedIn = false;  // signed out, or the service refused the profile
  values.notify();
  EXPECT_EQ(model.screenKey(), QStringLiteral("login"));
}

TEST(RootScreen, AcceptingTheTermsInTheStoreLeavesOnboarding) {
  LocalStore store{RemoteEngine()};
  bool loaded = false;
  store.init().then([&] { loaded = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, kPatienceMs));
  RootViewModel model({[&] { return store.acceptedTermsVersion(); }, [] { return false; }, [] { return 0; }});
  model.watch(&store);
  EXPECT_EQ(model.screenKey(), QStringLiteral("onboarding"));
  store.acceptTerms();  // notifies at once; the save may fail without an app folder
  EXPECT_EQ(model.screenKey(), QStringLiteral("login"));
}

/// The root view in a window, over a model that the test drives.
class RootScene {
 public:
  explicit RootScene(Values& values) : model_(values.sources()) {
    qputenv("QUORVANE_UNDER_TEST", "1");
    for (const QString& key : {RootViewModel::kOnboarding, RootViewModel::kLogin, RootViewModel::kDesktop})
      RootViewModel::registerScreen(key,
                                    QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/Root/PlaceholderScreen.qml")));
    model_.watch(&values);
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/Root/QuorvaneApp.qml")));
    root_.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{"model", QVariant::fromValue(&model_)}})));
    EXPECT_NE(root_, nullptr) << component.errorString().toStdString();
    root_->setParentItem(window_.contentItem());
    root_->setSize({400, 300});
    window_.resize(400, 300);
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  [[nodiscard]] QQuickItem* screen() const {
    return qvariant_cast<QQuickItem*>(root_->property("currentScreen"));
  }
  [[nodiscard]] QString shownKey() const {
    return screen() ? screen()->property("screenKey").toString() : QString();
  }

 private:
  RootViewModel model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> root_;
};

TEST(RootView, SwitchesScreensAsTheServicesChangeAndKeepsTheScreenOnTheSameKey) {
  Values values;
  RootScene scene(values);
  EXPECT_EQ(scene.shownKey(), QStringLiteral("onboarding"));
  QPointer<QQuickItem> onboarding = scene.screen();

  values.terms = 2;
  values.notify();
  EXPECT_EQ(scene.shownKey(), QStringLiteral("login"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return onboarding.isNull(); }, kPatienceMs));  // faded out, then gone
  QQuickItem* login = scene.screen();

  values.theme = 1;  // same key: the screen stays, with its state
  values.notify();
  values.notify();
  EXPECT_EQ(scene.screen(), login);
}

TEST(RootView, UnderReducedMotionTheSwitchIsImmediate) {
  auto& theme = design::AppTheme::instance();
  theme.setReducedMotion(true);
  Values values;
  values.terms = 2;
  RootScene scene(values);
  values.loggedIn = true;
  values.notify();
  EXPECT_EQ(scene.shownKey(), QStringLiteral("desktop"));
  EXPECT_DOUBLE_EQ(scene.screen()->parentItem()->opacity(), 1);
  EXPECT_DOUBLE_EQ(scene.screen()->parentItem()->scale(), 1);
  theme.setReducedMotion(false);
}

TEST(Theme, AChangeOfBrightnessBlendsTheColours) {
  auto& theme = design::AppTheme::instance();
  theme.setThemeMode(design::AppTheme::Light);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !theme.blending(); }, kPatienceMs));
  theme.setThemeMode(design::AppTheme::Dark);
  EXPECT_TRUE(theme.dark());
  EXPECT_TRUE(theme.blending());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !theme.blending(); }, kPatienceMs));
  EXPECT_TRUE(theme.colors() == design::QuorvaneColors::dark());
  theme.setThemeMode(design::AppTheme::System);  // no portal here: light
  EXPECT_FALSE(theme.dark());
}

}  // namespace
}  // namespace quorvane::app

#include "root_view_test.moc"
