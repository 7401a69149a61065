#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/models/account_device.h"
#include "app/models/saved_device.h"
#include "app/shell/connect_flow.h"

namespace quorvane::app {

/// What choosing one row of the command palette does.
struct CommandAction {
  enum class Kind { Connect, SelectTab, ToggleTheme, ToggleHost, RefreshDevices };

  Kind kind = Kind::SelectTab;
  ConnectTarget target;  ///< For `Connect`.
  int tab = 0;           ///< For `SelectTab`.

  friend bool operator==(const CommandAction&, const CommandAction&) = default;
};

/// One row of the command palette.
struct CommandEntry {
  QString group;
  QString title;
  QString subtitle;
  QString icon;
  CommandAction action;
  std::optional<QString> badge;
  std::optional<bool> online;  ///< Present: the row shows a status dot.
};

/// What the palette's rows are made of, read from the services when the palette is drawn.
struct CommandSources {
  QList<AccountDevice> accountDevices;
  QList<SavedDevice> savedDevices;
  QString hostCode;  ///< This computer's own code: it is never offered as a target.
  bool dark = false;
  bool hostRunning = false;
  int hostUdpPort = 0;
};

/// The palette's rows for a query, in their fixed order: the account's computers (online first,
/// then the most recently seen), the saved devices that are not account computers, the four tab
/// shortcuts and the three quick commands. A query, trimmed and without regard to case, keeps the
/// rows whose title, subtitle or group contains it.
[[nodiscard]] QList<CommandEntry> buildCommandEntries(const CommandSources& sources, const QString& query);

}  // namespace quorvane::app
