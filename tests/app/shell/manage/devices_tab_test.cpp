#include <csignal>

#include "app/models/account_device.h"
#include "app/models/saved_device.h"
#include "app/shell/devices_tab_view_model.h"
#include "manage_scene.h"

namespace quorvane::test {
namespace {

class DevicesTab : public ManageTest {
 protected:
  void SetUp() override {
    ManageTest::SetUp();
    showScreen("DevicesTab { anchors.fill: parent }");
  }

  [[nodiscard]] QStringList savedIds() const {
    QStringList ids;
    for (const auto& device : store->devices()) ids.append(device.id);
    return ids;
  }

  void typeInto(const char* field, const QString& text) {
    click(field);
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Backspace);
    typeText(text);
  }

  void addByDialog(const QString& name, const QString& code) {
    click("addDevice");
    typeInto("deviceNameField", name);
    typeInto("deviceCodeField", code);
    click("deviceSave");
    QTest::qWait(400);
  }
};

TEST_F(DevicesTab, AddsEditsAndReKeysStarsAndRemovesThroughTheScreen) {
  // The filter's segments are 40 high, inside its padding of 3.
  EXPECT_EQ(item("deviceFilter")->height(), 46);
  // A blank code keeps the dialog open, stores nothing and says what is missing, moving nothing.
  click("addDevice");
  typeInto("deviceCodeField", QStringLiteral("   "));
  QTest::qWait(400);  // the dialog has grown to its size
  const auto placeOf = [&](const char* name) { return item(name)->mapToScene({0, 0}); };
  const QPointF save = placeOf("deviceSave");
  const QPointF password = placeOf("devicePasswordField");
  EXPECT_EQ(item("deviceError")->opacity(), 0);
  click("deviceSave");
  QTest::qWait(300);
  EXPECT_FALSE(visible("deviceCodeField").isEmpty());
  EXPECT_TRUE(store->devices().isEmpty());
  EXPECT_EQ(item("deviceError")->property("text").toString(), QStringLiteral("请输入 9 位远程设备代码"));
  EXPECT_EQ(item("deviceError")->opacity(), 1);
  EXPECT_EQ(placeOf("deviceSave"), save);
  EXPECT_EQ(placeOf("devicePasswordField"), password);
  shoot(QStringLiteral("devices-add-missing-code"));
  click("deviceCancel");
  QTest::qWait(400);

  addByDialog({}, QStringLiteral("123 456 789"));
  ASSERT_EQ(store->devices().size(), 1);
  const app::SavedDevice added = store->devices().first();
  EXPECT_EQ(added.id, QStringLiteral("p2p:123456789"));
  EXPECT_EQ(added.deviceId, QStringLiteral("123456789"));
  EXPECT_EQ(added.name, QStringLiteral("远程主机 123456789"));
  EXPECT_EQ(added.hostIp, QString());
  EXPECT_EQ(added.hostPort, 23800);
  EXPECT_TRUE(added.isP2p);
  EXPECT_TRUE(added.favorite);
  addByDialog(QStringLiteral("办公室"), QStringLiteral("555000111"));
  EXPECT_EQ(savedIds(), (QStringList{"p2p:555000111", "p2p:123456789"}));
  shoot(QStringLiteral("devices"));

  // The second card is 123456789. Its new code gives it the id of that code in its own place: no
  // entry keeps the old code, and the other device's entry is untouched.
  click(visible("savedEdit").at(1));
  typeInto("deviceCodeField", QStringLiteral("987 654 321"));
  typeInto("devicePasswordField", QStringLiteral("pw"));
  press(Qt::Key_Return);
  QTest::qWait(400);
  EXPECT_EQ(savedIds(), (QStringList{"p2p:555000111", "p2p:987654321"}));
  EXPECT_EQ(store->devices().last().deviceId, QStringLiteral("987654321"));
  EXPECT_EQ(store->devices().last().password, QStringLiteral("pw"));
  EXPECT_EQ(store->devices().last().lastConnectedMs, added.lastConnectedMs);
  EXPECT_EQ(store->devices().first().name, QStringLiteral("办公室"));
  // A connection to the new code meets that entry instead of making a second one.
  store->recordConnection({}, QStringLiteral("987654321"), {}, 23800, true, {});
  QTest::qWait(100);  // the cards are made again
  EXPECT_EQ(savedIds(), (QStringList{"p2p:987654321", "p2p:555000111"}));
  EXPECT_EQ(store->devices().first().password, QStringLiteral("pw"));

  // Editing it onto the other device's code leaves one entry for that code, with what was typed.
  click(visible("savedEdit").at(0));
  typeInto("deviceCodeField", QStringLiteral("555000111"));
  click("deviceSave");
  QTest::qWait(400);
  EXPECT_EQ(savedIds(), QStringList{"p2p:555000111"});
  EXPECT_EQ(store->devices().first().password, QStringLiteral("pw"));

  click("favoriteButton");
  EXPECT_FALSE(store->devices().first().favorite);
  click("removeSavedButton");
  EXPECT_TRUE(store->devices().isEmpty());
  EXPECT_FALSE(visible("savedEmpty").isEmpty());
}

TEST_F(DevicesTab, AnEditLeavingThePasswordAloneKeepsOneOpenedAfterTheDialogWasFilled) {
  store->recordConnection(QStringLiteral("书房"), QStringLiteral("123456789"), {}, 23800, true,
                          QStringLiteral("pw"));
  settle(store->acceptTerms());
  // After a restart the device's password waits for the key store.
  engine.hold(QStringLiteral("dpapiUnprotect"), [](const QVariant& arguments) {
    return EngineDouble::open(arguments.toMap().value(QStringLiteral("cipherB64")).toString()) == u"pw";
  });
  restart();
  showScreen("DevicesTab { anchors.fill: parent }");
  ASSERT_EQ(store->devices().first().password, QString());
  click(visible("savedEdit").at(0));
  QTest::qWait(400);
  ASSERT_EQ(engine.release(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return store->devices().first().password == u"pw"; }));
  typeInto("deviceNameField", QStringLiteral("办公室"));
  click("deviceSave");
  QTest::qWait(400);
  EXPECT_EQ(store->devices().first().name, QStringLiteral("办公室"));
  EXPECT_EQ(store->devices().first().password, QStringLiteral("pw"));

