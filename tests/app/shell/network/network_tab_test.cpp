/*
 * Tests the network tab at three levels: through clicks in a real window against the running
 * service, as a bare view model against a scripted server, and as plain functions for the
 * service's address and the tunnel rules. Rooms need a session, so a test that expects them signs
 * in before it shows the tab or builds the model. In the window the view model lives inside the
 * screen: closing the screen ends the visit and takes the joined room and the tunnel rules with
 * it, while the rooms stay with the service.
 */
#include <csignal>

#include "../manage/manage_scene.h"
#include "app/services/service_address.h"
#include "app/shell/mesh_rooms_api.h"
#include "app/shell/network_tab_view_model.h"
#include "app/shell/tunnel_rules.h"
#include "scripted_http_server.h"

namespace quorvane::test {
namespace {

using app::Json;

// The tab in its window, with an account on the real service. The token lets a test call the
// service directly and compare its records with what the tab shows.
class NetworkTab : public ManageTest {
 protected:
  void signIn() {
    service.signUp("13800000002");
    // login() gives back an error or nothing, so nullopt means success. The token is taken only
    // after that, and serviceRooms() depends on it.
    ASSERT_EQ(settle(auth->login(QStringLiteral("13800000002"),
                                 QString::fromLatin1(RunningService::kPassword), qt(service.passCaptcha()))),
              std::nullopt);
    token = auth->token().toStdString();
  }

  void showTab() { showScreen("DesktopNetworkTab { anchors.fill: parent }"); }

  // Looked up on each call, because the model comes and goes with the screen: it is null before
  // showTab() and after closeScreen(), and a kept pointer would dangle after a new visit.
  [[nodiscard]] app::NetworkTabViewModel* model() const {
    return root == nullptr ? nullptr : root->findChild<app::NetworkTabViewModel*>();
  }

  void typeInto(const char* field, const QString& text) {
    click(field);
    // The dialogs open with text already in some fields. It is selected and removed first, as
    // typing alone would add to it.
    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_Backspace);
    typeText(text);
  }

  // The texts come in the order of the visual tree, so the same index in "roomName" and
  // "roomDetail" refers to the same room.
  [[nodiscard]] QStringList texts(const char* name) const {
    QStringList shown;
    for (QQuickItem* text : visible(name)) shown.append(text->property("text").toString());
    return shown;
  }

