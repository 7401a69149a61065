#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quorvane::service {

struct Options {
  std::string listenAddress = "127.0.0.1";
  uint16_t port = 23880;
  std::filesystem::path dataFolder;  ///< Empty for the default.
  std::string certificateFile;
  std::string keyFile;
  /// How long a client has to send a whole request, or to take a response; how long a signalling socket
  /// may be silent before it is pinged.
  std::chrono::seconds patience{30};
  bool help = false;

  /// Throws std::invalid_argument, with a text for the user.
  [[nodiscard]] static Options parse(std::span<const std::string_view> arguments);
  [[nodiscard]] static std::string_view usage();

  [[nodiscard]] bool usesTls() const { return !certificateFile.empty(); }
};

}  // namespace quorvane::service
