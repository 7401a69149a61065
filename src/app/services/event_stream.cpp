#include "app/services/event_stream.h"

#include <vector>

#include "app/bridge/event_channel.h"

namespace quorvane::app {

Subscription::Subscription(Subscription&& other) noexcept
    : hub_(std::move(other.hub_)), id_(std::exchange(other.id_, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    cancel();
    hub_ = std::move(other.hub_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Subscription::cancel() {
  if (auto hub = hub_.lock(); hub && id_ != 0) hub->remove(id_);
  hub_.reset();
  id_ = 0;
}

bool Subscription::isActive() const {
  const auto hub = hub_.lock();
  return hub && id_ != 0 && hub->has(id_);
}

EventHub::~EventHub() {
  if (!listeners_.empty()) channel_.cancel();
}

Subscription EventHub::add(Listener listener) {
  const uint64_t id = nextId_++;
  const bool first = listeners_.empty();
  listeners_.emplace(id, std::make_shared<Listener>(std::move(listener)));
  if (first) {
    channel_.listen([weak = weak_from_this()](const QVariantMap& payload) {
      if (auto hub = weak.lock()) hub->deliver(payload);
    });
  }
  return {weak_from_this(), id};
}

void EventHub::remove(uint64_t id) {
  if (listeners_.erase(id) == 0) return;
  if (listeners_.empty()) channel_.cancel();
}

void EventHub::deliver(const QVariantMap& payload) {
  // A listener may subscribe or cancel others while it runs: work on a snapshot, and skip the
  // ones that left meanwhile.
  std::vector<std::pair<uint64_t, std::shared_ptr<Listener>>> snapshot(listeners_.begin(), listeners_.end());
  for (const auto& [id, listener] : snapshot) {
    if (listeners_.contains(id)) (*listener)(payload);
  }
}

}  // namespace quorvane::app
