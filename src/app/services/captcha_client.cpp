#include "app/services/captcha_client.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace quorvane::app {
namespace {

constexpr int kPieceRow = 5;
constexpr int kRateLimited = 429;
const QString kAccepted = QStringLiteral("0000");

bool isAccepted(const Json& reply) {
  return jsonText(reply, "repCode") == kAccepted && !isJsonTrue(reply, "error");
}

QString serviceText(const Json& reply, const QString& fallback) {
  const QString message = jsonTrimmed(reply, "repMsg");
  return message.isEmpty() ? fallback : message;
}

QByteArray decodeImage(const QString& base64) {
  auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw UserFacingError(QStringLiteral("验证码图片数据不完整，请重试"));
  return std::move(*decoded);
}

}  // namespace

QByteArray AjCaptchaCrypto::encryptAesEcbPkcs5Bytes(const QByteArray& plain, const QByteArray& key) {
  const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                             : key.size() == 24 ? EVP_aes_192_ecb()
                             : key.size() == 32 ? EVP_aes_256_ecb()
                                                : nullptr;
  if (cipher == nullptr) {
    throw std::invalid_argument("AES key must be 16, 24, or 32 bytes (got " + std::to_string(key.size()) +
                                ")");
  }
  constexpr int kBlock = 16;
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                EVP_CIPHER_CTX_free);
  QByteArray sealed(plain.size() + kBlock, Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  int written = 0;
  int finished = 0;
  // PKCS#7 padding, the cipher's default, is PKCS#5 padding widened to AES's block.
  if (!context ||
      EVP_EncryptInit_ex(context.get(), cipher, nullptr,
                         reinterpret_cast<const unsigned char*>(key.constData()), nullptr) != 1 ||
      EVP_EncryptUpdate(context.get(), out, &written,
                        reinterpret_cast<const unsigned char*>(plain.constData()),
                        static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), out + written, &finished) != 1) {
    throw std::runtime_error("AES encryption failed");
  }
  sealed.truncate(written + finished);
  return sealed;
}

QString AjCaptchaCrypto::encryptAesEcbPkcs5Base64(const QString& plain, const QString& key) {
  return QString::fromLatin1(encryptAesEcbPkcs5Bytes(plain.toUtf8(), key.toUtf8()).toBase64());
}

AjCaptchaService::AjCaptchaService(const QString& serviceUrl, const QString& caFile, HttpLimits limits)
    : challengeUrl_(serviceUrl + QStringLiteral("/captcha/get")),
      checkUrl_(serviceUrl + QStringLiteral("/captcha/check")),
      limits_(limits),
      http_(std::make_unique<HttpClient>(caFile)) {}

Pending<Json> AjCaptchaService::postJson(const QUrl& url, const Json& body) {
  const HttpHeaders headers{{"content-type", "application/json; charset=utf-8"}};
  return http_->send("POST", url, headers, QByteArray::fromStdString(body.dump()), limits_)
      .then([](const HttpReply& reply) {
        if (reply.status == kRateLimited)
          throw UserFacingError(QStringLiteral("获取验证码过于频繁，请稍后再试"));
        if (reply.status < 200 || reply.status > 299) {
          throw UserFacingError(QStringLiteral("验证码服务暂不可用 (%1)").arg(reply.status));
        }
        std::optional<Json> object = parseReplyObject(reply.body);
        if (!object) throw UserFacingError(http_failure::kUnreadable);
        return std::move(*object);
      });
}

Pending<AjCaptchaChallenge> AjCaptchaService::fetchChallenge() {
  return postJson(challengeUrl_, Json{{"captchaType", "blockPuzzle"}}).then([](const Json& reply) {
    if (!isAccepted(reply)) throw UserFacingError(serviceText(reply, QStringLiteral("获取滑块验证码失败")));
    const Json* data = jsonField(reply, "repData");
    if (data == nullptr || !data->is_object())
      throw UserFacingError(QStringLiteral("验证码响应缺少图片数据"));
    const QString token = jsonTrimmed(*data, "token");
    const QString background = jsonTrimmed(*data, "originalImageBase64");
    const QString piece = jsonTrimmed(*data, "jigsawImageBase64");
    if (token.isEmpty() || background.isEmpty() || piece.isEmpty()) {
      throw UserFacingError(QStringLiteral("验证码图片数据不完整，请重试"));
    }
    return AjCaptchaChallenge{.token = token,
                              .secretKey = jsonTrimmed(*data, "secretKey"),
                              .backgroundImage = decodeImage(background),
                              .pieceImage = decodeImage(piece)};
  });
}

Pending<QString> AjCaptchaService::checkAndBuildVerification(const AjCaptchaChallenge& challenge, int x) {
  QString point;
  try {
    point = encodePointJson(challenge.secretKey, x);
  } catch (const std::invalid_argument& error) {
    return failedPending<QString>(error);
  }
  const Json body{{"captchaType", "blockPuzzle"},
                  {"token", challenge.token.toStdString()},
                  {"pointJson", point.toStdString()}};
  return postJson(checkUrl_, body).then([point, token = challenge.token](const Json& reply) {
    if (!isAccepted(reply) || isJsonFalse(reply, "successRes")) {
      throw AjCaptchaVerifyFailedException(serviceText(reply, QStringLiteral("拼图未对齐，请重新拖动")));
    }
    return buildVerificationToken(point, token);
  });
}

int AjCaptchaService::computeRawX(int imageWidth, double displayWidth, double displayX) {
  if (imageWidth < 1 || displayWidth <= 0) return 0;
  const double raw = std::round(displayX * imageWidth / displayWidth);
  return static_cast<int>(std::clamp(raw, 0.0, static_cast<double>(imageWidth)));
}

QString AjCaptchaService::encodePointJson(const QString& secretKey, int x) {
  const QString point = QStringLiteral("{\"x\":%1,\"y\":%2}").arg(x).arg(kPieceRow);
  const QString key = secretKey.trimmed();
  return key.isEmpty() ? point : AjCaptchaCrypto::encryptAesEcbPkcs5Base64(point, key);
}

QString AjCaptchaService::buildVerificationToken(const QString& encodedPoint, const QString& token) {
  return token + QStringLiteral("---") + encodedPoint;
}

}  // namespace quorvane::app
