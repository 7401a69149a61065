#pragma once

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "support/eventually.h"
#include "support/temp_folder.h"
#include "transport/p2p_stream_client.h"

namespace quorvane::transport {

/// A list that one thread adds to while the test reads it.
template <typename T>
class Recording {
 public:
  void add(T item) {
    const std::scoped_lock lock(mutex_);
    items_.push_back(std::move(item));
  }
  [[nodiscard]] std::vector<T> all() const {
    const std::scoped_lock lock(mutex_);
    return items_;
  }
  /// Waits until the list matches.
  [[nodiscard]] testing::AssertionResult becomes(
      const testing::Matcher<const std::vector<T>&>& matcher) const {
    if (test::eventually([&] { return matcher.Matches(all()); })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(all());
  }

 private:
  mutable std::mutex mutex_;
  std::vector<T> items_;
};

/// Matches a statistics map.
MATCHER_P2(HasEntry, key, value, "") {
  return arg.contains(key) && arg[key] == value;
}

/// A real client on a main thread of its own, with a record of all that it puts out.
class RunningClient {
 public:
  /// Called on the decode queue with each access unit.
  using FrameHandler = std::function<void(uint8_t codec, ByteView annexB)>;

  explicit RunningClient(FrameHandler onFrame = [](uint8_t, ByteView) {}) {
    setenv("XDG_DATA_HOME", dataFolder_.path().c_str(), 1);
    client_.emplace(
        P2pStreamClient::Environment{.postToMain = [this](auto task) { main_.post(std::move(task)); },
                                     .decoder = std::make_unique<Decoder>(std::move(onFrame), outputs),
                                     .audioPlayer = std::make_unique<Speaker>(outputs),
                                     .clipboard = std::make_unique<Clipboard>(outputs),
                                     .watchForWake = [this](auto onWake) { return wake = onWake, nullptr; },
                                     .publicStunHosts = {}},
        P2pStreamClient::Callbacks{
            .onStats = [this](const nlohmann::json& map) { stats.add(map); },
            .onLog = [this](auto, std::string_view line) { log.add(std::string(line)); },
            .onGamepadRumble =
                [this](const auto& rumble) { outputs.add("rumble " + std::to_string(rumble.largeMotor)); },
            .onCursorUpdate =
                [this](const auto& cursor) { outputs.add("cursor " + std::to_string(cursor.xNorm)); }});
  }
  ~RunningClient() {
    main_.run([this] { client_.reset(); });
  }

  void onMain(const std::function<void(P2pStreamClient&)>& use) {
    main_.run([&] { use(*client_); });
  }
  void connect(const PairedTarget& target, const wire::StreamConfigData& config = {}) {
    onMain([&](auto& client) { client.connectP2p(target, config); });
  }
  /// For the calls that any thread may make.
  P2pStreamClient* operator->() { return &*client_; }

  [[nodiscard]] testing::AssertionResult reports(const char* key, const nlohmann::json& value) const {
    return stats.becomes(testing::Contains(HasEntry(key, value)));
  }

  Recording<nlohmann::json> stats;
  Recording<std::string> log;
  /// Sound, clipboard, cursor and rumble, and what the speaker and the decoder hear of sleep.
  Recording<std::string> outputs;
  std::function<void()> wake;  ///< Plays the machine waking from sleep.

 private:
  struct Decoder final : VideoDecoder {
    Decoder(FrameHandler handler, Recording<std::string>& to) : onFrame(std::move(handler)), outputs(to) {}
    bool decode(uint8_t codec, ByteView annexB, uint64_t, bool, const DecodeFrameContext& context,
                Completion completion) override {
      onFrame(codec, annexB);
      completion({.succeeded = true, .context = context});
      return true;
    }
    void reset() override {}
    void invalidateSessionForLifecycle(const std::string& reason) override {
      outputs.add("invalidated " + reason);
      onSessionResetNeeded(reason);
    }
    FrameHandler onFrame;
    Recording<std::string>& outputs;
  };

  struct Speaker final : AudioPlayer {
    explicit Speaker(Recording<std::string>& to) : outputs(to) {}
    void start() override {}
    void stop() override {}
    void setMuted(bool) override {}
    void handleWillEnterForeground() override { outputs.add("foreground"); }
    void enqueueAudioPacket(ByteView payload) override {
      outputs.add("sound " + std::to_string(payload.size()));
    }
    Recording<std::string>& outputs;
  };

  struct Clipboard final : platform::Clipboard {
    explicit Clipboard(Recording<std::string>& to) : outputs(to) {}
    void setText(std::string text) override { outputs.add("clipboard " + text); }
    Recording<std::string>& outputs;
  };

  test::TempFolder dataFolder_;
  std::optional<P2pStreamClient> client_;
  SerialQueue main_{"main"};
};

}  // namespace quorvane::transport
