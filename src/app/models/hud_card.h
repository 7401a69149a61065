#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quorvane::app {

/// One button of a corner card. A value.
struct HudAction {
  QString id;     ///< Reported back when pressed.
  QString label;  ///< The button text.
  QString style;  ///< "primary", "secondary" or "danger".

  /// "id", "label", "style".
  [[nodiscard]] QVariantMap toMap() const;

  friend bool operator==(const HudAction&, const HudAction&) = default;
};

/// One card of the native corner notification panel. A card with a known id replaces that card.
struct HudCard {
  QString id;
  QString category;  ///< "connection", "network", "clipboard", "transfer", "transfer_done", "approval".
  QString title;
  QString subtitle;
  std::optional<double> progress;  ///< 0..1; none shows no progress bar.
  int autoDismissMs = 0;           ///< 0 keeps the card.
  bool collapsible = false;
  QList<HudAction> actions;  ///< In display order.

  /// "id", "category", "title", "subtitle", "progress" (-1.0 when none), "autoDismissMs",
  /// "collapsible" and "actions" (a list of action maps).
  [[nodiscard]] QVariantMap toMap() const;

  friend bool operator==(const HudCard&, const HudCard&) = default;
};

}  // namespace quorvane::app
