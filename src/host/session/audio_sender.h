#pragma once

#include <mutex>
#include <vector>

#include "host/session/viewer_channel.h"
#include "wire/adpcm.h"

namespace quorvane::host {

/// Cuts captured sound into 10 ms blocks and sends them: stereo at 48 kHz on a LAN, mono at 24 kHz
/// elsewhere, and nothing during silence. Any thread.
class AudioSender {
 public:
  AudioSender(ViewerChannel& channel, bool muted) : channel_(channel), muted_(muted) {}

  /// `pcm` is interleaved stereo at 48 kHz.
  void handleCapturedAudio(std::span<const int16_t> pcm, Instant captured);
  void setMuted(bool muted);
  void resetAudioState();

 private:
  /// What one block hands on to the next.
  struct Stream {
    std::vector<int16_t> waiting;
    int quietBlocks = 0;
    wire::MacImaAdpcmEncoder encoder;
  };

  [[nodiscard]] std::vector<Bytes> takePayloads(std::span<const int16_t> pcm, bool stereo);
  [[nodiscard]] Bytes encodeBlock(std::span<const int16_t> block, bool stereo);

  ViewerChannel& channel_;
  std::mutex mutex_;
  bool muted_;
  Stream stream_;
};

}  // namespace quorvane::host
