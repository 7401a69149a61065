#include "app/session/remote_entry_list.h"

#include <algorithm>

#include "app/services/host_manager.h"

namespace quorvane::app {

QList<RemoteFileEntry> sortedRemoteEntries(QList<RemoteFileEntry> entries, RemoteSortField field,
                                           bool ascending) {
  const auto before = [field, ascending](const RemoteFileEntry& a, const RemoteFileEntry& b) {
    if (a.isDir != b.isDir) return a.isDir;
    const auto ordered = [ascending](const auto& x, const auto& y) { return ascending ? x < y : y < x; };
    if (field == RemoteSortField::Size && a.size != b.size) return ordered(a.size, b.size);
    if (field == RemoteSortField::Mtime && a.mtime != b.mtime) return ordered(a.mtime, b.mtime);
    const int byName = a.name.toLower().compare(b.name.toLower());
    return ascending ? byName < 0 : byName > 0;
  };
  std::ranges::stable_sort(entries, before);
  return entries;
}

int RemoteEntryList::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : count();
}

QVariant RemoteEntryList::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= count()) return {};
  const RemoteFileEntry& entry = entries_[index.row()];
  switch (role) {
    case NameRole:
      return entry.name;
    case PathRole:
      return entry.path;
    case IsDirRole:
      return entry.isDir;
    case SizeTextRole:
      return HostManager::formatFileSize(entry.size);
    case SelectedRole:
      return !entry.isDir && selected_.contains(entry.path);
    default:
      return {};
  }
}

QHash<int, QByteArray> RemoteEntryList::roleNames() const {
  return {{NameRole, "name"},
          {PathRole, "path"},
          {IsDirRole, "isDir"},
          {SizeTextRole, "sizeText"},
          {SelectedRole, "selected"}};
}

void RemoteEntryList::setEntries(const QList<RemoteFileEntry>& entries) {
  if (entries == entries_) return;
  const bool countChanges = entries.size() != entries_.size();
  beginResetModel();
  entries_ = entries;
  endResetModel();
  if (countChanges) emit countChanged();
}

void RemoteEntryList::setSelected(const QSet<QString>& selected) {
  const QSet<QString> before = std::exchange(selected_, selected);
  for (int row = 0; row < count(); ++row) {
    const QString& path = entries_[row].path;
    if (before.contains(path) != selected_.contains(path)) {
      emit dataChanged(index(row), index(row), {SelectedRole});
    }
  }
}

}  // namespace quorvane::app
