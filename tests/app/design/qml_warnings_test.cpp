// The Qt test frame fails the case during which QML warns: here a scene that warns is made while
// the failures are caught, so that a warning that slips through shows as a missing failure.
#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

namespace quorvane::app::design {
namespace {

using testing::HasSubstr;

/// The failures that making this document reports, each as its message.
std::vector<std::string> failuresWhileMaking(const QByteArray& qml) {
  testing::TestPartResultArray caught;
  {
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/qt/qml/Quorvane/Test/Warns.qml")));
    const std::unique_ptr<QObject> made(component.create());
  }
  std::vector<std::string> messages;
  for (int i = 0; i < caught.size(); ++i) messages.emplace_back(caught.GetTestPartResult(i).message());
  return messages;
}

TEST(QmlWarnings, FailTheCaseWithOrWithoutALine) {
  const struct {
    const char* name;
    QByteArray qml;
    const char* warning;
  } cases[] = {
      {"a binding that fails on its line", "import QtQuick\nItem {\n    width: missing.width\n}\n",
       "Warns.qml:3"},
      // A bound component refuses a context of the loader's own, and the engine names only the
      // document: the capsule's rows once vanished this way without failing a test.
      {"a bound component made by a loader",
       "pragma ComponentBehavior: Bound\nimport QtQuick\n"
       "Item {\n    Component { id: row; Item {} }\n    Loader { sourceComponent: row }\n}\n",
       "Cannot instantiate bound component outside its creation context"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> failures = failuresWhileMaking(c.qml);
    ASSERT_EQ(failures.size(), 1U) << c.name;
    EXPECT_THAT(failures.front(), HasSubstr("QML warning")) << c.name;
    EXPECT_THAT(failures.front(), HasSubstr(c.warning)) << c.name;
  }
}

TEST(QmlWarnings, OtherWarningsPass) {
  testing::TestPartResultArray caught;
  {
    const testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
    qWarning("QSocketNotifier: Invalid socket specified");
  }
  EXPECT_EQ(caught.size(), 0);
}

}  // namespace
}  // namespace quorvane::app::design
