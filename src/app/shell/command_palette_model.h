#pragma once

#include <QtQml/qqmlregistration.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "app/shell/command_entries.h"

namespace quorvane::app {

class AuthService;
class HostManager;
class LocalStore;

/// The command palette's state for one opening: the query, the highlighted row and the rows,
/// read afresh from the services on every change of either (the palette does not follow the
/// services by itself). Choosing a row first asks for the palette to close, then acts: sessions
/// start through `connectRequested`, tabs change through `tabRequested`. Main thread.
class CommandPaletteModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY highlightChanged)
  Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
  Q_PROPERTY(int highlighted READ highlighted NOTIFY highlightChanged)

 public:
  /// Uses the installed services.
  explicit CommandPaletteModel(QObject* parent = nullptr);
  CommandPaletteModel(LocalStore& store, AuthService& auth, HostManager* hostManager,
                      QObject* parent = nullptr);

  [[nodiscard]] QString query() const { return query_; }
  /// Highlights the first row again.
  void setQuery(const QString& query);
  /// Each row: group, showsGroup (its group's heading stands above it), title, subtitle, icon,
  /// badge ("" for none), hasStatus, online. Told only when it differs, so that rows on screen stay.
  [[nodiscard]] QVariantList entries() const { return shown_; }
  /// The highlighted row, within the list; 0 when it is empty.
  [[nodiscard]] int highlighted() const;
  [[nodiscard]] const QList<CommandEntry>& rows() const { return rows_; }

  /// Arrows: both wrap around; nothing happens without rows.
  Q_INVOKABLE void moveDown();
  Q_INVOKABLE void moveUp();
  /// The pointer is over a row.
  Q_INVOKABLE void hover(int index);
  /// Enter: runs the highlighted row; nothing without rows.
  Q_INVOKABLE void runHighlighted();
  Q_INVOKABLE void run(int index);

 signals:
  void entriesChanged();
  void highlightChanged();
  /// Emitted before any action runs.
  void closeRequested();
  /// "deviceId", "displayName", "hostIp", "hostPort", "isP2p", "password", for the connect flow.
  void connectRequested(const QVariantMap& target);
  void tabRequested(int index);

 private:
  void rebuild();
  void perform(const CommandAction& action);

  LocalStore* store_;
  AuthService* auth_;
  HostManager* host_;
  QString query_;
  int selected_ = 0;
  QList<CommandEntry> rows_;
  QVariantList shown_;
};

}  // namespace quorvane::app
