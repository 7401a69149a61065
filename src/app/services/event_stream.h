#pragma once

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace quorvane::app {

class EventChannel;
class EventHub;

/// One listener's place on a stream. Listening ends with `cancel` or with the object. Move-only.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<EventHub> hub, uint64_t id) : hub_(std::move(hub)), id_(id) {}
  Subscription(Subscription&& other) noexcept;
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel();
  [[nodiscard]] bool isActive() const;

 private:
  std::weak_ptr<EventHub> hub_;
  uint64_t id_ = 0;
};

/// The one subscription of the process to the engine's event channel, shared by every stream:
/// the channel listens while at least one listener does. Main thread.
class EventHub : public std::enable_shared_from_this<EventHub> {
 public:
  using Listener = std::function<void(const QVariantMap&)>;

  explicit EventHub(EventChannel& channel) : channel_(channel) {}
  ~EventHub();
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  [[nodiscard]] Subscription add(Listener listener);
  void remove(uint64_t id);
  [[nodiscard]] bool has(uint64_t id) const { return listeners_.contains(id); }
  [[nodiscard]] size_t listenerCount() const { return listeners_.size(); }

 private:
  void deliver(const QVariantMap& payload);

  EventChannel& channel_;
  std::map<uint64_t, std::shared_ptr<Listener>> listeners_;
  uint64_t nextId_ = 1;
};

/// A filtered, typed view of the engine's events. Each `listen` sees only what arrives while it
/// listens. Main thread.
template <typename T>
class EventStream {
 public:
  using Listener = std::function<void(const T&)>;
  /// Told of an event that could not be turned into a `T`; the stream goes on.
  using ErrorListener = std::function<void(const QString& problem)>;
  /// Nothing for an event that is not for this stream, the value, or the problem.
  using Convert = std::function<std::optional<std::variant<T, QString>>(const QVariantMap&)>;

  EventStream(std::shared_ptr<EventHub> hub, Convert convert)
      : hub_(std::move(hub)), convert_(std::move(convert)) {}

  [[nodiscard]] Subscription listen(Listener onEvent, ErrorListener onError = {}) const {
    if (!hub_) return {};
    return hub_->add([convert = convert_, onEvent = std::move(onEvent),
                      onError = std::move(onError)](const QVariantMap& payload) {
      auto converted = convert(payload);
      if (!converted) return;
      if (const T* value = std::get_if<T>(&*converted)) {
        if (onEvent) onEvent(*value);
      } else if (onError) {
        onError(std::get<QString>(*converted));
      }
    });
  }

 private:
  std::shared_ptr<EventHub> hub_;
  Convert convert_;
};

}  // namespace quorvane::app
