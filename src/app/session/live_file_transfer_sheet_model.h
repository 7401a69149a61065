#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include "app/services/live_file_transfer_controller.h"
#include "app/session/remote_entry_list.h"

namespace quorvane::app {

/// The remote file browser while it is shown: what it shows of a session's file transfers, and its
/// own sort, ticks, notice and queue panel, which start afresh each time it opens. Every operation
/// goes to the controller, which owns the listing, the history and the queue and outlives the
/// browser. Main thread.
class LiveFileTransferSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  /// The session's LiveFileTransferController.
  Q_PROPERTY(QObject* controller READ controllerObject WRITE setController NOTIFY controllerChanged)
  Q_PROPERTY(quorvane::app::RemoteEntryList* entries READ entries CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY changed)
  /// The sort column as a number: 0 name, 1 time, 2 size.
  Q_PROPERTY(int sortField READ sortFieldValue NOTIFY sortChanged)
  Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
  /// The sort chips' labels, the active one with the direction's arrow.
  Q_PROPERTY(QStringList sortLabels READ sortLabels NOTIFY sortChanged)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
  Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
  Q_PROPERTY(bool showQueue READ showQueue NOTIFY changed)
  Q_PROPERTY(bool hasQueue READ hasQueue NOTIFY changed)
  Q_PROPERTY(QString queueChipText READ queueChipText NOTIFY changed)
  Q_PROPERTY(bool hasActiveTransfer READ hasActiveTransfer NOTIFY changed)
  /// One map per task, the newest first: "isUpload", "name", "status" and "failed".
  Q_PROPERTY(QVariantList queueRows READ queueRows NOTIFY queueRowsChanged)

 public:
  static constexpr int kNoticeMs = 3000;

  explicit LiveFileTransferSheetModel(QObject* parent = nullptr);

  [[nodiscard]] QObject* controllerObject() const { return controller_; }
  /// Takes the controller and starts on its roots when it shows nothing yet.
  void setController(QObject* controller);
  [[nodiscard]] RemoteEntryList* entries() { return &entries_; }

  [[nodiscard]] QString subtitle() const;
  [[nodiscard]] bool loading() const;
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] bool canGoUp() const;
  [[nodiscard]] RemoteSortField sortField() const { return sortField_; }
  [[nodiscard]] int sortFieldValue() const { return static_cast<int>(sortField_); }
  [[nodiscard]] bool sortAscending() const { return sortAscending_; }
  [[nodiscard]] int selectedCount() const { return static_cast<int>(selected_.size()); }
  [[nodiscard]] QString selectionText() const;
  [[nodiscard]] QString notice() const { return notice_; }
  [[nodiscard]] bool showQueue() const { return showQueue_ && hasQueue(); }
  [[nodiscard]] bool hasQueue() const;
  [[nodiscard]] QString queueChipText() const;
  [[nodiscard]] bool hasActiveTransfer() const;
  [[nodiscard]] QVariantList queueRows() const { return queueRows_; }

  [[nodiscard]] QStringList sortLabels() const;
  Q_INVOKABLE void toggleSort(int field);
  Q_INVOKABLE void toggleSelected(const QString& path);
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE void toggleQueue();

  Q_INVOKABLE void goUp();
  Q_INVOKABLE void refresh();
  /// A folder's row: the browser enters it.
  Q_INVOKABLE void openFolder(const QString& path);
  /// One file's download button.
  Q_INVOKABLE void downloadOne(const QString& path);
  Q_INVOKABLE void downloadSelected();
  /// Asks for local files and uploads them into the folder shown.
  Q_INVOKABLE void upload();
  /// True when the new-folder dialog may open; at the roots it flashes why not.
  Q_INVOKABLE bool mayCreateFolder();
  Q_INVOKABLE void createFolder(const QString& name);
  Q_INVOKABLE void cancelAll();
  Q_INVOKABLE void clearFinished();

  /// Shows `text` under the header for three seconds.
  void flashNotice(const QString& text);

 signals:
  void controllerChanged();
  void changed();
  void sortChanged();
  void selectionChanged();
  void noticeChanged();
  void queueRowsChanged();

 private:
  void sync();
  void setSelection(QSet<QString> selected);
  void flashQueued(int count);
  [[nodiscard]] QVariantList buildQueueRows() const;

  QPointer<LiveFileTransferController> controller_;
  RemoteEntryList entries_;
  RemoteSortField sortField_ = RemoteSortField::Name;
  bool sortAscending_ = true;
  QSet<QString> selected_;
  QString notice_;
  QTimer noticeTimer_;
  bool showQueue_ = false;
  QVariantList queueRows_;
};

}  // namespace quorvane::app
