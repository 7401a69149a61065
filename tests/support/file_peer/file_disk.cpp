#include <fstream>
#include <system_error>

#include "base/text.h"
#include "support/file_peer/file_peer.h"

namespace quorvane::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr int64_t kLargestChunk = 1 << 20;

struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// The names of a remote path; ".." anywhere is refused, so nothing leaves the folder.
std::vector<std::string> namesOf(std::string_view path) {
  std::string text(path);
  std::ranges::replace(text, '\\', '/');
  std::vector<std::string> names;
  for (const std::string_view name : split(text, '/')) {
    if (name.empty() || name == ".") continue;
    if (name == "..") throw Refused("路径越界");
    names.emplace_back(name);
  }
  return names;
}

std::string remoteForm(const std::vector<std::string>& names) {
  std::string path;
  for (const std::string& name : names) path += "/" + name;
  return path.empty() ? "/" : path;
}

fs::path localFor(const fs::path& folder, const std::vector<std::string>& names) {
  fs::path local = folder;
  for (const std::string& name : names) local /= name;
  return local;
}

json entryFor(const fs::directory_entry& item, const std::string& remote) {
  const bool isDir = item.is_directory();
  const auto mtime = fs::last_write_time(item.path()).time_since_epoch();
  return {{"name", item.path().filename().string()},
          {"path", remote},
          {"is_dir", isDir},
          {"size", isDir ? 0 : static_cast<int64_t>(item.file_size())},
          {"mtime", std::chrono::duration_cast<std::chrono::seconds>(mtime).count()}};
}

json list(const fs::path& folder, const std::vector<std::string>& names) {
  const fs::path local = localFor(folder, names);
  if (!fs::is_directory(local)) throw Refused("目录不存在");
  json entries = json::array();
  for (const auto& item : fs::directory_iterator(local)) {
    std::vector<std::string> child = names;
    child.push_back(item.path().filename().string());
    entries.push_back(entryFor(item, remoteForm(child)));
  }
  return {{"entries", entries}, {"path", remoteForm(names)}};
}

/// "a.txt" taken: "a (1).txt", as a desktop names a second copy.
std::vector<std::string> freeName(const fs::path& folder, std::vector<std::string> names) {
  const std::string wanted = names.back();
  const size_t dot = wanted.rfind('.');
  const bool hasExtension = dot != std::string::npos && dot > 0;
  for (int n = 1; fs::exists(localFor(folder, names)); ++n) {
    names.back() = hasExtension ? concat(wanted.substr(0, dot), " (", n, ")", wanted.substr(dot))
                                : concat(wanted, " (", n, ")");
  }
  return names;
}

json readChunk(const fs::path& folder, const std::vector<std::string>& names, const json& request) {
  const fs::path local = localFor(folder, names);
  if (!fs::is_regular_file(local)) throw Refused("文件不存在");
  const auto total = static_cast<int64_t>(fs::file_size(local));
  const int64_t offset = request.value("offset", int64_t{0});
  const int64_t length = std::clamp(request.value("length", kLargestChunk), int64_t{0}, kLargestChunk);
  std::string data(static_cast<size_t>(std::clamp(total - offset, int64_t{0}, length)), '\0');
  std::ifstream file(local, std::ios::binary);
  file.seekg(offset);
  file.read(data.data(), static_cast<std::streamsize>(data.size()));
  return {{"data_b64", toBase64(asBytes(data))},
          {"total_size", total},
          {"eof", offset + static_cast<int64_t>(data.size()) >= total}};
}

json writeChunk(const fs::path& folder, std::vector<std::string> names, const json& request) {
  if (names.empty()) throw Refused("路径无效");
  if (request.value("conflict", "") == "rename") names = freeName(folder, names);
  const fs::path local = localFor(folder, names);
  if (!fs::is_directory(local.parent_path())) throw Refused("目录不存在");
  const int64_t offset = request.value("offset", int64_t{0});
  if (offset > 0 && (!fs::exists(local) || static_cast<int64_t>(fs::file_size(local)) != offset)) {
    throw Refused("写入位置不连续");
  }
  const std::string text = request.value("data_b64", "");
  const auto data = text.empty() ? std::optional<Bytes>(Bytes{}) : fromBase64(text);
  if (!data) throw Refused("数据无效");
  std::ofstream file(local, std::ios::binary | (offset > 0 ? std::ios::app : std::ios::trunc));
  file << asText(*data);
  if (!file.flush()) throw Refused("写入失败");
  return {{"path", remoteForm(names)}};
}

json handle(const fs::path& folder, const json& request) {
  const std::string op = request.value("op", "");
  const std::vector<std::string> names = namesOf(request.value("path", ""));
  if (op == "roots") {
    return {{"entries", json::array({{{"name", "磁盘"}, {"path", "/"}, {"is_dir", true}}})}};
  }
  if (op == "list") return list(folder, names);
  if (op == "mkdir") {
    if (names.empty() || !fs::create_directory(localFor(folder, names))) throw Refused("无法创建文件夹");
    return json::object();
  }
  if (op == "stat") {
    const fs::path local = localFor(folder, names);
    if (!fs::exists(local)) throw Refused("文件不存在");
    return {{"is_dir", fs::is_directory(local)},
            {"size", fs::is_directory(local) ? 0 : fs::file_size(local)}};
  }
  if (op == "read_chunk") return readChunk(folder, names, request);
  if (op == "write_chunk") return writeChunk(folder, names, request);
  throw Refused("未知操作");
}

}  // namespace

json answerFileRequest(const fs::path& folder, const json& request) {
  json reply;
  try {
    reply = handle(folder, request);
    reply["ok"] = true;
  } catch (const std::exception& failure) {
    reply = {{"ok", false}, {"error", failure.what()}};
  }
  reply["type"] = "file_resp";
  reply["req_id"] = request.value("req_id", "");
  return reply;
}

}  // namespace quorvane::test
