#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include "app/services/remote_file_entry.h"

namespace quorvane::app {

/// The columns a remote listing can be sorted by, in the order the sort chips show them.
enum class RemoteSortField { Name, Mtime, Size };

/// A sorted copy of a listing: folders first whatever the direction, then by size or time, and by
/// the names in lower case where those are equal (and always for the name), each reversed when
/// descending.
[[nodiscard]] QList<RemoteFileEntry> sortedRemoteEntries(QList<RemoteFileEntry> entries,
                                                         RemoteSortField field, bool ascending);

/// The rows of the file browser's listing, with their ticks. A new listing resets the rows; a tick
/// changes only its row, so that the view keeps its place. Main thread.
class RemoteEntryList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A file browser makes its own.")
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { NameRole = Qt::UserRole + 1, PathRole, IsDirRole, SizeTextRole, SelectedRole };

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  [[nodiscard]] int count() const { return static_cast<int>(entries_.size()); }
  [[nodiscard]] const QList<RemoteFileEntry>& entries() const { return entries_; }
  /// Nothing happens when the rows are already these.
  void setEntries(const QList<RemoteFileEntry>& entries);
  /// Tells the rows whose tick differs from `selected`.
  void setSelected(const QSet<QString>& selected);

  // A row's taps, passed on to the browser.
  Q_INVOKABLE void openFolder(const QString& path) { emit folderAsked(path); }
  Q_INVOKABLE void toggle(const QString& path) { emit toggleAsked(path); }
  Q_INVOKABLE void download(const QString& path) { emit downloadAsked(path); }

 signals:
  void countChanged();
  void folderAsked(const QString& path);
  void toggleAsked(const QString& path);
  void downloadAsked(const QString& path);

 private:
  QList<RemoteFileEntry> entries_;
  QSet<QString> selected_;
};

}  // namespace quorvane::app
