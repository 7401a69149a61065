#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {
ShellServices& slot() {
  static ShellServices services;
  return services;
}
}  // namespace

void ShellServices::install(const ShellServices& services) {
  slot() = services;
}

const ShellServices& ShellServices::current() {
  return slot();
}

}  // namespace quorvane::app
