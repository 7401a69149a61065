#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace quorvane::app {
namespace {

std::string saverProgram() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quorvane-state-saver").string();
}

TEST(StateFile, IsWholeAfterTheSaverIsKilledMidWay) {
  test::TempFolder folder;
  const auto statePath = folder.path() / "quorvane_state.json";
  constexpr int kKills = 20;
  for (int kill = 0; kill < kKills; ++kill) {
    test::ChildProcess saver({.arguments = {saverProgram(), folder.path().string()}});
    // Each run starts from the file the killed one left, and saves a different number of times.
    ASSERT_TRUE(saver.waitForOutput("saved " + std::to_string(2 + kill % 4) + "\n")) << saver.output();
    saver.signal(SIGKILL);
    EXPECT_EQ(saver.wait(), 128 + SIGKILL);

    const auto state = nlohmann::ordered_json::parse(test::readFile(statePath), nullptr, false);
    ASSERT_TRUE(state.is_object()) << "after kill " << kill;
    EXPECT_EQ(state.size(), 28u);
    EXPECT_TRUE(state["vddPlugCmd"].get<std::string>().starts_with(std::string(256 * 1024, 'x')));
    EXPECT_EQ(state["acceptedTermsVersion"], 2);
    EXPECT_FALSE(state["devices"].empty());
  }
}

}  // namespace
}  // namespace quorvane::app
