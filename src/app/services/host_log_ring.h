#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <utility>

namespace quorvane::app {

/// The newest lines of the host agent and of its manager, numbered from 1, so that a reader can fetch
/// only what came since it last looked. Used from the user interface's event loop.
class HostLogRing {
 public:
  static constexpr size_t kCapacity = 300;

  struct Record {
    QString line;
    qint64 seq = 0;
  };

  void append(QString line) {
    records_.push_back({std::move(line), ++seq_});
    while (records_.size() > kCapacity) records_.pop_front();
  }

  [[nodiscard]] qint64 seq() const { return seq_; }
  [[nodiscard]] const std::deque<Record>& records() const { return records_; }

  /// The newest number, and the lines numbered above `seq` that are still kept, oldest first.
  [[nodiscard]] std::pair<qint64, QStringList> since(qint64 seq) const {
    QStringList lines;
    for (const Record& record : records_) {
      if (record.seq > seq) lines.append(record.line);
    }
    return {seq_, lines};
  }

 private:
  std::deque<Record> records_;
  qint64 seq_ = 0;
};

}  // namespace quorvane::app
