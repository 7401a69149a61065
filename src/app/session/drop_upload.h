#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

#include "app/services/live_file_transfer_controller.h"
#include "app/session/dropped_files.h"

namespace quorvane::app {

class CornerHudService;

/// What a drop came to, and the closing card's texts for it. A value.
struct DropOutcome {
  int total = 0;
  int done = 0;
  int failed = 0;
  bool canceled = false;
  bool interrupted = false;  ///< The session ended first.
  QString lastError;

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString subtitle() const;
};

/// One drop of local files onto a live session window. It makes the drop's folders below the remote
/// Desktop, sends every file through the session's transfer queue, keeps one progress card whose
/// cancel stops the whole drop, and closes with a card that says what really arrived. Main thread.
class DropUpload : public QObject {
  Q_OBJECT

 public:
  /// `batchId` names the drop's card.
  DropUpload(LiveFileTransferController& transfers, CornerHudService& cards, QList<DroppedFile> files,
             QString batchId, QObject* parent = nullptr);
  /// A drop still running when it goes closes its card as interrupted.
  ~DropUpload() override;

  void start();
  /// Stops every file of the drop that has not arrived yet.
  void cancel();
  [[nodiscard]] bool isFinished() const { return finished_; }
  [[nodiscard]] const DropOutcome& outcome() const { return outcome_; }

 signals:
  void finished();

 private:
  void makeNextFolder(QStringList folders);
  void enqueue();
  void follow();
  void showProgress(int index, double fileProgress);
  void finish();

  QPointer<LiveFileTransferController> transfers_;
  CornerHudService& cards_;
  QList<DroppedFile> files_;
  QString batchId_;
  QList<qint64> taskIds_;
  DropOutcome outcome_;
  bool finished_ = false;
};

}  // namespace quorvane::app
