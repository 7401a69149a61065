#include "app/session/session_services.h"

namespace quorvane::app {
namespace {

SessionServices& installed() {
  static SessionServices services;
  return services;
}

}  // namespace

void SessionServices::install(const SessionServices& services) {
  installed() = services;
}

const SessionServices& SessionServices::current() {
  return installed();
}

}  // namespace quorvane::app
