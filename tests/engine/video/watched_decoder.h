/*
 * Wraps a decoder so that a test can compare what it accepted with what it finished. Callbacks set
 * in the constructor and the completion passed with each frame append to lists under one mutex,
 * and the getters return copies taken under it. A test calls decode(), then settled(), then reads
 * the lists; shows() judges a pixel of the resulting picture.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/video/video_toolbox_decoder.h"
#include "support/eventually.h"

namespace quorvane::engine {

/// A decoder with a record of all that it says. The test's thread plays the decode queue.
class WatchedDecoder {
 public:
  // Another maker can be passed to put a different session under the decoder.
  explicit WatchedDecoder(
      VideoToolboxDecoder::SessionMaker makeSession = platform::createDecompressionSession)
      : decoder(std::move(makeSession)) {
    decoder.onLog = [this](std::string_view, std::string_view line) { add(logLines_, std::string(line)); };
    decoder.onSessionResetNeeded = [this](const std::string& reason) { add(notices_, reason); };
    // A test that sets its own onFrameAvailable replaces this one, and framesAvailable then stops
    // counting.
    decoder.onFrameAvailable = [this](int, int) { ++framesAvailable; };
  }

  bool decode(uint8_t codec, const Bytes& annexB, bool hdr10 = false) {
    const bool accepted = decoder.decode(codec, annexB, ++timestamp_, hdr10, {},
                                         [this](const transport::DecodeFrameResult& result) {
                                           const std::lock_guard lock(mutex_);
                                           results_.push_back(result);
                                         });
    // Needs no lock: it is touched only by decode() and settled(), both called on the test's
    // thread.
    accepted_ += accepted ? 1 : 0;
    return accepted;
  }
  /// Waits until every accepted frame has completed.
  [[nodiscard]] bool settled() {
    // The wait ends at "at least" and the second check demands "exactly", so a frame completed
    // twice fails too.
    return test::eventually([&] { return completed() >= accepted_; }) && completed() == accepted_;
  }

  [[nodiscard]] int completed() {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(results_.size());
  }
  [[nodiscard]] std::vector<transport::DecodeFrameResult> results() {
    const std::lock_guard lock(mutex_);
    return results_;
  }
  [[nodiscard]] std::vector<std::string> log() { return copy(logLines_); }
  [[nodiscard]] std::vector<std::string> notices() { return copy(notices_); }

  VideoToolboxDecoder decoder;
  std::atomic<int> framesAvailable{0};

 private:
  void add(std::vector<std::string>& to, std::string line) {
    const std::lock_guard lock(mutex_);
    to.push_back(std::move(line));
  }
  std::vector<std::string> copy(const std::vector<std::string>& from) {
    // The copy is made before the lock is released.
    const std::lock_guard lock(mutex_);
    return from;
  }

  std::mutex mutex_;
  std::vector<transport::DecodeFrameResult> results_;
  std::vector<std::string> logLines_;
  std::vector<std::string> notices_;
  uint64_t timestamp_ = 0;
  int accepted_ = 0;
};

/// Whether the pixel shows 0xRRGGBB, give or take what compression and rounding change.
inline testing::AssertionResult shows(const QImage& picture, int x, int y, uint32_t colour) {
  if (picture.isNull()) return testing::AssertionFailure() << "no picture";
  const QRgb seen = picture.pixel(x, y);
  // A margin of 8 for each channel: 0xC0, which is 192, matches 184 to 200.
  const auto near = [](int a, int b) { return std::abs(a - b) <= 8; };
  if (near(qRed(seen), colour >> 16 & 0xFF) && near(qGreen(seen), colour >> 8 & 0xFF) &&
      near(qBlue(seen), colour & 0xFF))
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << std::hex << "shows " << (seen & 0xFFFFFF) << " for " << colour;
}

}  // namespace quorvane::engine
