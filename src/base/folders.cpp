#include "base/folders.h"

#include "base/settings.h"

namespace quorvane {

namespace fs = std::filesystem;

fs::path appSupportFolder() {
  fs::path dataHome = environmentOr("XDG_DATA_HOME", "");
  if (!dataHome.is_absolute()) dataHome = fs::path(environmentOr("HOME", "/")) / ".local/share";

  // A folder that cannot be made shows up where a file in it is opened, which is where it matters.
  std::error_code ignored;
  fs::path folder = dataHome / "Quorvane";
  if (fs::create_directories(folder, ignored)) fs::permissions(folder, fs::perms::owner_all, ignored);
  return folder;
}

fs::path programFolder() {
  std::error_code ignored;
  return fs::read_symlink("/proc/self/exe", ignored).parent_path();
}

}  // namespace quorvane
