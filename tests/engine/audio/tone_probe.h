#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>

#include "platform/sound_source.h"
#include "support/eventually.h"

namespace quorvane::engine {

inline constexpr int kRate = 48000;
inline constexpr int kToneHz = 1000;
inline constexpr int16_t kAudible = 200;

/// What the default output of the present sound server plays, from its monitor.
class Recorder {
 public:
  Recorder()
      : stream_(platform::openSystemSound([this](std::span<const int16_t> pcm) {
          const std::scoped_lock lock(mutex_);
          for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
            left_.push_back(pcm[i]);
            right_.push_back(pcm[i + 1]);
          }
        })) {}

  [[nodiscard]] size_t frames() const {
    const std::scoped_lock lock(mutex_);
    return left_.size();
  }
  [[nodiscard]] std::vector<int16_t> since(size_t frame) const {
    const std::scoped_lock lock(mutex_);
    return {left_.begin() + static_cast<std::ptrdiff_t>(std::min(frame, left_.size())), left_.end()};
  }
  /// The right channel from `frame` on.
  [[nodiscard]] std::vector<int16_t> rightSince(size_t frame) const {
    const std::scoped_lock lock(mutex_);
    return {right_.begin() + static_cast<std::ptrdiff_t>(std::min(frame, right_.size())), right_.end()};
  }
  /// Waits until `count` more frames have come in, and returns their left channel.
  [[nodiscard]] std::vector<int16_t> next(size_t count) const {
    const size_t from = frames();
    EXPECT_TRUE(test::eventually([&] { return frames() >= from + count; }));
    auto recorded = since(from);
    recorded.resize(std::min(recorded.size(), count));
    return recorded;
  }
  /// Waits until a quarter of a second in a row is the tone.
  [[nodiscard]] bool hearsTone() const {
    return test::eventually([&] {
      const auto recorded = since(frames() > kRate / 4 ? frames() - kRate / 4 : 0);
      return recorded.size() == kRate / 4 &&
             std::ranges::count_if(recorded, [](int16_t s) { return std::abs(s) > kAudible; }) > kRate / 8;
    });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<int16_t> left_;
  std::vector<int16_t> right_;
  std::unique_ptr<platform::SoundStream> stream_;
};

inline double rms(const std::vector<int16_t>& samples) {
  double sum = 0;
  for (const int16_t s : samples) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

/// From the typical time between upward zero crossings, so that a block lost on the way does not
/// change it.
inline double frequency(const std::vector<int16_t>& samples) {
  std::vector<size_t> periods;
  size_t last = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] >= 0 || samples[i] < 0) continue;
    if (last != 0) periods.push_back(i - last);
    last = i;
  }
  if (periods.empty()) return 0;
  std::ranges::nth_element(periods, periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2));
  return static_cast<double>(kRate) / static_cast<double>(periods[periods.size() / 2]);
}

inline size_t audible(const std::vector<int16_t>& samples) {
  return static_cast<size_t>(
      std::ranges::count_if(samples, [](int16_t s) { return std::abs(s) > kAudible; }));
}

}  // namespace quorvane::engine
