#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "host/media/video_encoder.h"
#include "support/eventually.h"

namespace quorvane::test {

/// An access unit, and what libavcodec's decoder made of it.
struct Screened {
  host::EncodedMacFrame frame;
  std::shared_ptr<const platform::Picture> picture;  ///< Null when it did not decode at once.
  std::string profile;
  std::string colours;  ///< Primaries, transfer and matrix as the stream declares them.

  /// Y, Cb and Cr at a pixel.
  [[nodiscard]] std::array<int, 3> samplesAt(int x, int y) const;
  /// Whether a pixel shows about 0xRRGGBB when it is read as BT.709.
  [[nodiscard]] bool shows(int x, int y, uint32_t colour) const;
};

/// Decodes what an encoder delivers and keeps it. Any thread. It serves one codec.
class ScreeningRoom {
 public:
  ScreeningRoom();
  ~ScreeningRoom();

  [[nodiscard]] host::VideoEncoder::OnEncoded entrance();
  [[nodiscard]] std::vector<Screened> all();
  [[nodiscard]] bool waitUntilShown(int x, int y, uint32_t colour, Micros limit = kPatience);

 private:
  struct Decoder;

  std::mutex mutex_;
  std::unique_ptr<Decoder> decoder_;
  std::vector<Screened> screened_;
};

}  // namespace quorvane::test
