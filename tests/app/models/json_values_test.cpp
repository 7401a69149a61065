#include "app/models/json_values.h"

#include <gtest/gtest.h>

#include <QtGlobal>

namespace quorvane::app {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

struct NumberCase {
  const char* value;  ///< As the file or the reply spells it.
  std::optional<int> asInt;
  std::optional<qint64> asInt64;
};

TEST(JsonValues, ANumberIsTruncatedAndHeldWithinItsType) {
  const NumberCase cases[] = {
      {"7", 7, 7},
      {"-7.9", -7, -7},
      {"-0.5", 0, 0},
      {"2147483647.9", kIntMax, 2147483647},
      {"2147483648", kIntMax, 2147483648},
      {"-2147483648.5", kIntMin, -2147483648},
      {"-2147483649", kIntMin, -2147483649},
      {"1e300", kIntMax, kMax},
      {"-1e300", kIntMin, kMin},
      // Integers that JSON holds as signed, unsigned, or real once they leave 64 bits.
      {"9223372036854775807", kIntMax, kMax},
      {"9223372036854775808", kIntMax, kMax},
      {"18446744073709551615", kIntMax, kMax},
      {"18446744073709551616", kIntMax, kMax},
      {"-9223372036854775808", kIntMin, kMin},
      {"-9223372036854775809", kIntMin, kMin},
      // The largest real below 2^63 still fits; 2^63 itself is one beyond.
      {"9223372036854774784.0", kIntMax, 9223372036854774784},
      {"9223372036854775807.0", kIntMax, kMax},
      {"-9223372036854775808.0", kIntMin, kMin},
      {"\"12\"", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"null", 42, 42},
  };
  for (const NumberCase& c : cases) {
    const auto object = nlohmann::ordered_json::parse(std::string(R"({"n":)") + c.value + "}");
    EXPECT_EQ(json_values::integer<int>(object, "n", 42), c.asInt) << c.value;
    EXPECT_EQ(json_values::integer<qint64>(object, "n", 42), c.asInt64) << c.value;
  }
  EXPECT_EQ(json_values::integer<qint64>(nlohmann::json::object(), "n", 42), 42) << "absent";
}

}  // namespace
}  // namespace quorvane::app
