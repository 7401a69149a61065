#pragma once

#include "service/options.h"

namespace quorvane::service {

/// Opens every port, prints one line, and serves until SIGTERM or SIGINT. Throws when it cannot start.
void runServer(const Options& options);

}  // namespace quorvane::service
