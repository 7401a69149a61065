#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/models/stream_config.h"

namespace quorvane::app {

/// The quality choices that the live control drawer and the pre-session quality sheet both offer:
/// presets, bitrate step, frame rate, codec, HDR, 4:4:4, screen-off mode and size. What the
/// configuration is and where a change goes is the owner's: the drawer's session, or the sheet's
/// caller. Main thread.
class QualityChoiceModel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool chroma444Supported READ chroma444Supported NOTIFY changed)
  Q_PROPERTY(int width READ width NOTIFY changed)
  Q_PROPERTY(int height READ height NOTIFY changed)
  Q_PROPERTY(int fps READ fps NOTIFY changed)
  Q_PROPERTY(int step READ step NOTIFY changed)
  Q_PROPERTY(QString stepTitle READ stepTitle NOTIFY changed)
  Q_PROPERTY(QString stepCaption READ stepCaption NOTIFY changed)
  Q_PROPERTY(QVariantList presetsSelected READ presetsSelected NOTIFY changed)
  Q_PROPERTY(int codec READ codec NOTIFY changed)
  Q_PROPERTY(int hdrMode READ hdrMode NOTIFY changed)
  Q_PROPERTY(int screenOff READ screenOff NOTIFY changed)
  Q_PROPERTY(bool chroma444On READ chroma444On NOTIFY changed)

  Q_PROPERTY(QVariantList presetLabels READ presetLabels CONSTANT)
  Q_PROPERTY(QVariantList sheetPresetLabels READ sheetPresetLabels CONSTANT)
  Q_PROPERTY(QVariantList stepTitles READ stepTitles CONSTANT)
  Q_PROPERTY(QVariantList frameRates READ frameRates CONSTANT)
  Q_PROPERTY(QVariantList codecLabels READ codecLabels CONSTANT)
  Q_PROPERTY(QVariantList codecFullLabels READ codecFullLabels CONSTANT)
  Q_PROPERTY(QVariantList hdrLabels READ hdrLabels CONSTANT)
  Q_PROPERTY(QVariantList screenOffLabels READ screenOffLabels CONSTANT)
  /// {label, width, height} of the fixed size chips.
  Q_PROPERTY(QVariantList fixedSizes READ fixedSizes CONSTANT)

 public:
  explicit QualityChoiceModel(QObject* parent = nullptr) : QObject(parent) {}

  /// The configuration the choices show.
  [[nodiscard]] virtual StreamConfig config() const = 0;

  [[nodiscard]] bool chroma444Supported() const { return chroma444Supported_; }
  [[nodiscard]] int width() const { return config().width; }
  [[nodiscard]] int height() const { return config().height; }
  [[nodiscard]] int fps() const { return config().fps; }
  [[nodiscard]] int step() const;
  [[nodiscard]] QString stepTitle() const;
  [[nodiscard]] QString stepCaption() const;
  [[nodiscard]] QVariantList presetsSelected() const;
  [[nodiscard]] int codec() const { return wireOf(config().codec); }
  [[nodiscard]] int hdrMode() const { return wireOf(config().hdrMode); }
  [[nodiscard]] int screenOff() const { return wireOf(config().screenOff); }
  [[nodiscard]] bool chroma444On() const;

  [[nodiscard]] static QVariantList presetLabels();
  [[nodiscard]] static QVariantList sheetPresetLabels();
  [[nodiscard]] static QVariantList stepTitles();
  [[nodiscard]] static QVariantList frameRates();
  [[nodiscard]] static QVariantList codecLabels();
  [[nodiscard]] static QVariantList codecFullLabels();
  [[nodiscard]] static QVariantList hdrLabels();
  [[nodiscard]] static QVariantList screenOffLabels();
  [[nodiscard]] static QVariantList fixedSizes();

  /// The window in physical pixels: {width, height}.
  Q_INVOKABLE [[nodiscard]] static QVariantMap localSize(double logicalWidth, double logicalHeight,
                                                         double devicePixelRatio);

  Q_INVOKABLE void choosePreset(int preset);
  Q_INVOKABLE void chooseStep(int step);
  /// Not limited: the frame rate is taken as given.
  Q_INVOKABLE void chooseFps(int fps);
  Q_INVOKABLE void chooseCodec(int codec);
  /// Native HDR10 with H.264 moves the codec to H.265 in the same change.
  Q_INVOKABLE void chooseHdrMode(int mode);
  /// Turning it on under native HDR10 moves HDR to tone mapping and tells the user. Refused while
  /// 4:4:4 is not supported.
  Q_INVOKABLE void requestChroma444(bool on);
  Q_INVOKABLE void chooseScreenOff(int mode);
  /// Within the configuration's limits.
  Q_INVOKABLE void chooseSize(int width, int height);
  /// A typed size counts only on the virtual display, and only when it changes the size; a side
  /// that is not a decimal number stays as it is.
  Q_INVOKABLE void commitTypedSize(const QString& width, const QString& height);

 signals:
  void changed();
  /// The configuration has changed: the size fields show its size again.
  void sizeFieldsReset();
  void toast(const QString& text);

 protected:
  /// Takes a configuration that a choice made.
  virtual void take(const StreamConfig& next) = 0;
  /// Asks whether this computer decodes 4:4:4; until the answer, it counts as supported.
  void askChroma444Support();

 private:
  bool chroma444Supported_ = true;
};

}  // namespace quorvane::app
