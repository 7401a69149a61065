/*
 * Checks that a logger writes the same text to its file and to the console, starts the file afresh
 * once it is too large, and thins out floods of equal or similar lines. The flood tests give it a
 * clock that they move by hand, so the timing does not depend on the machine. They strip the start
 * of each console line up to the tag before comparing.
 */
#include "host/process/host_logger.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "support/temp_folder.h"

namespace quorvane::host {
namespace {

TEST(HostLogger, AppendsToItsFileUntilAStartFindsItOverTwoMebibytes) {
  const test::TempFolder folder;
  const auto file = folder.path() / "host.log";
  // Exactly 2 x 1024 x 1024 bytes, which is not yet over the limit, so the first logger still
  // appends. Its own line takes the file over, and the second logger begins anew.
  const std::string earlier(2'097'152, 'x');
  test::writeFile(file, earlier);

  std::ostringstream first;
  HostLogger(file, first).log("Tag", "one");
  EXPECT_THAT(first.str(), testing::EndsWith("] [Tag] one\n"));
  // Compared inside EXPECT_TRUE so that a mismatch does not print two mebibytes.
  EXPECT_TRUE(test::readFile(file) == earlier + first.str());

  std::ostringstream second;
  HostLogger(file, second).log("Tag", "two");
  EXPECT_TRUE(test::readFile(file) == second.str());
}

TEST(HostLogger, StillPrintsWhenTheFileCannotBeWritten) {
  const test::TempFolder folder;
  std::ostringstream console;
  // The folder "missing" does not exist, so the file cannot be opened, yet the console still gets
  // the line.
  HostLogger(folder.path() / "missing/host.log", console).log("Tag", "text");
  EXPECT_THAT(console.str(), testing::EndsWith("] [Tag] text\n"));
}

TEST(HostLogger, WritesAFloodOfOneLineAFewTimesASecondAndCountsTheRest) {
  const test::TempFolder folder;
  std::ostringstream console;
  Instant now{10s};
  HostLogger logger(folder.path() / "host.log", console, [&] { return now; });
  // 3000 steps of 333 us make 999 ms, so the whole flood falls within one second. The Audio line
  // is logged on every third step, 1000 times, and is limited separately.
  for (int i = 0; i < 3000; ++i) {
    logger.log("Security/ViewOnly", "Blocked ControlCommand=5 in view_only session");
    if (i % 3 == 0) logger.log("Audio", "Host system audio muted by controller");
    now += 333us;
  }
  // Lets the flood's second run out, so that the counts are written by the time the next line has
  // been logged.
  now += 1s;
  logger.log("Session", "Graceful Disconnect received");

  std::vector<std::string> lines;
  std::istringstream text(console.str());
  // Cuts at the first "] [" and keeps the second bracket, so the line begins with its tag.
  for (std::string line; std::getline(text, line);) lines.push_back(line.substr(line.find("] [") + 2));
  EXPECT_THAT(
      lines, testing::Contains("[Security/ViewOnly] Blocked ControlCommand=5 in view_only session").Times(5));
  // 3000 lines less the 5 that were written.
  EXPECT_THAT(lines, testing::Contains("[Security/ViewOnly] Blocked ControlCommand=5 in view_only session "
                                       "(repeated 2995 more times)"));
  EXPECT_THAT(lines, testing::Contains("[Audio] Host system audio muted by controller").Times(5));
  EXPECT_EQ(lines.back(), "[Session] Graceful Disconnect received");
  // Five lines of each flood, one count for each and the closing line: 5 + 5 + 2 + 1 = 13.
  EXPECT_LE(lines.size(), 13U);
  EXPECT_TRUE(test::readFile(folder.path() / "host.log") == console.str());
}

TEST(HostLogger, CountsAFloodWhoseLinesDifferOnlyInTheirFigures) {
  const test::TempFolder folder;
  std::ostringstream console;
  Instant now{10s};
  HostLogger logger(folder.path() / "host.log", console, [&] { return now; });
  for (int stream = 0; stream < 3000; ++stream) {
    logger.log("Security/ViewOnly",
               concat("Blocked DataStream(stream=", stream, ", kind=1) in view_only session"));
    now += 333us;
  }
  // An "x" in place of the digits makes this a different line, so it is written at once, ahead of
  // the flood's count.
  logger.log("Security/ViewOnly", "Blocked DataStream(stream=x, kind=1) in view_only session");
  now += 1s;
  logger.log("Session", "Graceful Disconnect received");

  std::vector<std::string> lines;
  std::istringstream text(console.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line.substr(line.find("] [") + 2));
  // The count repeats the first line of the flood, stream=0, and says "more like it" because the
  // lines were not identical.
  EXPECT_THAT(lines, testing::ElementsAre(
                         "[Security/ViewOnly] Blocked DataStream(stream=0, kind=1) in view_only session",
                         "[Security/ViewOnly] Blocked DataStream(stream=1, kind=1) in view_only session",
                         "[Security/ViewOnly] Blocked DataStream(stream=2, kind=1) in view_only session",
                         "[Security/ViewOnly] Blocked DataStream(stream=3, kind=1) in view_only session",
                         "[Security/ViewOnly] Blocked DataStream(stream=4, kind=1) in view_only session",
                         "[Security/ViewOnly] Blocked DataStream(stream=x, kind=1) in view_only session",
                         "[Security/ViewOnly] Blocked DataStream(stream=0, kind=1) in view_only session "
                         "(and 2995 more like it)",
                         "[Session] Graceful Disconnect received"));
}

}  // namespace
}  // namespace quorvane::host
