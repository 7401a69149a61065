#include "support/service/captcha_solver.h"

#include <openssl/evp.h>
#include <png.h>

#include <stdexcept>

#include "base/handle.h"
#include "base/text.h"

namespace quorvane::test {
namespace {

struct GreyPicture {
  struct Pixel {
    uint8_t grey;
    uint8_t alpha;
  };

  explicit GreyPicture(ByteView png) {
    png_image image{.version = PNG_IMAGE_VERSION};
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0) {
      image.format = PNG_FORMAT_GA;
      width = image.width;
      pixels.resize(width * image.height);
      if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0) return;
    }
    throw std::runtime_error(concat("unreadable captcha picture: ", image.message));
  }

  size_t width = 0;
  std::vector<Pixel> pixels;
};

}  // namespace

int findGap(ByteView backgroundPng, ByteView piecePng) {
  const GreyPicture background(backgroundPng);
  const GreyPicture piece(piecePng);
  std::vector<int64_t> brightness(background.width - piece.width + 1);
  for (size_t i = 0; i < piece.pixels.size(); ++i) {
    if (piece.pixels[i].alpha == 0) continue;
    const size_t start = i / piece.width * background.width + i % piece.width;
    for (size_t left = 0; left < brightness.size(); ++left) {
      brightness[left] += piece.pixels[i].alpha * background.pixels.at(start + left).grey;
    }
  }
  return static_cast<int>(std::ranges::min_element(brightness) - brightness.begin());
}

std::string encodeCaptchaPoint(std::string_view secretKey, int x) {
  const std::string point = concat(R"({"x":)", x, R"(,"y":5})");
  const Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> context(EVP_CIPHER_CTX_new());
  std::array<uint8_t, 64> sealed;
  int body = 0;
  int tail = 0;
  EVP_EncryptInit(context.get(), EVP_aes_128_ecb(), asBytes(secretKey).data(), nullptr);
  EVP_EncryptUpdate(context.get(), sealed.data(), &body, asBytes(point).data(),
                    static_cast<int>(point.size()));
  EVP_EncryptFinal(context.get(), sealed.data() + body, &tail);
  return toBase64(ByteView(sealed).first(static_cast<size_t>(body + tail)));
}

}  // namespace quorvane::test
