// Sealing against a real Secret Service, each step in a process of its own.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/child_process.h"

namespace quorvane::test {
namespace {

// One session bus with its own keyring, unlocked with a password, in a folder of the test's own.
// Each step prints NAME=value.
constexpr const char* kScript = R"script(
set -u
probe=$1
export XDG_DATA_HOME=$2/data XDG_RUNTIME_DIR=$2/run
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
unlock() { printf pw | gnome-keyring-daemon --replace --unlock --components=secrets >/dev/null 2>&1; sleep 0.5; }
key() { secret-tool lookup service com.quorvane.credentials account hmnmj_udcbo_bodqdm_jln_o2 | base64 -w0; }
unlock
sealed=$("$probe" seal '账户令牌 token')
echo "SEALED=$sealed"
echo "KEY=$(key)"
echo "OPENED=$("$probe" open "$sealed")"
secret-tool lock --collection=login >/dev/null 2>&1
echo "LOCKED_SEAL=$("$probe" seal other)"
echo "LOCKED_OPEN=$("$probe" open "$sealed")"
unlock
echo "KEY_AFTER=$(key)"
echo "REOPENED=$("$probe" open "$sealed")"
)script";

std::map<std::string, std::string> valuesIn(const std::string& output) {
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos && line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") == equals) {
      values[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return values;
}

TEST(SecretService, SealsInOneProcessAndOpensInAnotherWithoutEverReplacingAKeyItCannotRead) {
  TempFolder folder;
  ChildProcess session({.arguments = {"dbus-run-session", "--", "bash", "-c", kScript, "script",
                                      builtProgram("quorvane-seal-probe"), folder.path().string()}});
  ASSERT_EQ(session.wait(), 0) << session.output();
  auto values = valuesIn(session.output());
  SCOPED_TRACE(session.output());

  EXPECT_FALSE(values["SEALED"].empty());
  EXPECT_EQ(values["KEY"].size(), 44u);  // 32 bytes in base64.
  EXPECT_EQ(values["OPENED"], "账户令牌 token");
  EXPECT_EQ(values["LOCKED_SEAL"], "");
  EXPECT_EQ(values["LOCKED_OPEN"], "");
  EXPECT_EQ(values["KEY_AFTER"], values["KEY"]);
  EXPECT_EQ(values["REOPENED"], "账户令牌 token");
}

}  // namespace
}  // namespace quorvane::test
