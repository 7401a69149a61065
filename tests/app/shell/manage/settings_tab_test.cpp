#include "app/services/local_store.h"
#include "manage_scene.h"

namespace quorvane::test {
namespace {

class SettingsTab : public ManageTest {
 protected:
  /// Clicks a segmented control at the middle of its segment `index` of `count`.
  void choose(const char* name, int index, int count) {
    QQuickItem* control = item(name);
    ASSERT_NE(control, nullptr);
    const double segment = (control->width() - 6) / count;
    const QPointF at(3 + segment * (index + 0.5), control->height() / 2);
    QTest::mouseClick(&window, Qt::LeftButton, {}, control->mapToScene(at).toPoint());
    QTest::qWait(30);
  }

  [[nodiscard]] QString textOf(const char* name) { return item(name)->property("text").toString(); }
};

TEST_F(SettingsTab, StoresWhatItsControlsChooseAndShowsItAtOnce) {
  showScreen("DesktopSettingsTab { anchors.fill: parent }");
  // The close behaviour: each segment stores its value and changes the line under the label.
  EXPECT_EQ(textOf("closeCaption"), QStringLiteral("每次点击关闭按钮时弹窗询问"));
  const std::tuple<int, const char*, const char*> closes[] = {
      {1, "tray", "最小化到系统托盘，保持后台被控在线"},
      {2, "exit", "直接退出程序并停止被控服务"},
      {0, "ask", "每次点击关闭按钮时弹窗询问"},
  };
  for (const auto& [index, stored, caption] : closes) {
    choose("closeChoice", index, 3);
    EXPECT_EQ(store->closeBehavior(), QString::fromUtf8(stored)) << index;
    EXPECT_EQ(textOf("closeCaption"), QString::fromUtf8(caption)) << index;
    EXPECT_EQ(item("closeChoice")->property("selectedIndex").toInt(), index);
  }

  // The theme follows the system at first; the second segment stores light.
  EXPECT_EQ(item("themeChoice")->property("selectedIndex").toInt(), 0);
  choose("themeChoice", 1, 3);
  EXPECT_EQ(store->themeMode(), app::ThemeMode::Light);

  // Auto start: a click on the row stores the opposite, the switch what it is moved to.
  const bool before = store->hostAutoStart();
  click("autoStartRow");
  EXPECT_EQ(store->hostAutoStart(), !before);
  click("autoStartSwitch");
  EXPECT_EQ(store->hostAutoStart(), before);

  // The port, typed into its dialog with the agent stopped: stored within its range, and shown.
  for (const auto& [typed, stored] :
       {std::pair{"80", 1024}, std::pair{"端口", 23800}, std::pair{"24001", 24001}}) {
    click("editPort");
    ASSERT_NE(item("portField"), nullptr);
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    typeText(QString::fromUtf8(typed));
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return visible("portField").isEmpty(); }, 3000)) << typed;
    EXPECT_EQ(store->hostUdpPort(), stored) << typed;
    EXPECT_EQ(item("portRow")->property("subtitle").toString(), QString::number(stored)) << typed;
  }
  // Closed without saving, it stores nothing.
  click("editPort");
  ASSERT_NE(item("portField"), nullptr);
  typeText(QStringLiteral("9"));
  press(Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return visible("portField").isEmpty(); }, 3000));
  EXPECT_EQ(store->hostUdpPort(), 24001);
  shoot(QStringLiteral("settings-tab"));
}

}  // namespace
}  // namespace quorvane::test
