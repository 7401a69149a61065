#include "engine/panel/hud_card_model.h"

#include <QVariantList>
#include <algorithm>
#include <cmath>

namespace quorvane::engine {
namespace {

QString textOr(const QVariantMap& map, const QString& key, const QString& fallback) {
  const QVariant value = map.value(key);
  return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

std::vector<HudActionModel> actionsOf(const QVariant& value) {
  if (value.typeId() != QMetaType::QVariantList) return {};
  std::vector<HudActionModel> actions;
  for (const QVariant& entry : value.toList()) {
    if (entry.typeId() != QMetaType::QVariantMap) return {};
    const QVariantMap map = entry.toMap();
    HudActionModel action{.id = textOr(map, "id", ""),
                          .label = textOr(map, "label", ""),
                          .style = textOr(map, "style", "secondary")};
    if (!action.id.isEmpty() && !action.label.isEmpty()) actions.push_back(std::move(action));
  }
  return actions;
}

}  // namespace

std::optional<HudCardModel> HudCardModel::fromMap(const QVariantMap& map) {
  const QString id = textOr(map, "id", "");
  if (id.isEmpty()) return std::nullopt;
  HudCardModel card{.id = id};
  card.category = textOr(map, "category", card.category);
  card.title = textOr(map, "title", "");
  card.subtitle = textOr(map, "subtitle", "");
  if (const QVariant progress = map.value("progress"); isNumber(progress))
    card.progress = progress.toDouble();
  if (const QVariant dismiss = map.value("autoDismissMs"); isNumber(dismiss)) {
    const double ms = std::trunc(dismiss.toDouble());
    card.autoDismissMs = std::isfinite(ms) ? static_cast<int64_t>(std::clamp(ms, -9.0e15, 9.0e15)) : 0;
  }
  if (const QVariant collapsible = map.value("collapsible"); collapsible.typeId() == QMetaType::Bool)
    card.collapsible = collapsible.toBool();
  card.actions = actionsOf(map.value("actions"));
  return card;
}

}  // namespace quorvane::engine
