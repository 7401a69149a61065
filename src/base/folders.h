#pragma once

#include <filesystem>

namespace quorvane {

/// The user's folder for our state, logs and caches: "Quorvane" under XDG_DATA_HOME. It is created,
/// for its owner only, when it is missing.
[[nodiscard]] std::filesystem::path appSupportFolder();

/// The folder that holds the running program.
[[nodiscard]] std::filesystem::path programFolder();

}  // namespace quorvane
