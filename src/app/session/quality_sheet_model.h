#pragma once

#include <QtQml/qqmlregistration.h>

#include <QString>
#include <QVariantMap>

#include "app/session/quality_choice_model.h"

namespace quorvane::app {

/// The pre-session quality sheet's working configuration: it starts from the configuration it is
/// given and reports each choice with `configChosen`; the caller stores it. It talks to no host.
/// Main thread.
class QualitySheetModel : public quorvane::app::QualityChoiceModel {
  Q_OBJECT
  QML_ELEMENT
  /// The configuration to start from, as `StreamConfig::toMap` gives it; read when set.
  Q_PROPERTY(QVariantMap initial READ initial WRITE setInitial NOTIFY changed)
  Q_PROPERTY(QString chroma444Subtitle READ chroma444Subtitle NOTIFY changed)
  Q_PROPERTY(QString hdrDescription READ hdrDescription NOTIFY changed)

 public:
  explicit QualitySheetModel(QObject* parent = nullptr);

  [[nodiscard]] StreamConfig config() const override { return config_; }
  [[nodiscard]] QVariantMap initial() const { return config_.toMap(); }
  void setInitial(const QVariantMap& config);
  [[nodiscard]] QString chroma444Subtitle() const;
  [[nodiscard]] QString hdrDescription() const;

  /// The virtual display at the window's size as it is (only the configuration's limits apply).
  Q_INVOKABLE void enableVirtualDisplay(int width, int height);

 signals:
  /// A choice was made: the configuration to keep, as `StreamConfig::toMap` gives it.
  void configChosen(const QVariantMap& config);

 protected:
  void take(const StreamConfig& next) override;

 private:
  StreamConfig config_;
};

}  // namespace quorvane::app
