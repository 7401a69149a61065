/*
 * Checks how counts are read from JSON: numbers are cut to whole ones, negatives and null give the
 * default, and a string or an array gives no value.
 */
#include "app/services/json_values.h"

#include <gtest/gtest.h>

#include <limits>

#include "app/services/remote_file_entry.h"

namespace quorvane::app {
namespace {

TEST(JsonCount, ANegativeCountOrSizeIsTheFieldsDefault) {
  struct Case {
    const char* value;
    std::optional<qint64> count;
  };
  // Cutting comes before the sign check: -0.5 becomes 0 and stands, while -1 gives the default 5.
  // 1e300 exceeds qint64 and gives its maximum.
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"12.9", 12},
      {"-1", 5},
      {"-0.5", 0},
      {"-1e300", 5},
      {"1e300", std::numeric_limits<qint64>::max()},
      {"null", 5},
      {"\"-1\"", std::nullopt},
      {"[1]", std::nullopt},
  };
  for (const Case& c : cases) {
    const Json object = Json::parse(std::string(R"({"n":)") + c.value + "}");
    EXPECT_EQ(jsonCount(object, "n", 5), c.count) << c.value;
  }
  EXPECT_EQ(jsonCount(Json::object(), "n", 5), 5) << "absent";
}

TEST(JsonCount, AListedFileOfNegativeSizeHasNone) {
  const auto entries = readRemoteEntries(Json::parse(R"({"entries":[{"name":"a","size":-1,"mtime":-7}]})"));
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->at(0).size, 0);
  EXPECT_EQ(entries->at(0).mtime, -7) << "a time is the peer's own, before 1970 too";
}

}  // namespace
}  // namespace quorvane::app
