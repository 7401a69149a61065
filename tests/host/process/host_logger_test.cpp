#include "host/process/host_logger.h"

#include <gmock/gmock.h>

#include "support/temp_folder.h"

namespace quorvane::host {
namespace {

TEST(HostLogger, AppendsToItsFileUntilAStartFindsItOverTwoMebibytes) {
  const test::TempFolder folder;
  const auto file = folder.path() / "host.log";
  const std::string earlier(2'097'152, 'x');
  test::writeFile(file, earlier);

  std::ostringstream first;
  HostLogger(file, first).log("Tag", "one");
  EXPECT_THAT(first.str(), testing::EndsWith("] [Tag] one\n"));
  EXPECT_TRUE(test::readFile(file) == earlier + first.str());

  std::ostringstream second;
  HostLogger(file, second).log("Tag", "two");
  EXPECT_TRUE(test::readFile(file) == second.str());
}

TEST(HostLogger, StillPrintsWhenTheFileCannotBeWritten) {
  const test::TempFolder folder;
  std::ostringstream console;
  HostLogger(folder.path() / "missing/host.log", console).log("Tag", "text");
  EXPECT_THAT(console.str(), testing::EndsWith("] [Tag] text\n"));
}

}  // namespace
}  // namespace quorvane::host
