#include "service/api/announcements.h"

#include <fstream>
#include <iostream>

#include "base/log.h"
#include "base/text.h"
#include "service/common/json.h"

namespace quorvane::service {
namespace {

Json readOr(const std::filesystem::path& path, Json empty) {
  const std::ifstream file(path);
  if (!file) return empty;
  std::optional<Json> document = parseJson(concat(file.rdbuf()));
  if (document && document->type() == empty.type()) return std::move(*document);
  std::cerr << formatLogLine("Service", concat("Ignoring ", path, ": not a JSON ", empty.type_name()))
            << '\n';
  return empty;
}

}  // namespace

Json Announcements::versionPolicy() const {
  return readOr(folder_ / "app_version.json", Json::object());
}

Json Announcements::notices() const {
  return readOr(folder_ / "popups.json", Json::array());
}

Json Announcements::transportPolicy() const {
  return readOr(folder_ / "capabilities.json", Json::object());
}

}  // namespace quorvane::service