  // May be called straight after showTab(), since a missing model just counts as not there yet. It
  // returns false after ten seconds and leaves it to the caller whether the test can go on.
  [[nodiscard]] bool waitForState(const char* state) const {
    return QTest::qWaitFor([&] { return model() != nullptr && model()->meshState() == QLatin1String(state); },
                           10'000);
  }

  /// The rooms as the service itself lists them to the account.
  [[nodiscard]] Json serviceRooms() const {
    return Json(service.call("GET", "/api/mesh/networks", token).body.at("networks"));
  }

  std::string token;
};

TEST_F(NetworkTab, ListsMakesAndJoinsRoomsAgainstTheService) {
  signIn();
  showTab();
  EXPECT_TRUE(waitForState("empty"));
  EXPECT_FALSE(visible("meshEmpty").isEmpty());
  EXPECT_TRUE(visible("joinBanner").isEmpty());

  // A name of blanks closes the dialog and sends nothing.
  click("createRoomButton");
  typeInto("roomNameField", QStringLiteral("   "));
  press(Qt::Key_Return);
  // There is no event to wait for when nothing should be sent, so a fixed time gives a wrong
  // request the chance to arrive before the service is asked.
  QTest::qWait(400);
  EXPECT_TRUE(visible("roomNameField").isEmpty());
  EXPECT_TRUE(serviceRooms().empty());

  // The prefilled name is what "创建" sends when left alone.
  click("createRoomButton");
  click("roomCreate");
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts("roomName").size() == 1; }, 10'000));
  click("createRoomButton");
  // The blanks around the name must be gone in the list as well as in the service's own record,
  // which is checked below.
  typeInto("roomNameField", QStringLiteral("  家庭网络 "));
  click("roomCreate");
  EXPECT_TRUE(QTest::qWaitFor([&] { return texts("roomName").size() == 2; }, 10'000));
  EXPECT_EQ(texts("roomName"), (QStringList{"我的虚拟局域网", "家庭网络"}));
  // Making a room does not join it, so the count of nodes is still 0. value() gives an empty
  // string for a missing row, which fails the comparison without stopping the program.
  EXPECT_EQ(texts("roomDetail").value(1), QStringLiteral("网段 10.66.0.0/16 · 在线/已分配节点 0"));
  // at(1) throws on a shorter list, so the size is asserted first.
  ASSERT_EQ(serviceRooms().size(), 2u);
  EXPECT_EQ(serviceRooms().at(1).at("name"), "家庭网络");

  // Joining shows the address at once, then the list reloads with this computer as a node.
  click(visible("joinRoomButton").value(1));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !visible("joinBanner").isEmpty(); }, 10'000));
  // The banner carries the address that the service assigned, so once it shows, the node is
  // already on record and can be read without another wait.
  const Json nodes = serviceRooms().at(1).at("nodes");
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(qt(nodes.at(0).at("device_id")), store->hostDeviceId());
  const QString address = qt(nodes.at(0).at("virtual_ip"));
  EXPECT_TRUE(address.startsWith(u"10.66.")) << address.toStdString();
  EXPECT_EQ(texts("joinBannerText").value(0), QStringLiteral("已分配房间「家庭网络」虚拟 IP：") + address +
                                                  QStringLiteral("/16 · 纯 P2P 直连模式"));
  // The join and the reload of the list are separate requests. The count goes from 0 to 1 only
  // with the second, so it may lag behind the banner.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return texts("roomDetail").value(1) == QStringLiteral("网段 10.66.0.0/16 · 在线/已分配节点 1"); },
      10'000));
  // Each card says that nothing carries the traffic.
  EXPECT_FALSE(visible("meshCaption").isEmpty());
  EXPECT_FALSE(visible("tunnelCaption").isEmpty());
  shoot(QStringLiteral("network"));

  // A fresh visit lists the rooms again and has no joined room.
  closeScreen();
  // The rooms come back from the service, whereas the banner was kept in the model that
  // closeScreen() destroyed.
  showTab();
  EXPECT_TRUE(waitForState("rooms"));
  EXPECT_EQ(texts("roomName").size(), 2);
  EXPECT_TRUE(visible("joinBanner").isEmpty());
}

TEST_F(NetworkTab, SignedOutItOffersNothingAndSendsNothing) {
  showTab();
  // No wait is needed: without a session the state is known as soon as the tab exists.
  EXPECT_EQ(model()->meshState(), QStringLiteral("signedOut"));
  EXPECT_FALSE(visible("meshSignedOut").isEmpty());
  EXPECT_FALSE(item("createRoomButton")->isEnabled());
  EXPECT_FALSE(item("refreshRoomsButton")->isEnabled());
  // A real click on the disabled button, to show that the dialog does not open by this way either.
  click("createRoomButton");
  QTest::qWait(300);
  EXPECT_TRUE(visible("roomNameField").isEmpty());
  shoot(QStringLiteral("network-signed-out"));
}

TEST_F(NetworkTab, ARoomRequestThatFailsOnTheNetworkIsToldInAnErrorToast) {
  signIn();
  // The room is made by a direct call, so that the first load has something to keep when later
  // ones fail.
  service.call("POST", "/api/mesh/networks", token, {{"name", "办公室"}});
  showTab();
  ASSERT_TRUE(waitForState("rooms"));
  // The service is killed only after a good load, and SIGKILL leaves it no chance to answer what
  // follows.
  service.process().signal(SIGKILL);

  click("refreshRoomsButton");
  EXPECT_TRUE(waitForState("error"));
  EXPECT_TRUE(model()->meshError().startsWith(QStringLiteral("查询组网房间失败：")))
      << model()->meshError().toStdString();
  EXPECT_FALSE(visible("meshError").isEmpty());
  shoot(QStringLiteral("network-error"));

  // Calls the model directly, so that the request is tried while the tab stands in its error
  // state, without going through the dialog.
  model()->createMeshRoom(QStringLiteral("新房间"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return toast().startsWith(QStringLiteral("创建失败：")); }, 10'000))
      << toast().toStdString();
  QVariantList rooms = model()->meshNetworks();
  ASSERT_EQ(rooms.size(), 1);  // Kept from the last good load, behind the error.
  // The kept room matters here: an index with no room behind it would send nothing and raise no
  // toast.
  model()->joinMeshRoom(0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return toast().startsWith(QStringLiteral("加入失败：")); }, 10'000))
      << toast().toStdString();
  EXPECT_TRUE(model()->joinBanner().isEmpty());
}

/// The tab against a service that answers as each case says.
class NetworkTabReplies : public NetworkTab {
 protected:
  // Builds the model without a window. With a session it starts loading in its constructor, so the
  // reply for the room list has to be scripted before this call. The server must outlive the
  // model, which the tests ensure by declaring it first.
  std::unique_ptr<app::NetworkTabViewModel> modelAt(ScriptedHttpServer& server) {
    return std::make_unique<app::NetworkTabViewModel>(
        *store, *auth,
        std::make_unique<app::MeshRoomsApi>(app::ServiceAddress::at(server.url()).signalingUrl));
  }
};

TEST_F(NetworkTabReplies, WithoutASessionNoRequestLeaves) {
  ScriptedHttpServer server;
  // The server is ready with a good answer, so an empty list of requests shows that none was sent
  // and not that one failed.
  server.on(QStringLiteral("/api/mesh/networks"), {.body = R"({"ok":true,"networks":[]})"});
  auto tab = modelAt(server);
  EXPECT_EQ(tab->meshState(), QStringLiteral("signedOut"));
  tab->loadMeshNetworks();
  tab->createMeshRoom(QStringLiteral("家"));
  // Leaves time for a request that was wrongly sent to reach the server.
  QTest::qWait(300);
  EXPECT_TRUE(server.requests().isEmpty());
  // Asked all the same, a load has no reply to show.
  EXPECT_EQ(tab->meshError(), QStringLiteral("服务端暂未启用组网接口"));
}

TEST_F(NetworkTabReplies, ListRepliesShowAsTheirRulesSay) {
  signIn();
  // One scripted reply and what the tab must make of it. The error is empty unless the state is
  // "error", and details then has no entries.
  struct Case {
    int status;
    QByteArray body;
    const char* state;
    QString error;
    QStringList details;  // name | detail of each room
  };
  const Case cases[] = {
      {200, R"({"ok":true,"networks":[]})", "empty", {}, {}},
      {200,
       R"({"ok":true,"networks":[{"id":1,"name":"甲","cidr":"10.66.0.0/16","nodes":[{},{}]},7,"x",{"id":2}]})",
       "rooms",
       {},
       {"甲|网段 10.66.0.0/16 · 在线/已分配节点 2", "未命名房间|网段 10.66.0.0/16 · 在线/已分配节点 0"}},
      {200,
       R"({"ok":true,"networks":[{"name":"乙","cidr":"10.66.8.0/24","nodes":"many"}]})",
       "rooms",
       {},
       {"乙|网段 10.66.8.0/24 · 在线/已分配节点 0"}},
      {200, R"({"ok":true,"networks":{"id":1}})", "error", "服务端暂未启用组网接口", {}},
      {200, R"({"ok":true})", "error", "服务端暂未启用组网接口", {}},
      {200, R"({"ok":"true","networks":[],"error":"未开通"})", "error", "未开通", {}},
      {500, R"({"error":"组网服务维护中"})", "error", "组网服务维护中", {}},
      {404, R"([1,2])", "error", "服务端暂未启用组网接口", {}},
      {500, "<html>oops</html>", "error", "查询组网房间失败：服务器返回了无法识别的数据", {}},
      {200, "", "error", "查询组网房间失败：服务器返回了无法识别的数据", {}},
      {200,
       "{\"ok\":true,\"networks\":[],\"x\":\"\xff\"}",
       "error",
       "查询组网房间失败：服务器返回了无法识别的数据",
       {}},
  };
  for (const Case& c : cases) {
    // A new server and model for each case, so that neither rooms nor counted requests carry over
    // from the one before.
    ScriptedHttpServer server;
    server.on(QStringLiteral("/api/mesh/networks"), {.status = c.status, .body = c.body});
    auto tab = modelAt(server);
    // The state is read before the event loop runs again, so the reply cannot have been handled
    // yet.
    EXPECT_EQ(tab->meshState(), QStringLiteral("loading"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tab->meshState() != QLatin1String("loading"); }, 10'000));
    EXPECT_EQ(tab->meshState(), QLatin1String(c.state)) << c.body.toStdString();
    EXPECT_EQ(tab->meshError(), c.error) << c.body.toStdString();
    QStringList details;
    for (const QVariant& room : tab->meshNetworks()) {
      details.append(room.toMap().value("name").toString() + u'|' + room.toMap().value("detail").toString());
    }
    EXPECT_EQ(details, c.details) << c.body.toStdString();
    // One load makes one request, also when it fails: there is no automatic retry. The assertion
    // also guards the at(0) below.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).method, "GET");
    EXPECT_EQ(server.requests().at(0).headers.value("authorization"), "Bearer " + auth->token().toUtf8());
  }
}

TEST_F(NetworkTabReplies, JoinsSendTheRoomAndShowTheAddressOrTheRefusal) {
  signIn();
  ScriptedHttpServer server;
  server.on(QStringLiteral("/api/mesh/networks"),
            {.body = R"({"ok":true,"networks":[{"id":5,"name":"实验室"},{"id":0},{"id":-3},{"name":"无编号"},
                        {"id":"5"},{"id":9,"name":"满员"}]})"});
  auto tab = modelAt(server);
  QStringList toasts;
  // The signal is collected in a list, which stands in for the toasts that the tab would show in
  // the window.
  QObject::connect(tab.get(), &app::NetworkTabViewModel::failed,
                   [&](const QString& text) { toasts.append(text); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return tab->meshState() == QLatin1String("rooms"); }, 10'000));

  // Rooms without a positive numeric id send nothing and say nothing.
  for (int index : {1, 2, 3, 4, 17, -1}) tab->joinMeshRoom(index);
  QTest::qWait(300);
  EXPECT_EQ(server.countOf(QStringLiteral("/api/mesh/join-token")), 0);
  EXPECT_TRUE(toasts.isEmpty());

  server.on(QStringLiteral("/api/mesh/join-token"),
            {.body = R"({"ok":true,"virtual_ip":"10.66.0.7","allow_relay":true,"relay_max_mbps":20})"});
  // Index 0 is the room with id 5. Its reply allows a relay and gives a limit of 20, which the end
  // of the banner has to spell out.
  tab->joinMeshRoom(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !tab->joinBanner().isEmpty(); }, 10'000));
  EXPECT_EQ(tab->joinBanner(),
            QStringLiteral("已分配房间「实验室」虚拟 IP：10.66.0.7/16 · 允许中继兜底 (≤20Mbps)"));
  // Request 0 was the load from the constructor, so the join is request 1.
  const Json sent = Json::parse(server.requests().at(1).body.toStdString());
  EXPECT_EQ(sent.at("network_id"), 5);
  // The JSON library treats 5 and 5.0 as equal, so the comparison above does not show that the id
  // went out as an integer.
  EXPECT_TRUE(sent.at("network_id").is_number_integer());
  EXPECT_EQ(qt(sent.at("device_id")), store->hostDeviceId());
  EXPECT_EQ(qt(sent.at("device_name")), QSysInfo::machineHostName());
  EXPECT_EQ(server.requests().at(1).headers.value("content-type"), "application/json; charset=utf-8");
  // The list is loaded again after the join.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return server.countOf(QStringLiteral("/api/mesh/networks")) == 2; }, 10'000));

  // Index 5 is the room with id 9. This refusal brings its own text, which is passed on unchanged.
  server.on(QStringLiteral("/api/mesh/join-token"), {.status = 403, .body = R"({"error":"房间已满"})"});
  tab->joinMeshRoom(5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 1; }, 10'000));
  // The number 1 is not the boolean true, so this counts as a refusal despite status 200. It
  // carries no error text, hence the general "加入失败".
  server.on(QStringLiteral("/api/mesh/join-token"), {.body = R"({"ok":1})"});
  tab->joinMeshRoom(5);
  EXPECT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 2; }, 10'000));
  EXPECT_EQ(toasts, (QStringList{"房间已满", "加入失败"}));
  // A refused join leaves the last room joined on show.
  EXPECT_TRUE(tab->joinBanner().contains(QStringLiteral("实验室")));

  server.on(QStringLiteral("/api/mesh/join-token"), {.body = R"({"ok":true,"virtual_ip":"10.66.0.9"})"});
  tab->joinMeshRoom(5);
  // The banner still shows the earlier room, so the wait is for the new address and not just for
  // some text.
  EXPECT_TRUE(QTest::qWaitFor([&] { return tab->joinBanner().contains(u"10.66.0.9"); }, 10'000));
  // The reply says nothing about a relay, and that reads as a direct connection only.
  EXPECT_EQ(tab->joinBanner(), QStringLiteral("已分配房间「满员」虚拟 IP：10.66.0.9/16 · 纯 P2P 直连模式"));
}

TEST_F(NetworkTabReplies, ACreateThatIsDeclinedIsToldAndALeftTabShowsNothing) {
  signIn();
  ScriptedHttpServer server;
  server.on(QStringLiteral("/api/mesh/networks"), {.body = R"({"ok":true,"networks":[]})"});
  auto tab = modelAt(server);
  QStringList toasts;
  QObject::connect(tab.get(), &app::NetworkTabViewModel::failed,
                   [&](const QString& text) { toasts.append(text); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return tab->meshState() == QLatin1String("empty"); }, 10'000));

  // Listing and creating use the same path, so the reply is replaced once the first load is done
  // and before the create is sent.
  server.on(QStringLiteral("/api/mesh/networks"), {.status = 400, .body = R"({"error":"房间名称过长"})"});
  tab->createMeshRoom(QStringLiteral(" 工作室 "));
  EXPECT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 1; }, 10'000));
  EXPECT_EQ(toasts, QStringList{"房间名称过长"});
  // Compares the whole body: the trimmed name is the one field sent.
  EXPECT_EQ(Json::parse(server.requests().at(1).body.toStdString()), Json({{"name", "工作室"}}));
  server.on(QStringLiteral("/api/mesh/networks"), {.body = R"({"ok":false})"});
  tab->createMeshRoom(QStringLiteral("工作室"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return toasts.size() == 2; }, 10'000));
  // The reply has status 200 but "ok" is false and no text is given, so the general message is
  // used.
  EXPECT_EQ(toasts.last(), QStringLiteral("创建失败"));

  // Leaving the tab while a request is on its way: nothing is changed or told afterwards.
  server.on(QStringLiteral("/api/mesh/networks"),
            {.body = R"({"ok":false})", .mode = ScriptedHttpServer::Mode::Hold});
  // Two kinds of request are left open, because a late reply to a create could raise a toast and
  // one to a load could change the list.
  tab->createMeshRoom(QStringLiteral("迟到"));
  tab->loadMeshNetworks();
  // Both must have reached the server before the tab goes, otherwise no reply would be under way
  // when the model is destroyed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.heldCount() == 2; }, 10'000));
  tab.reset();
  server.release();
  // The released replies arrive through the event loop, so it has to run for a while before the
  // count of toasts means anything.
  QTest::qWait(300);
  EXPECT_EQ(toasts.size(), 2);
}

// The scheme turns from ws to http and from wss to https, and a final "/ws" gives way to the API
// path. What comes before it is kept, so a service under "/quorvane/ws" is reached under
// "/quorvane/api". A path that ends otherwise is kept whole.
TEST(MeshRoomsApi, FindsTheServiceFromItsSignalingAddress) {
  const std::pair<const char*, const char*> cases[] = {
      {"ws://127.0.0.1:23880/ws", "http://127.0.0.1:23880/api/mesh/networks"},
      {"wss://mesh.example.com/ws", "https://mesh.example.com/api/mesh/networks"},
      {"wss://example.com/quorvane/ws", "https://example.com/quorvane/api/mesh/networks"},
      {"ws://example.com:8080", "http://example.com:8080/api/mesh/networks"},
      {"ws://example.com/ws/", "http://example.com/ws//api/mesh/networks"},
  };
  for (const auto& [signaling, expected] : cases) {
    EXPECT_EQ(app::MeshRoomsApi::apiUrl(QString::fromLatin1(signaling), QStringLiteral("/api/mesh/networks")),
              QUrl(QString::fromLatin1(expected)))
        << signaling;
  }
}

// Ports run from 1 to 65535 and may have blanks around them. A blank name is made from the
// protocol and the remote port, so an empty name with "tcp" and 8080 becomes "tcp:8080", and an
// empty protocol counts as tcp.
TEST(TunnelRuleList, AddsOnlyRulesWithTwoGoodPorts) {
  struct Case {
    const char* name;
    const char* protocol;
    const char* local;
    const char* remote;
    bool added;
    const char* expectedName;
    const char* expectedProtocol;
  };
  const Case cases[] = {
      {"", "tcp", "18080", "8080", true, "tcp:8080", "tcp"},
      {"  ", "udp", " 27015 ", "27015", true, "udp:27015", "udp"},
      {" 办公内网 Web ", "tcp", "1", "65535", true, "办公内网 Web", "tcp"},
      {"", "", "10022", "22", true, "tcp:22", "tcp"},
      {"x", "tcp", "0", "80", false, "", ""},
      {"x", "tcp", "80", "65536", false, "", ""},
      {"x", "tcp", "8o", "80", false, "", ""},
      {"x", "tcp", "", "80", false, "", ""},
      {"x", "tcp", "-22", "80", false, "", ""},
  };
  for (const Case& c : cases) {
    app::TunnelRuleList list;
    EXPECT_EQ(list.add(QString::fromUtf8(c.name), QString::fromLatin1(c.protocol),
                       QString::fromLatin1(c.local), QString::fromLatin1(c.remote)),
              c.added)
        << c.local << " " << c.remote;
    // A new list already holds two default rules, so a good rule makes three and a refused one
    // leaves two.
    ASSERT_EQ(list.rules().size(), c.added ? 3 : 2);
    // After a refusal last() is still a default rule, which the expected values do not describe.
    if (!c.added) continue;
    EXPECT_EQ(list.rules().last().name, QString::fromUtf8(c.expectedName));
    EXPECT_EQ(list.rules().last().protocol, QString::fromLatin1(c.expectedProtocol));
    EXPECT_FALSE(list.rules().last().enabled);
  }
}

TEST_F(NetworkTab, TunnelRulesAreAddedSwitchedAndKeptForTheVisitOnly) {
  // Nobody signs in here: the tunnel rules work without an account.
  showTab();
  EXPECT_EQ(texts("ruleName"), (QStringList{"SSH 远程终端", "NAS Web 控制台"}));
  EXPECT_EQ(texts("ruleRoute"),
            (QStringList{"127.0.0.1:10022  →  Remote:22", "127.0.0.1:15000  →  Remote:5000"}));

  // Bad ports keep the dialog open and add nothing.
  click("addRuleButton");
  click("protocolPicker");
  shoot(QStringLiteral("network-rule-protocols"));
  // The second click on the picker closes its list again, so that the next picture shows the plain
  // dialog.
  click("protocolPicker");
  shoot(QStringLiteral("network-rule-dialog"));
  // The remote port keeps its prefilled value, so the local port alone is what stops the rule from
  // being saved.
  for (const char* bad : {"0", "65536", "abc"}) {
    typeInto("localPortField", QString::fromLatin1(bad));
    click("ruleSave");
    QTest::qWait(300);
    EXPECT_FALSE(visible("ruleSave").isEmpty()) << bad;
  }
  EXPECT_EQ(model()->tunnelRules().size(), 2);
  // The dialog is still the same one, and a good port now goes through. The name was left empty
  // and the remote port was 8080, so the list shows "tcp:8080".
  typeInto("localPortField", QStringLiteral("18080"));
  click("ruleSave");
  QTest::qWait(400);
  EXPECT_TRUE(visible("ruleSave").isEmpty());

  // UDP with no name, through the drop-down and Enter in the target port.
  click("addRuleButton");
  click("protocolPicker");
  click("protocolOption_udp");
  typeInto("remotePortField", QStringLiteral("27015"));
  press(Qt::Key_Return);
  QTest::qWait(400);
  EXPECT_EQ(texts("ruleName"), (QStringList{"SSH 远程终端", "NAS Web 控制台", "tcp:8080", "udp:27015"}));
  EXPECT_EQ(texts("ruleRoute").value(2), QStringLiteral("127.0.0.1:18080  →  Remote:8080"));

  // The switch changes only its own rule; deleting the first keeps the rest in order.
  click(visible("ruleSwitch").value(1));
  QTest::qWait(400);
  // Calls model() anew each time, which is why the same lambda still works after the screen has
  // been closed and shown again.
  auto enabledFlags = [&] {
    QList<bool> flags;
    for (const QVariant& rule : model()->tunnelRules()) flags.append(rule.toMap().value("enabled").toBool());
    return flags;
  };
  EXPECT_EQ(enabledFlags(), (QList<bool>{false, true, false, false}));
  click(visible("ruleDelete").value(0));
  EXPECT_EQ(texts("ruleName"), (QStringList{"NAS Web 控制台", "tcp:8080", "udp:27015"}));
  // The rule that was switched on moved from second to first place and is still on: the flag
  // belongs to the rule, not to its position.
  EXPECT_EQ(enabledFlags(), (QList<bool>{true, false, false}));
  shoot(QStringLiteral("network-rules"));

  // A fresh visit starts again from the two default rules, switched off.
  closeScreen();
  showTab();
  EXPECT_EQ(texts("ruleName"), (QStringList{"SSH 远程终端", "NAS Web 控制台"}));
  EXPECT_EQ(enabledFlags(), (QList<bool>{false, false}));
}

TEST_F(NetworkTab, TheLicenceNoticeOpensAndCloses) {
  showTab();
  click("licenceButton");
  const QString text = item("licenceText")->property("text").toString();
  EXPECT_TRUE(text.startsWith(QStringLiteral("Quorvane 的异地组网")));
  // The notice is one text with line breaks, and six is the number of its lines.
  EXPECT_EQ(text.split(u'\n').size(), 6);
  shoot(QStringLiteral("network-licence"));
  click("licenceClose");
  QTest::qWait(400);
  EXPECT_TRUE(visible("licenceText").isEmpty());
}

// The palette can change tabs while a dialog of this one is open: the dialog must not stay behind
// over another tab, with nothing left to add its rule or room to.
TEST_F(NetworkTab, ItsDialogsGoWithTheTab) {
  signIn();
  for (const auto& [opener, button] :
       {std::pair{"addRuleButton", "ruleSave"}, std::pair{"createRoomButton", "roomCreate"},
        std::pair{"licenceButton", "licenceClose"}}) {
    showTab();
    // The account has no rooms and no dialog here is saved, so each round reaches "empty" again.
    // That also means the load is over before the dialog opens.
    ASSERT_TRUE(waitForState("empty"));
    click(opener);
    ASSERT_FALSE(visible(button).isEmpty()) << opener;
    // Deletes the tab alone and leaves the window and the overlay beside it in place, as a change
    // of tab would. closeScreen() would take the overlay along and hide a dialog that stayed
    // behind.
    delete item("networkTab");
    EXPECT_TRUE(QTest::qWaitFor([&] { return visible(button).isEmpty(); }, 2000)) << opener;
    // Removes the rest of the screen, so that the next round starts with a new tab and a new
    // overlay.
    closeScreen();
  }
}

}  // namespace
}  // namespace quorvane::test
