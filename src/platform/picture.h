#pragma once

#include <memory>

#include "base/bytes.h"

namespace quorvane::platform {

struct Size {
  int width = 0;
  int height = 0;

  friend constexpr bool operator==(Size, Size) = default;
};

/// Both are planar 4:2:0 in video range.
enum class PixelFormat {
  Sdr8,   ///< BT.709, one byte a sample.
  Hdr10,  ///< BT.2100 PQ, a sample in the low ten bits of a native 16-bit word.
};

/// One picture of even width and height. Plane 0 is luma, 1 and 2 are Cb and Cr.
class Picture {
 public:
  Picture(Size size, PixelFormat format) : size_(size), format_(format), bytes_(offsetOf(3) + kAlignment) {}

  [[nodiscard]] Size size() const { return size_; }
  [[nodiscard]] PixelFormat format() const { return format_; }

  [[nodiscard]] uint8_t* plane(int index) { return bytes_.data() + offsetOf(index); }
  [[nodiscard]] const uint8_t* plane(int index) const { return bytes_.data() + offsetOf(index); }
  [[nodiscard]] int rows(int index) const { return index == 0 ? size_.height : size_.height / 2; }
  /// Bytes from one row to the next.
  [[nodiscard]] int stride(int index) const {
    const int samples = index == 0 ? size_.width : size_.width / 2;
    const int bytes = format_ == PixelFormat::Hdr10 ? 2 * samples : samples;
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
  }

 private:
  /// Encoders read rows in whole vectors, and a little past the last one.
  static constexpr int kAlignment = 64;

  [[nodiscard]] size_t offsetOf(int index) const {
    size_t offset = 0;
    for (int before = 0; before < index; ++before)
      offset += static_cast<size_t>(stride(before) * rows(before));
    return offset;
  }

  Size size_;
  PixelFormat format_;
  Bytes bytes_;
};

/// A picture shared by its capture and its consumers. The capture writes it again only once every
/// holder has let it go, so a consumer keeps it no longer than it reads it.
using SharedPicture = std::shared_ptr<const Picture>;

}  // namespace quorvane::platform
