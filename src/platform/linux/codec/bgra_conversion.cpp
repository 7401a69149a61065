#include <libyuv/convert_argb.h>

#include <cstdlib>
#include <new>

#include "platform/video_decompression.h"

namespace quorvane::platform {

struct BgraPool::Buffer {
  explicit Buffer(Size size) : stride(size.width * 4) {
    constexpr size_t kAlignment = 64;
    const size_t bytes =
        (static_cast<size_t>(stride) * size.height + kAlignment - 1) / kAlignment * kAlignment;
    pixels = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, bytes));
    image.size = size;
    image.layout = ImageLayout::Bgra;
    image.fullRange = true;
    image.planes[0] = pixels;
    image.strides[0] = stride;
  }
  ~Buffer() { std::free(pixels); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  int stride;
  uint8_t* pixels = nullptr;
  DecodedImage image;
};

BgraPool::BgraPool(Size size, int minimum) : size_(size), minimum_(minimum) {}

ImageRef BgraPool::acquire(uint8_t*& pixels) {
  if (size_.width <= 0 || size_.height <= 0) return nullptr;
  const std::lock_guard lock(mutex_);
  std::shared_ptr<Buffer> chosen;
  for (const auto& buffer : buffers_) {
    // Only the pool holds it: nobody else can take a reference to it meanwhile.
    if (buffer.use_count() == 1) {
      chosen = buffer;
      break;
    }
  }
  if (!chosen) {
    chosen = std::make_shared<Buffer>(size_);
    if (!chosen->pixels) return nullptr;
    buffers_.push_back(chosen);
  }
  // Beyond the minimum, buffers that nobody holds are let go again.
  std::erase_if(buffers_, [&](const auto& buffer) {
    return static_cast<int>(buffers_.size()) > minimum_ && buffer != chosen && buffer.use_count() == 1;
  });
  pixels = chosen->pixels;
  return {chosen, &chosen->image};
}

bool convertToBgra(const DecodedImage& source, uint8_t* bgra, int stride) {
  const int width = source.size.width;
  const int height = source.size.height;
  if (width <= 0 || height <= 0 || !bgra) return false;
  const libyuv::YuvConstants* matrix =
      source.fullRange ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
  const auto& p = source.planes;
  const auto& s = source.strides;
  switch (source.layout) {
    case ImageLayout::Yuv420:
      return libyuv::I420ToARGBMatrix(p[0], s[0], p[1], s[1], p[2], s[2], bgra, stride, matrix, width,
                                      height) == 0;
    case ImageLayout::Yuv420P10: {
      const auto* y = reinterpret_cast<const uint16_t*>(p[0]);
      const auto* u = reinterpret_cast<const uint16_t*>(p[1]);
      const auto* v = reinterpret_cast<const uint16_t*>(p[2]);
      return libyuv::I010ToARGBMatrix(y, s[0] / 2, u, s[1] / 2, v, s[2] / 2, bgra, stride, matrix, width,
                                      height) == 0;
    }
    case ImageLayout::Bgra:
      return libyuv::ARGBCopy(p[0], s[0], bgra, stride, width, height) == 0;
  }
  return false;
}

}  // namespace quorvane::platform
