#include "engine/desktop/main_window.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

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

}  // namespace
}  // namespace quorvane::engine::desktop
