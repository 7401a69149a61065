/*
 * Resolves a host name on a detached thread, so that a caller can stop waiting at a deadline or on
 * a stop request while the blocking resolver runs on. Both sides share one Result: the thread
 * fills it and notifies, and `wait` reads it under the same mutex. A numeric address is stored at
 * once and needs no thread.
 */
#include "platform/name_lookup.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quorvane::platform {

struct NameLookup::Result {
  std::mutex mutex;
  std::condition_variable_any arrived;
  // Unset until the lookup ends; an empty vector means that it ended without finding an address.
  std::optional<std::vector<SocketAddress>> addresses;
};

NameLookup::NameLookup(std::string host, uint16_t port) : result_(std::make_shared<Result>()) {
  if (const auto numeric = SocketAddress::parse(host, port)) {
    result_->addresses = {*numeric};
    return;
  }
  // The lambda holds its own share of the result and no `this`, so the lookup may outlive the
  // NameLookup.
  std::thread([result = result_, host = std::move(host), port] {
    auto addresses = SocketAddress::resolveAll(host, port);
    const std::lock_guard lock(result->mutex);
    result->addresses = std::move(addresses);
    result->arrived.notify_all();
  }).detach();
}

std::vector<SocketAddress> NameLookup::wait(Instant deadline, const std::stop_token& stop) const {
  std::unique_lock lock(result_->mutex);
  result_->arrived.wait_until(lock, stop, deadline, [&] { return result_->addresses.has_value(); });
  return result_->addresses.value_or(std::vector<SocketAddress>());
}

}  // namespace quorvane::platform
