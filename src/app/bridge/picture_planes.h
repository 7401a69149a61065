#pragma once

#include <QImage>
#include <QSize>
#include <array>
#include <memory>

namespace quorvane::app {

/// A picture as the native side holds it, for the rendering thread to upload without a copy: BGRA in
/// one plane, or I420 in three (luma, then Cb and Cr at half the size, odd sizes rounded up). `owner`
/// keeps the pixels alive and unchanged for as long as any copy of this exists.
struct PicturePlanes {
  enum class Layout { Bgra, I420 };

  Layout layout = Layout::Bgra;
  QSize size;
  std::array<const uchar*, 3> planes{};
  std::array<int, 3> strides{};  ///< Bytes from one row to the next.
  /// Of I420 only: BT.709 samples span 0 to 255, rather than 16 to 235 (240 for chroma).
  bool fullRange = false;
  std::shared_ptr<const void> owner;

  [[nodiscard]] bool isNull() const { return planes[0] == nullptr || size.isEmpty(); }
  [[nodiscard]] static QSize chromaSize(QSize luma) {
    return {(luma.width() + 1) / 2, (luma.height() + 1) / 2};
  }

  /// A BGRA picture that shares the image's pixels. A null image gives a null picture.
  [[nodiscard]] static PicturePlanes fromImage(const QImage& image);
  /// A BGRA picture as an image that shares its pixels and keeps the owner; null for I420.
  [[nodiscard]] QImage toImage() const;
};

}  // namespace quorvane::app
