#include "service/captcha/captchas.h"

#include <openssl/evp.h>

#include "base/handle.h"
#include "base/text.h"
#include "service/captcha/puzzle.h"
#include "service/common/json.h"
#include "service/common/refusal.h"
#include "service/common/secrets.h"

namespace quorvane::service {
namespace {

constexpr size_t kAesBlockBytes = 16;

std::optional<Bytes> decryptAes128Ecb(ByteView cipherText, std::string_view key) {
  const Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> context(EVP_CIPHER_CTX_new());
  Bytes plain(cipherText.size() + kAesBlockBytes);
  int body = 0;
  int tail = 0;
  if (EVP_DecryptInit(context.get(), EVP_aes_128_ecb(), asBytes(key).data(), nullptr) != 1 ||
      EVP_DecryptUpdate(context.get(), plain.data(), &body, cipherText.data(),
                        static_cast<int>(cipherText.size())) != 1 ||
      EVP_DecryptFinal(context.get(), plain.data() + body, &tail) != 1) {
    return std::nullopt;
  }
  plain.resize(static_cast<size_t>(body + tail));
  return plain;
}

std::optional<int64_t> decodePosition(std::string_view encodedPoint, std::string_view key) {
  const auto cipherText = fromBase64(encodedPoint);
  if (!cipherText) return std::nullopt;
  const auto plain = decryptAes128Ecb(*cipherText, key);
  if (!plain) return std::nullopt;
  const auto point = parseJson(asText(*plain));
  if (!point) return std::nullopt;
  return integerField(*point, "x");
}

}  // namespace

CaptchaChallenge Captchas::issue(const std::string& source, WallTime now, std::optional<Puzzle> drawn) {
  const std::string key = sourceKey(source);
  if (requests_.blocks(key, now)) throw Refusal(Status::TooManyRequests, "获取验证码过于频繁，请稍后再试");
  requests_.strike(key, now);
  dropExpired(now);

  Puzzle puzzle = drawn ? std::move(*drawn) : Puzzle::random();
  // Clients use the characters of the key as its bytes, and each random byte is written as two.
  CaptchaChallenge challenge{.token = randomToken(16),
                             .secretKey = randomToken(kAesBlockBytes / 2),
                             .backgroundPng = std::move(puzzle.backgroundPng),
                             .piecePng = std::move(puzzle.piecePng)};
  open_.emplace(challenge.token, Open{challenge.secretKey, puzzle.solution, now + kLifetime});
  return challenge;
}

bool Captchas::check(const std::string& token, std::string_view encodedPoint, WallTime now) {
  dropExpired(now);
  const auto taken = open_.extract(token);
  if (!taken) return false;
  const Open& puzzle = taken.mapped();
  const auto x = decodePosition(encodedPoint, puzzle.secretKey);
  if (!x || *x < puzzle.solution - kTolerancePixels || *x > puzzle.solution + kTolerancePixels) return false;
  passedUntil_.emplace(concat(token, "---", encodedPoint), now + kLifetime);
  return true;
}

void Captchas::redeem(const std::string& verification, WallTime now) {
  dropExpired(now);
  if (passedUntil_.erase(verification) == 0) throw Refusal(Status::BadRequest, "请先完成滑块验证");
}

void Captchas::dropExpired(WallTime now) {
  std::erase_if(open_, [now](const auto& entry) { return entry.second.expiresAt <= now; });
  std::erase_if(passedUntil_, [now](const auto& entry) { return entry.second <= now; });
}

}  // namespace quorvane::service
