#include "app/shell/shell_view_model.h"
#include "manage_scene.h"

namespace quorvane::test {
namespace {

// The collapsed rail's tooltips, driven by a real pointer: they help find a page, and must not stay
// over the page that a click brought up.
class RailTips : public ManageTest {
 protected:
  void SetUp() override {
    ManageTest::SetUp();
    showScreen("DesktopShell { anchors.fill: parent }", {900, 620});
    QTest::qWait(400);  // the rail has collapsed to the window's width
  }

  void hoverTo(QPoint at) {
    QTest::mouseMove(&window, at);
    QTest::qWait(60);
  }

  [[nodiscard]] QPoint centreOf(const char* name) {
    QQuickItem* target = item(name);
    return target ? target->mapToScene({target->width() / 2, target->height() / 2}).toPoint() : QPoint();
  }

  /// Whether the tooltip inside this item shows.
  [[nodiscard]] bool tipShown(const char* owner, const char* tip) {
    QQuickItem* found = item(owner) ? item(owner)->findChild<QQuickItem*>(QString::fromLatin1(tip)) : nullptr;
    return found != nullptr && found->isVisible();
  }

  const QPoint away{600, 400};
};

TEST_F(RailTips, HideOnAPressAndWhenThePageChanges) {
  auto* shell = root->findChild<app::ShellViewModel*>();
  ASSERT_NE(shell, nullptr);

  hoverTo(centreOf("railEntry1"));
  EXPECT_TRUE(tipShown("railEntry1", "railTip"));
  QTest::mouseClick(&window, Qt::LeftButton, {}, centreOf("railEntry1"));
  QTest::qWait(300);
  EXPECT_EQ(shell->currentTab(), 1);
  EXPECT_FALSE(tipShown("railEntry1", "railTip"))
      << "the click hid it, and it stays hidden under the pointer";
  shoot(QStringLiteral("rail-after-click"));
  hoverTo(away);
  hoverTo(centreOf("railEntry1"));
  EXPECT_TRUE(tipShown("railEntry1", "railTip")) << "a new visit shows it again";

  // Another way to the page, under a resting pointer.
  hoverTo(centreOf("railEntry2"));
  ASSERT_TRUE(tipShown("railEntry2", "railTip"));
  shell->selectTab(3);
  QTest::qWait(100);
  EXPECT_FALSE(tipShown("railEntry2", "railTip"));

  hoverTo(centreOf("hostTile"));
  EXPECT_TRUE(tipShown("hostTile", "hostTileTip"));
  QTest::mousePress(&window, Qt::LeftButton, {}, centreOf("hostTile"));
  QTest::qWait(60);
  EXPECT_FALSE(tipShown("hostTile", "hostTileTip"));
  QTest::mouseRelease(&window, Qt::LeftButton, {}, centreOf("hostTile"));
}

}  // namespace
}  // namespace quorvane::test
