#include "app/shell/command_palette_model.h"

#include "app/design/app_theme.h"
#include "app/services/auth_service.h"
#include "app/services/host_manager.h"
#include "app/services/local_store.h"
#include "app/shell/shell_services.h"

namespace quorvane::app {
namespace {

QVariantList rowMaps(const QList<CommandEntry>& rows) {
  QVariantList list;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const CommandEntry& row = rows[i];
    list.append(QVariantMap{
        {"group", row.group},
        {"showsGroup", i == 0 || rows[i - 1].group != row.group},
        {"title", row.title},
        {"subtitle", row.subtitle},
        {"icon", row.icon},
        {"badge", row.badge.value_or(QString())},
        {"hasStatus", row.online.has_value()},
        {"online", row.online.value_or(false)},
    });
  }
  return list;
}

}  // namespace

CommandPaletteModel::CommandPaletteModel(QObject* parent)
    : CommandPaletteModel(*ShellServices::current().store, *ShellServices::current().auth,
                          ShellServices::current().hostManager, parent) {}

CommandPaletteModel::CommandPaletteModel(LocalStore& store, AuthService& auth, HostManager* hostManager,
                                         QObject* parent)
    : QObject(parent), store_(&store), auth_(&auth), host_(hostManager) {
  rebuild();
}

void CommandPaletteModel::rebuild() {
  const bool hostRunning = host_ != nullptr && host_->isRunning();
  rows_ = buildCommandEntries({.accountDevices = auth_->accountDevices(),
                               .savedDevices = store_->devices(),
                               .hostCode = withoutWhitespace(store_->hostDeviceId()),
                               .dark = design::AppTheme::instance().dark(),
                               .hostRunning = hostRunning,
                               .hostUdpPort = hostRunning ? host_->activeUdpPort() : 0},
                              query_);
  QVariantList shown = rowMaps(rows_);
  if (shown != shown_) {
    shown_ = std::move(shown);
    emit entriesChanged();
  }
  emit highlightChanged();
}

void CommandPaletteModel::setQuery(const QString& query) {
  if (query == query_) return;
  query_ = query;
  selected_ = 0;
  rebuild();
}

int CommandPaletteModel::highlighted() const {
  return rows_.isEmpty() ? 0 : std::clamp(selected_, 0, int(rows_.size()) - 1);
}

void CommandPaletteModel::moveDown() {
  if (rows_.isEmpty()) return;
  selected_ = (highlighted() + 1) % int(rows_.size());
  rebuild();
}

void CommandPaletteModel::moveUp() {
  if (rows_.isEmpty()) return;
  const int count = int(rows_.size());
  selected_ = (highlighted() - 1 + count) % count;
  rebuild();
}

void CommandPaletteModel::hover(int index) {
  if (index == highlighted() || index < 0 || index >= rows_.size()) return;
  selected_ = index;
  rebuild();
}

void CommandPaletteModel::runHighlighted() {
  if (!rows_.isEmpty()) run(highlighted());
}

void CommandPaletteModel::run(int index) {
  if (index < 0 || index >= rows_.size()) return;
  const CommandAction action = rows_[index].action;
  emit closeRequested();
  perform(action);
}

void CommandPaletteModel::perform(const CommandAction& action) {
  using Kind = CommandAction::Kind;
  switch (action.kind) {
    case Kind::Connect:
      emit connectRequested({{"deviceId", action.target.deviceId},
                             {"displayName", action.target.displayName},
                             {"hostIp", action.target.hostIp},
                             {"hostPort", action.target.hostPort},
                             {"isP2p", action.target.isP2p},
                             {"password", action.target.password}});
      break;
    case Kind::SelectTab:
      emit tabRequested(action.tab);
      break;
    case Kind::ToggleTheme:
      store_->setThemeMode(design::AppTheme::instance().dark() ? ThemeMode::Light : ThemeMode::Dark);
      break;
    case Kind::ToggleHost:
      if (host_ == nullptr) break;
      if (host_->isRunning()) {
        (void)host_->stopHost();
      } else {
        (void)host_->startHost();
      }
      break;
    case Kind::RefreshDevices:
      (void)auth_->refreshAccountDevices();
      break;
  }
}

}  // namespace quorvane::app
