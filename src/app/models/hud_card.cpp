#include "app/models/hud_card.h"

namespace quorvane::app {

QVariantMap HudAction::toMap() const {
  return {{QStringLiteral("id"), id}, {QStringLiteral("label"), label}, {QStringLiteral("style"), style}};
}

QVariantMap HudCard::toMap() const {
  QVariantList actionMaps;
  for (const HudAction& action : actions) actionMaps.append(action.toMap());
  return {
      {QStringLiteral("id"), id},
      {QStringLiteral("category"), category},
      {QStringLiteral("title"), title},
      {QStringLiteral("subtitle"), subtitle},
      {QStringLiteral("progress"), progress.value_or(-1.0)},
      {QStringLiteral("autoDismissMs"), autoDismissMs},
      {QStringLiteral("collapsible"), collapsible},
      {QStringLiteral("actions"), actionMaps},
  };
}

}  // namespace quorvane::app
