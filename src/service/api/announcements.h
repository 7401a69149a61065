#pragma once

#include <nlohmann/json_fwd.hpp>

#include <filesystem>

namespace quorvane::service {

/// What the operator publishes through optional files in the data folder. They are read on each request,
/// so an edit needs no restart. A file that is not of its shape is logged and counts as empty.
class Announcements {
 public:
  explicit Announcements(std::filesystem::path folder) : folder_(std::move(folder)) {}

  /// app_version.json: an object.
  [[nodiscard]] nlohmann::json versionPolicy() const;
  /// popups.json: a list of notices.
  [[nodiscard]] nlohmann::json notices() const;
  /// capabilities.json: an object.
  [[nodiscard]] nlohmann::json transportPolicy() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace quorvane::service