  // A field the user empties clears it.
  click(visible("savedEdit").at(0));
  typeInto("devicePasswordField", {});
  click("deviceSave");
  QTest::qWait(400);
  EXPECT_EQ(store->devices().first().password, QString());
}

TEST_F(DevicesTab, SearchesAndFiltersBothLists) {
  app::DevicesTabViewModel model(*store, *auth);
  const app::AccountDevice gaming{.deviceId = "111222333",
                                  .deviceName = "Gaming Rig",
                                  .gpuInfo = "NVIDIA RTX 4090",
                                  .lanIp = "192.168.1.20",
                                  .online = true};
  const app::AccountDevice office{.deviceId = "444 555 666", .deviceName = "办公室", .online = false};
  const QString self = app::withoutWhitespace(store->hostDeviceId());
  const app::AccountDevice thisComputer{
      .deviceId = self.left(3) + " " + self.mid(3), .deviceName = "本机", .online = true};
  const app::SavedDevice p2p{.id = "p2p:777888999", .name = "家里", .isP2p = true, .deviceId = "777888999"};
  const app::SavedDevice lan{.id = "lan:10.0.0.5:23800", .name = "NAS", .isP2p = false, .hostIp = "10.0.0.5"};

  struct Case {
    const char* query;
    int filter;
    std::vector<bool> accounts;  // gaming, office, this computer
    std::vector<bool> saved;     // p2p, lan
  };
  const Case cases[] = {
      {"", 0, {true, true, false}, {true, true}},
      {"   ", 0, {true, true, false}, {true, true}},
      {"rtx", 0, {true, false, false}, {false, false}},
      {"444 555", 0, {false, true, false}, {false, false}},
      {"777 888", 0, {false, false, false}, {false, false}},
      {"10.0.0", 0, {false, false, false}, {false, true}},
      {"", 1, {true, false, false}, {true, true}},
      {"", 2, {true, false, false}, {false, true}},
      {"本机", 0, {false, false, false}, {false, false}},
  };
  for (const Case& c : cases) {
    model.setQuery(QString::fromUtf8(c.query));
    model.setFilter(c.filter);
    const std::vector<bool> accounts{model.showsAccountDevice(gaming, self),
                                     model.showsAccountDevice(office, self),
                                     model.showsAccountDevice(thisComputer, self)};
    const std::vector<bool> saved{model.showsSavedDevice(p2p), model.showsSavedDevice(lan)};
    EXPECT_EQ(accounts, c.accounts) << c.query << " / " << c.filter;
    EXPECT_EQ(saved, c.saved) << c.query << " / " << c.filter;
  }
}

TEST_F(DevicesTab, AFailedRemovalIsToldInAnErrorToast) {
  service.signUp("13800000001");
  ASSERT_EQ(settle(auth->login(QStringLiteral("13800000001"), QString::fromLatin1(RunningService::kPassword),
                               qt(service.passCaptcha()))),
            std::nullopt);
  service.process().signal(SIGKILL);
  auto* model = root->findChild<app::DevicesTabViewModel*>();
  ASSERT_NE(model, nullptr);
  model->removeAccountDevice(QStringLiteral("444555666"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !toast().isEmpty(); }, 8000));
  EXPECT_FALSE(toast().isEmpty());
}

}  // namespace
}  // namespace quorvane::test
