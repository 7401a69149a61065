#pragma once

#include <cstdint>

namespace quorvane::service {

using AccountId = int64_t;

}  // namespace quorvane::service
