/*
 * Captured samples join a backlog, leave it as whole encoded blocks, and go out on the viewer's
 * present route. The backlog, quiet count and encoder change only under the mutex, which is
 * released before anything is sent. Muting or resetting replaces all three at once, so no old
 * sound leads into the new.
 */
#include "host/session/audio_sender.h"

#include <cstdlib>

#include "wire/audio_header.h"

namespace quorvane::host {
namespace {

using wire::AudioFrameHeaderData;

constexpr size_t kBlockSamples = 960;
// Samples are counted over both channels, so a block of 960 is 480 stereo frames, or 10 ms. The
// limit is thus 120 ms of sound, and 40 ms are kept when it is passed.
constexpr size_t kBacklogLimit = 12 * kBlockSamples;
constexpr size_t kBacklogKept = 4 * kBlockSamples;

constexpr int kQuietLevel = 28;
constexpr int kQuietBlocksSent = 2;

constexpr AudioFrameHeaderData kStereo48k{.channels = 2, .sampleRateDiv100 = 480, .frames = 480};
constexpr AudioFrameHeaderData kMono24k{.channels = 1, .sampleRateDiv100 = 240, .frames = 240};

// Taking each sample as an int lets `std::abs` handle -32768, whose magnitude does not fit in 16
// bits.
bool isQuiet(std::span<const int16_t> block) {
  return std::ranges::all_of(block, [](int sample) { return std::abs(sample) <= kQuietLevel; });
}

}  // namespace

void AudioSender::handleCapturedAudio(std::span<const int16_t> pcm, Instant captured) {
  const auto route = channel_.route();
  if (!route) return;
  for (const Bytes& payload : takePayloads(pcm, route->isLan())) {
    channel_.send({.type = wire::PacketType::AudioFrame, .timestampUs = toTimestampUs(captured)}, payload,
                  route->address);
  }
}

void AudioSender::setMuted(bool muted) {
  const std::lock_guard lock(mutex_);
  muted_ = muted;
  if (muted) stream_ = {};
}

void AudioSender::resetAudioState() {
  const std::lock_guard lock(mutex_);
  stream_ = {};
}

std::vector<Bytes> AudioSender::takePayloads(std::span<const int16_t> pcm, bool stereo) {
  const std::lock_guard lock(mutex_);
  if (muted_) return {};

  std::vector<int16_t>& waiting = stream_.waiting;
  waiting.insert(waiting.end(), pcm.begin(), pcm.end());
  std::span<const int16_t> rest = waiting;
  if (rest.size() > kBacklogLimit) rest = rest.last(kBacklogKept);

  std::vector<Bytes> payloads;
  for (; rest.size() >= kBlockSamples; rest = rest.subspan(kBlockSamples)) {
    const auto block = rest.first(kBlockSamples);
    // The count runs 1, 2, 3 and then stays at 3, because the minimum holds it at 2 before the
    // addition. Blocks 1 and 2 of a silence are sent with the silence flag, later ones are not
    // even encoded, and one loud sample sets the count back to 0.
    stream_.quietBlocks = isQuiet(block) ? std::min(stream_.quietBlocks, kQuietBlocksSent) + 1 : 0;
    if (stream_.quietBlocks <= kQuietBlocksSent) payloads.push_back(encodeBlock(block, stereo));
  }
  // `rest` is a view into `waiting`, so the erase has to come after the last use of its samples.
  // Less than one block stays for the next call.
  waiting.erase(waiting.begin(), waiting.end() - std::ssize(rest));
  return payloads;
}

Bytes AudioSender::encodeBlock(std::span<const int16_t> block, bool stereo) {
  AudioFrameHeaderData header = stereo ? kStereo48k : kMono24k;
  if (stream_.quietBlocks > 0) header.flags = AudioFrameHeaderData::kSilence;
  const Bytes codes =
      stereo ? stream_.encoder.encodeStereo(block) : stream_.encoder.encodeMono24kFromStereo48k(block);

  Bytes payload(AudioFrameHeaderData::kSize + codes.size());
  ByteWriter(payload).bytes(header.serialize()).bytes(codes);
  return payload;
}

}  // namespace quorvane::host
