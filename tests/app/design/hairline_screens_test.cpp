/*
 * Checks that the hairline width held by the shared theme follows a window from a screen with one
 * pixel per point to one with two. The case plays two parts. The first process writes a screen
 * layout, starts this same program on it and judges its exit code and output; the second, told
 * apart by an environment variable, moves a window there and back and reads the width.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/design/app_theme.h"

namespace quorvane::app::design {
namespace {

// Two screens side by side, the second with twice the pixels per point.
const char* const kTwoScreens = R"({"screens": [
  {"name": "one", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96},
  {"name": "two", "x": 800, "y": 0, "width": 800, "height": 600, "logicalDpi": 192, "logicalBaseDpi": 96}
]})";

constexpr const char* kOnTwoScreens = "QUORVANE_TEST_TWO_SCREENS";

/// The case runs again in a process of its own whose window system has the two screens.
TEST(Hairline, FollowsTheWindowToAnotherScreen) {
  // Only the variable's presence counts. The child finds it set and skips this branch; otherwise
  // it would start a child of its own in turn.
  if (!qEnvironmentVariableIsSet(kOnTwoScreens)) {
    QTemporaryDir folder;
    QFile config(folder.filePath(QStringLiteral("screens.json")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(kTwoScreens);
    // Closing flushes the text before the child reads it.
    config.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt picks its window system when the application object is made, so the layout has to be
    // given to a new process.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=") + config.fileName());
    environment.insert(QString::fromLatin1(kOnTwoScreens), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Hairline.FollowsTheWindowToAnotherScreen")});
    ASSERT_TRUE(child.waitForFinished(60'000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // gtest also exits with 0 when its filter matches no test, so the summary line proves that the
    // case ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return;
  }

  const QList<QScreen*> screens = QGuiApplication::screens();
  ASSERT_EQ(screens.size(), 2);
  AppTheme& theme = AppTheme::instance();
  QQuickWindow window;
  window.setScreen(screens[0]);
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  theme.followWindow(&window);
  EXPECT_DOUBLE_EQ(theme.hairline(), 1);

  // A binding in the window follows too.
  QQmlEngine qml;
  qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&qml);
  component.setData("import QtQuick\nimport Quorvane.Design\nRectangle { width: AppTheme.hairline }", QUrl());
  std::unique_ptr<QObject> line(component.create());
  ASSERT_NE(line, nullptr) << component.errorString().toStdString();

  // Made after the setup, so it counts just the two moves below: 1 to 0.5 and back.
  QSignalSpy changes(&theme, &AppTheme::hairlineChanged);
  window.setScreen(screens[1]);
  // 192 over a base of 96 is a ratio of 2, and 1 / 2 is 0.5. The test turns no event loop between
  // the move and these reads.
  EXPECT_DOUBLE_EQ(window.devicePixelRatio(), 2);
  EXPECT_DOUBLE_EQ(theme.hairline(), 0.5);
  EXPECT_DOUBLE_EQ(line->property("width").toDouble(), 0.5);
  window.setScreen(screens[0]);
  EXPECT_DOUBLE_EQ(theme.hairline(), 1);
  EXPECT_EQ(changes.size(), 2);
}

}  // namespace
}  // namespace quorvane::app::design
