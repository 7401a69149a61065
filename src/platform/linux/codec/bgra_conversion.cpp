#include <libyuv/convert_argb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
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
  for (auto buffer = buffers_.begin();
       buffer != buffers_.end() && static_cast<int>(buffers_.size()) > minimum_;) {
    buffer = *buffer != chosen && buffer->use_count() == 1 ? buffers_.erase(buffer) : std::next(buffer);
  }
  pixels = chosen->pixels;
  return {chosen, &chosen->image};
}

int BgraPool::kept() {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(buffers_.size());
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

namespace {

/// Rows `first` to `end` of a picture, as a picture of their own. `first` is even, so that the band
/// starts on a chroma row of its own.
DecodedImage rowsOf(const DecodedImage& source, int first, int end) {
  DecodedImage band = source;
  band.owner = nullptr;
  band.size.height = end - first;
  const int planes = source.layout == ImageLayout::Bgra ? 1 : 3;
  for (int plane = 0; plane < planes; ++plane) {
    const int row = plane == 0 ? first : first / 2;
    band.planes[plane] += static_cast<ptrdiff_t>(row) * source.strides[plane];
  }
  return band;
}

/// Converting a picture to BGRA is shared out among this many threads at most, made once for the
/// process: the rows are light work, mostly moving memory.
constexpr int kMostConversionBands = 8;

/// The threads that convert for every caller of the process. Callers overlap (a session that replaces
/// another, a picture converted on demand), so they take turns.
class ConversionBands {
 public:
  static ConversionBands& instance() {
    static ConversionBands bands;
    return bands;
  }
  bool convert(const DecodedImage& source, uint8_t* bgra, int stride) {
    const std::lock_guard lock(mutex_);
    return convertToBgra(source, bgra, stride, pool_);
  }

 private:
  ConversionBands() : pool_("quorvane-bgra", std::clamp(coreCount() / 2, 1, kMostConversionBands)) {}

  std::mutex mutex_;
  BandPool pool_;
};

}  // namespace

ImageRef convertToBgraInBands(const DecodedImage& source, BgraPool& pool) {
  uint8_t* pixels = nullptr;
  ImageRef converted = pool.acquire(pixels);
  if (!converted || !ConversionBands::instance().convert(source, pixels, source.size.width * 4))
    return nullptr;
  return converted;
}

bool convertToBgra(const DecodedImage& source, uint8_t* bgra, int stride, BandPool& bands) {
  const int height = source.size.height;
  const int planes = source.layout == ImageLayout::Bgra ? 1 : 3;
  if (source.size.width <= 0 || height <= 0 || !bgra ||
      std::any_of(source.planes.begin(), source.planes.begin() + planes, [](auto* plane) { return !plane; }))
    return false;
  const auto evenRowAt = [&](int index, int count) { return height * index / count / 2 * 2; };
  std::atomic<bool> converted = true;
  bands.run([&](int index, int count) {
    const int first = evenRowAt(index, count);
    const int end = index + 1 == count ? height : evenRowAt(index + 1, count);
    if (first < end && !convertToBgra(rowsOf(source, first, end), bgra + ptrdiff_t{first} * stride, stride))
      converted = false;
  });
  return converted;
}

}  // namespace quorvane::platform
