#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

#include "app/bridge/pending.h"
#include "app/services/http_client.h"
#include "app/services/json_values.h"

namespace quorvane::app {

/// One slider puzzle: the pictures to show, and what the check needs back.
struct AjCaptchaChallenge {
  QString token;
  QString secretKey;  ///< May be empty: the position then goes in plain.
  QByteArray backgroundImage;
  QByteArray pieceImage;
};

/// The service looked at the position and did not accept it. The dialog lets the user try again.
class AjCaptchaVerifyFailedException : public UserFacingError {
 public:
  using UserFacingError::UserFacingError;
};

/// The position's encryption: AES in ECB mode with PKCS#7 padding, under the UTF-8 bytes of a
/// 16-, 24- or 32-byte key. Pure.
class AjCaptchaCrypto {
 public:
  /// Throws `std::invalid_argument` for a key of another length.
  [[nodiscard]] static QByteArray encryptAesEcbPkcs5Bytes(const QByteArray& plain, const QByteArray& key);
  [[nodiscard]] static QString encryptAesEcbPkcs5Base64(const QString& plain, const QString& key);
};

/// The account service's slider captcha, for one captcha dialog. Main thread.
class AjCaptchaService {
 public:
  static constexpr HttpLimits kLimits{.connect = std::chrono::seconds(6),
                                      .response = std::chrono::seconds(8)};

  /// `serviceUrl` is the account service's base address, without a closing slash.
  explicit AjCaptchaService(const QString& serviceUrl, const QString& caFile = {},
                            HttpLimits limits = kLimits);

  [[nodiscard]] const QUrl& challengeUrl() const { return challengeUrl_; }
  [[nodiscard]] const QUrl& checkUrl() const { return checkUrl_; }

  [[nodiscard]] Pending<AjCaptchaChallenge> fetchChallenge();
  /// The verification text for sign-in or registration; fails with `AjCaptchaVerifyFailedException`
  /// when the position is refused.
  [[nodiscard]] Pending<QString> checkAndBuildVerification(const AjCaptchaChallenge& challenge, int x);

  /// The piece's position in picture pixels from where the slider stands on screen.
  [[nodiscard]] static int computeRawX(int imageWidth, double displayWidth, double displayX);
  /// `{"x":<x>,"y":5}`, encrypted under the key when there is one.
  [[nodiscard]] static QString encodePointJson(const QString& secretKey, int x);
  [[nodiscard]] static QString buildVerificationToken(const QString& encodedPoint, const QString& token);

 private:
  Pending<Json> postJson(const QUrl& url, const Json& body);

  QUrl challengeUrl_;
  QUrl checkUrl_;
  HttpLimits limits_;
  std::unique_ptr<HttpClient> http_;  ///< Last, so that it ends first.
};

}  // namespace quorvane::app
