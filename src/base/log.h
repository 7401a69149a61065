#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane {

/// Where a component sends its log messages. It may be called from any thread.
using LogSink = std::function<void(std::string_view tag, std::string_view message)>;

/// "[14:03:27] [Tag] message" in local time, without a line end. Line breaks in the message become
/// blanks, so text from a peer cannot forge a line.
[[nodiscard]] std::string formatLogLine(
    std::string_view tag, std::string_view message,
    std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

/// A session token as logs show it: enough to tell two sessions apart, too little to join one.
[[nodiscard]] std::string maskedToken(uint32_t token);

}  // namespace quorvane
