#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "app/services/captcha_client.h"

namespace quorvane::app {

/// Where the puzzle's parts stand for a window width and the pictures held. Pure.
struct CaptchaGeometry {
  static constexpr double kThumbWidth = 46;
  static constexpr double kFallbackPieceWidth = 47;

  double width = 0;  ///< Of the picture and of the slider track.
  double height = 0;
  double pieceWidth = 0;
  double pieceTravel = 0;
  double thumbTravel = 0;

  /// An empty size stands for a picture not held.
  [[nodiscard]] static CaptchaGeometry of(double windowWidth, QSize background, QSize piece);
};

/// The slider captcha dialog's state: loads a block puzzle, follows the drag of the piece or the thumb,
/// checks the position on release and ends with the verification text. Stale loads are dropped, an
/// untouched puzzle renews itself (a puzzle that expires under a drag, once the drag ends), a refused
/// one reloads. Where the parts stand follows the window's width and the pictures held. Main thread.
class CaptchaViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int status READ status NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(double fraction READ fraction NOTIFY changed)
  Q_PROPERTY(int failureCount READ failureCount NOTIFY changed)
  Q_PROPERTY(QString backgroundSource READ backgroundSource NOTIFY changed)
  Q_PROPERTY(QString pieceSource READ pieceSource NOTIFY changed)
  Q_PROPERTY(QSize backgroundSize READ backgroundSize NOTIFY changed)
  Q_PROPERTY(QSize pieceSize READ pieceSize NOTIFY changed)
  Q_PROPERTY(bool hasPictures READ hasPictures NOTIFY changed)
  Q_PROPERTY(QString verification READ verification NOTIFY finished)
  Q_PROPERTY(QString trackText READ trackText NOTIFY changed)
  /// The width of the window that shows the dialog; the geometry below follows it and the pictures.
  Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY geometryChanged)
  Q_PROPERTY(double pictureWidth READ pictureWidth NOTIFY geometryChanged)
  Q_PROPERTY(double pictureHeight READ pictureHeight NOTIFY geometryChanged)
  Q_PROPERTY(double pieceWidth READ pieceWidth NOTIFY geometryChanged)
  Q_PROPERTY(double pieceTravel READ pieceTravel NOTIFY geometryChanged)
  Q_PROPERTY(double thumbTravel READ thumbTravel NOTIFY geometryChanged)

 public:
  enum Status { Loading, Ready, Checking, Success, Failed, Error };
  Q_ENUM(Status)
  static constexpr std::chrono::milliseconds kLifetime{120'000};
  static constexpr std::chrono::milliseconds kReloadDelay{480};
  static constexpr std::chrono::milliseconds kCloseDelay{220};

  /// Talks to the installed account service; the first load starts at once.
  explicit CaptchaViewModel(QObject* parent = nullptr);
  CaptchaViewModel(const QString& serviceUrl, const QString& caFile, QObject* parent = nullptr);
  ~CaptchaViewModel() override;

  [[nodiscard]] double windowWidth() const { return windowWidth_; }
  void setWindowWidth(double width);
  [[nodiscard]] CaptchaGeometry geometry() const;
  [[nodiscard]] double pictureWidth() const { return geometry().width; }
  [[nodiscard]] double pictureHeight() const { return geometry().height; }
  [[nodiscard]] double pieceWidth() const { return geometry().pieceWidth; }
  [[nodiscard]] double pieceTravel() const { return geometry().pieceTravel; }
  [[nodiscard]] double thumbTravel() const { return geometry().thumbTravel; }
  /// How long a puzzle lasts untouched.
  void setLifetime(std::chrono::milliseconds lifetime) { lifetime_ = lifetime; }

  /// The centred text of the slider track; none after a miss, which the message line tells.
  [[nodiscard]] QString trackText() const;

  [[nodiscard]] int status() const { return status_; }
  [[nodiscard]] const QString& message() const { return message_; }
  [[nodiscard]] double fraction() const { return fraction_; }
  [[nodiscard]] int failureCount() const { return failureCount_; }
  [[nodiscard]] const QString& backgroundSource() const { return backgroundSource_; }
  [[nodiscard]] const QString& pieceSource() const { return pieceSource_; }
  [[nodiscard]] QSize backgroundSize() const { return backgroundSize_; }
  [[nodiscard]] QSize pieceSize() const { return pieceSize_; }
  [[nodiscard]] bool hasPictures() const { return !backgroundSize_.isEmpty() && !pieceSize_.isEmpty(); }
  [[nodiscard]] const QString& verification() const { return verification_; }

  /// A drag of the piece or the thumb starts; the puzzle stays as it is until the drag ends.
  Q_INVOKABLE void beginDrag();
  /// Moves both parts by a drag of `delta` pixels along a travel of `travel` pixels; only when ready.
  Q_INVOKABLE void dragBy(double delta, double travel);
  /// The drag ended: checks where the piece stands on a picture shown `displayWidth` wide, or renews
  /// a puzzle that expired meanwhile.
  Q_INVOKABLE void endDrag(double displayWidth);
  Q_INVOKABLE void reload() { load({}); }

 signals:
  void changed();
  void geometryChanged();
  /// The check passed and the success look has been shown; the dialog closes with `verification`.
  void finished();

 private:
  void load(const QString& banner);
  void submit(double displayWidth);
  void setStatus(Status status, const QString& message);

  std::unique_ptr<AjCaptchaService> service_;
  std::optional<AjCaptchaChallenge> challenge_;
  int status_ = Loading;
  QString message_;
  double fraction_ = 0;
  int failureCount_ = 0;
  quint64 generation_ = 0;
  QString backgroundSource_;
  QString pieceSource_;
  QSize backgroundSize_;
  QSize pieceSize_;
  QString verification_;
  double windowWidth_ = 0;
  bool dragging_ = false;
  bool expiredUnderDrag_ = false;
  std::chrono::milliseconds lifetime_ = kLifetime;
  QTimer expiry_;
  QTimer reload_;
};

}  // namespace quorvane::app
