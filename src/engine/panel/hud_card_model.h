#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace quorvane::engine {

struct HudActionModel {
  QString id;
  QString label;
  QString style = "secondary";  ///< "primary", "danger" or anything else.

  friend bool operator==(const HudActionModel&, const HudActionModel&) = default;
};

/// One card of the corner panel.
struct HudCardModel {
  QString id;
  QString category = "network";
  QString title;
  QString subtitle;
  double progress = -1;       ///< Below 0: no progress bar.
  int64_t autoDismissMs = 0;  ///< 0 or below: never.
  bool collapsible = false;
  bool collapsed = false;
  std::vector<HudActionModel> actions;
  double updatedAt = 0;  ///< Seconds since 1970 of the last show, update, expand or hover.

  /// Reads the card map; nothing without a usable "id". Wrong types count as missing.
  [[nodiscard]] static std::optional<HudCardModel> fromMap(const QVariantMap& map);
};

}  // namespace quorvane::engine
