#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

#include "app/services/remote_engine.h"
#include "app/session/dropped_files.h"

namespace quorvane::app {

class CornerHudService;

/// What a drop came to, and the closing card's texts for it. A value.
struct DropOutcome {
  int total = 0;
  int accepted = 0;  ///< Files that the engine took to send over the session's own streams.

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString subtitle() const;
};

/// One drop of local files onto a live session window. Each file in turn gets the drop's progress
/// card, whose cancel stops that file (a cancelled file is not counted), and is handed to the engine, which
/// sends it to the remote Desktop over the session's file streams; a closing card in the same place counts
/// what the engine took. The files' progress is not followed beyond that. It runs to its end on its own and
/// then deletes itself. Main thread.
class DropUpload : public QObject {
  Q_OBJECT

 public:
  /// The lanes that a dropped file may use.
  static constexpr int kLanes = 2;

  /// `batchId` names the drop's card; `nextTransferId` hands out the screen's transfer ids.
  DropUpload(CornerHudService& cards, QList<DroppedFile> files, QString batchId,
             std::function<qint64()> nextTransferId, QObject* parent = nullptr);

  void start();
  [[nodiscard]] bool isFinished() const { return finished_; }
  [[nodiscard]] const DropOutcome& outcome() const { return outcome_; }

 signals:
  void finished();

 private:
  void send(int index);
  void finish();

  RemoteEngine engine_;
  CornerHudService& cards_;
  QList<DroppedFile> files_;
  QString batchId_;
  std::function<qint64()> nextTransferId_;
  QSet<qint64> canceled_;  ///< Transfer ids whose cancel the user asked for.
  DropOutcome outcome_;
  bool finished_ = false;
};

}  // namespace quorvane::app
