#include "engine/desktop/main_window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <memory>

namespace quorvane::engine::desktop {
namespace {

TEST(MainWindow, OpensCentredAtItsSizeAndKeepsItsMinimum) {
  QQuickWindow window;
  setUpMainWindow(window);
  EXPECT_EQ(window.title(), "Quorvane");
  EXPECT_EQ(window.size(), QSize(1180, 760));
  EXPECT_EQ(window.minimumSize(), QSize(900, 620));
  const QRect area = window.screen()->availableGeometry();
  EXPECT_EQ(window.x() - area.left(), area.right() + 1 - (window.x() + 1180));
  EXPECT_EQ(window.y() - area.top(), area.bottom() + 1 - (window.y() + 760));
  EXPECT_EQ(window.flags() & Qt::FramelessWindowHint, Qt::WindowFlags());
}

TEST(MainWindow, HidesAndBringsBackOnlyWhatWasShown) {
  QQuickWindow main;
  QQuickWindow neverShown;
  main.show();
  hideAllWindows();
  EXPECT_FALSE(main.isVisible());
  restoreAllWindows();
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(neverShown.isVisible());
}

TEST(MainWindow, ALaunchBringsBackTheMainWindowThatItsContentHid) {
  QQuickWindow main;
  QQuickWindow neverShown;
  main.show();
  main.hide();  // Closed into the tray.
  restoreAllWindows(&main);
  EXPECT_TRUE(main.isVisible());
  EXPECT_FALSE(neverShown.isVisible());
}

TEST(MainWindow, QuitsOnCloseOnlyWhenItsContentLetsItClose) {
  // What the content does when the window is asked to close: keep it (maybe asking the user), hide
  // it away (into the tray), or let it close.
  enum class Answer { Keep, Hide, Close };
  for (const Answer answer : {Answer::Keep, Answer::Hide, Answer::Close}) {
    QQmlEngine qml;
    QQmlComponent component(&qml);
    component.setData(
        "import QtQuick\n"
        "Window {\n"
        "    property int answer\n"
        "    property int asked\n"
        "    onClosing: close => { ++asked; close.accepted = answer === 2; if (answer === 1) hide() }\n"
        "}",
        QUrl(QStringLiteral("qrc:/closing.qml")));
    const std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    window->setProperty("answer", static_cast<int>(answer));
    setUpMainWindow(*window);
    window->show();
    QTimer::singleShot(0, window.get(), [&] { window->close(); });
    QTimer stillRunning;
    stillRunning.setSingleShot(true);
    QObject::connect(&stillRunning, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    stillRunning.start(1000);
    EXPECT_EQ(QGuiApplication::exec(), answer == Answer::Close ? 0 : 7) << static_cast<int>(answer);
    EXPECT_EQ(window->isVisible(), answer == Answer::Keep);
    // Asked once: a content that asks the user shows one question.
    EXPECT_EQ(window->property("asked").toInt(), 1) << static_cast<int>(answer);
  }
}

}  // namespace
}  // namespace quorvane::engine::desktop
