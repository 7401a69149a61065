/*
 * Builds the text that logs show: a line with time and tag before its message, and a shortened
 * form of a session token.
 */
#include "base/log.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <iomanip>

#include "base/text.h"

namespace quorvane {

std::string formatLogLine(std::string_view tag, std::string_view message,
                          std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  std::string line = concat("[", std::put_time(&local, "%H:%M:%S"), "] [", tag, "] ", message);
  // The whole line is searched, so a break in the tag becomes a blank too.
  std::ranges::replace_if(
      line, [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return line;
}

std::string maskedToken(uint32_t token) {
  // The zero fill keeps two digits: 1234507 gives "****07".
  return concat("****", std::setfill('0'), std::setw(2), token % 100);
}

}  // namespace quorvane
