#include "app/shell/captcha_view_model.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

#include "app/shell/shell_services.h"

namespace quorvane::app {

namespace {

constexpr double kMinWidth = 200;
constexpr double kMaxWidth = 340;
constexpr double kWindowMargin = 80;
constexpr double kFallbackAspect = 0.5;
constexpr double kHintFraction = 0.02;

/// The picture's size and a source that QML can show; an empty size when it is no picture.
std::pair<QSize, QString> decodePicture(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer);
  const QImage first = reader.read();
  if (first.isNull()) return {};
  const QByteArray format = reader.format().isEmpty() ? QByteArray("png") : reader.format();
  return {first.size(), QStringLiteral("data:image/%1;base64,%2")
                            .arg(QString::fromLatin1(format), QString::fromLatin1(bytes.toBase64()))};
}

QString withoutExceptionPrefix(const std::exception& error) {
  return failureText(
      error, QString::fromUtf8(error.what()).remove(QRegularExpression(QStringLiteral("^Exception: "))));
}

}  // namespace

CaptchaGeometry CaptchaGeometry::of(double windowWidth, QSize background, QSize piece) {
  CaptchaGeometry g;
  g.width = std::clamp(windowWidth - kWindowMargin, kMinWidth, kMaxWidth);
  const bool hasBackground = background.width() >= 1 && background.height() >= 1;
  const double aspect = hasBackground ? double(background.height()) / background.width() : kFallbackAspect;
  g.height = aspect * g.width;
  const double scale = hasBackground ? g.width / background.width() : 1.0;
  g.pieceWidth = piece.width() >= 1 ? piece.width() * scale : kFallbackPieceWidth;
  g.pieceTravel = std::clamp(g.width - g.pieceWidth, 1.0, g.width);
  g.thumbTravel = std::clamp(g.width - kThumbWidth, 1.0, g.width);
  return g;
}

CaptchaViewModel::CaptchaViewModel(QObject* parent)
    : CaptchaViewModel(ShellServices::current().serviceUrl, ShellServices::current().caFile, parent) {}

CaptchaViewModel::CaptchaViewModel(const QString& serviceUrl, const QString& caFile, QObject* parent)
    : QObject(parent), service_(std::make_unique<AjCaptchaService>(serviceUrl, caFile)) {
  expiry_.setSingleShot(true);
  reload_.setSingleShot(true);
  reload_.setInterval(kReloadDelay);
  connect(&reload_, &QTimer::timeout, this, [this] { load({}); });
  load({});
}

CaptchaViewModel::~CaptchaViewModel() {
  // A puzzle or a check still on its way fails as the client goes, and its handler runs at once: it
  // must find every member alive and tell no one.
  blockSignals(true);
  service_.reset();
}

void CaptchaViewModel::setWindowWidth(double width) {
  if (width == windowWidth_) return;
  windowWidth_ = width;
  emit geometryChanged();
}

CaptchaGeometry CaptchaViewModel::geometry() const {
  return CaptchaGeometry::of(windowWidth_, backgroundSize_, pieceSize_);
}

QString CaptchaViewModel::trackText() const {
  switch (status_) {
    case Loading:
      return QStringLiteral("正在加载安全拼图…");
    case Ready:
      return fraction_ <= kHintFraction ? QStringLiteral("向右拖动滑块完成拼图") : QString();
    case Checking:
      return QStringLiteral("正在校验…");
    case Success:
      return QStringLiteral("验证通过");
    case Failed:
      // The message line tells of the miss, where the thumb never covers it.
      return QString();
    default:
      return QStringLiteral("加载失败，请重试");
  }
}

void CaptchaViewModel::setStatus(Status status, const QString& message) {
  status_ = status;
  message_ = message;
  emit changed();
}

void CaptchaViewModel::beginDrag() {
  if (status_ == Ready) dragging_ = true;
}

void CaptchaViewModel::endDrag(double displayWidth) {
  const bool wasDragging = std::exchange(dragging_, false);
  if (std::exchange(expiredUnderDrag_, false)) {
    load(QStringLiteral("验证码已过期，已自动刷新"));
    return;
  }
  if (wasDragging) submit(displayWidth);
}

void CaptchaViewModel::dragBy(double delta, double travel) {
  if (status_ != Ready || travel <= 0) return;
  fraction_ = std::clamp(fraction_ + delta / travel, 0.0, 1.0);
  emit changed();
}

void CaptchaViewModel::load(const QString& banner) {
  const quint64 generation = ++generation_;
  expiry_.stop();
  reload_.stop();
  fraction_ = 0;
  dragging_ = false;
  expiredUnderDrag_ = false;
  setStatus(Loading, banner);
  service_->fetchChallenge()
      .then(this,
            [this, generation, banner](const AjCaptchaChallenge& challenge) {
              if (generation != generation_) return;
              auto [backgroundSize, background] = decodePicture(challenge.backgroundImage);
              auto [pieceSize, piece] = decodePicture(challenge.pieceImage);
              if (backgroundSize.isEmpty() || pieceSize.isEmpty()) {
                setStatus(Error, QStringLiteral("验证码图片数据不完整，请重试"));
                return;
              }
              challenge_ = challenge;
              backgroundSize_ = backgroundSize;
              pieceSize_ = pieceSize;
              backgroundSource_ = background;
              pieceSource_ = piece;
              fraction_ = 0;
              setStatus(Ready, banner);
              emit geometryChanged();
              expiry_.disconnect();
              connect(&expiry_, &QTimer::timeout, this, [this, generation] {
                if (generation != generation_ || (status_ != Ready && status_ != Failed)) return;
                // The pictures do not change under the user's hand: the drag ends first.
                if (dragging_) {
                  expiredUnderDrag_ = true;
                  return;
                }
                load(QStringLiteral("验证码已过期，已自动刷新"));
              });
              expiry_.start(lifetime_);
            })
      .onFailed(this, [this, generation](const std::exception& error) {
        if (generation == generation_) setStatus(Error, withoutExceptionPrefix(error));
      });
}

void CaptchaViewModel::submit(double displayWidth) {
  if (!challenge_ || backgroundSize_.isEmpty() || status_ != Ready) return;
  const CaptchaGeometry g = geometry();
  const double shownWidth = displayWidth > 0 ? displayWidth : g.width;
  const int rawX =
      AjCaptchaService::computeRawX(backgroundSize_.width(), shownWidth, fraction_ * g.pieceTravel);
  setStatus(Checking, QStringLiteral("正在校验…"));
  const quint64 generation = generation_;
  service_->checkAndBuildVerification(*challenge_, rawX)
      .then(this,
            [this, generation](const QString& verification) {
              if (generation != generation_) return;
              expiry_.stop();
              verification_ = verification;
              setStatus(Success, QStringLiteral("验证通过"));
              QTimer::singleShot(kCloseDelay, this, [this] { emit finished(); });
            })
      .onFailed(this,
                [this, generation](const AjCaptchaVerifyFailedException& refused) {
                  if (generation != generation_) return;
                  ++failureCount_;
                  setStatus(Failed, refused.text());
                  reload_.start();
                })
      .onFailed(this, [this, generation](const std::exception& error) {
        if (generation != generation_) return;
        fraction_ = 0;
        setStatus(Error, withoutExceptionPrefix(error));
      });
}

}  // namespace quorvane::app
