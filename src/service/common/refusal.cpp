/*
 * Sorts a caught exception by its dynamic type: a refusal keeps its status and text, others become
 * one general error.
 */
#include "service/common/refusal.h"

#include <iostream>

#include "base/log.h"

namespace quorvane::service {

Refusal Refusal::from(const std::exception& failure) {
  if (const auto* refusal = dynamic_cast<const Refusal*>(&failure)) return *refusal;
  std::cerr << formatLogLine("Service", failure.what()) << '\n';
  return {Status::InternalError, "服务内部错误，请稍后再试"};
}

}  // namespace quorvane::service
