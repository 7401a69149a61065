#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include "app/services/live_file_transfer_controller.h"

namespace quorvane::app {

/// What the corner pill shows of a session's background transfers: nothing while the banner is
/// idle, else a card, or a round badge while folded. The fold lasts as long as the pill, so a
/// folded pill stays folded for later batches. Main thread.
class LiveTransferPillModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  /// The session's LiveFileTransferController.
  Q_PROPERTY(QObject* controller READ controllerObject WRITE setController NOTIFY changed)
  Q_PROPERTY(bool collapsed READ collapsed WRITE setCollapsed NOTIFY changed)
  Q_PROPERTY(int face READ faceValue NOTIFY changed)
  /// `TransferBannerState` as a number: 0 idle, 1 running, 2 done, 3 error.
  Q_PROPERTY(int state READ stateValue NOTIFY changed)
  Q_PROPERTY(bool isUpload READ isUpload NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString detail READ detail NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
  Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)

 public:
  enum Face { None, Badge, Card };
  Q_ENUM(Face)

  explicit LiveTransferPillModel(QObject* parent = nullptr);

  [[nodiscard]] QObject* controllerObject() const { return controller_; }
  void setController(QObject* controller);
  [[nodiscard]] bool collapsed() const { return collapsed_; }
  void setCollapsed(bool collapsed);

  [[nodiscard]] Face face() const;
  [[nodiscard]] int faceValue() const { return face(); }
  [[nodiscard]] TransferBannerState state() const;
  [[nodiscard]] int stateValue() const { return static_cast<int>(state()); }
  [[nodiscard]] bool isUpload() const;
  [[nodiscard]] QString title() const;
  /// The finished batch's last name under the title; empty otherwise.
  [[nodiscard]] QString detail() const;
  /// Full when done, else the banner's, within 0..1.
  [[nodiscard]] double progress() const;
  [[nodiscard]] QString percentText() const;
  [[nodiscard]] QString speedText() const;
  /// The position of the file in flight, such as "2/3"; empty without a count.
  [[nodiscard]] QString countText() const;

 signals:
  void changed();

 private:
  QPointer<LiveFileTransferController> controller_;
  bool collapsed_ = false;
};

}  // namespace quorvane::app
