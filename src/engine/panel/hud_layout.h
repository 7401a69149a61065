#pragma once

#include <QColor>
#include <QRectF>
#include <QRegion>
#include <functional>
#include <vector>

#include "engine/panel/hud_card_model.h"

namespace quorvane::engine {

/// Where one action button of a card goes, relative to the card, y downwards.
struct HudButtonLayout {
  QString actionId;
  QString label;
  QString style;
  QRectF frame;
};

/// One card, placed in the panel with y downwards.
struct HudCardLayout {
  QRectF frame;
  QRectF accentBar;
  QRectF closeButton;
  QRectF title;  ///< The whole title line of a collapsed card, which expands it.
  std::optional<QRectF> subtitle;
  std::optional<QRectF> progressBar;
  std::vector<HudButtonLayout> buttons;  ///< Only those that fit.
};

struct HudPanelLayout {
  QRectF window;  ///< In screen coordinates, y downwards.
  std::vector<HudCardLayout> cards;
};

/// The panel's geometry: cards stacked from the bottom up, oldest lowest, in the bottom-right corner
/// of the screen's free area.
class HudLayout {
 public:
  static constexpr double kCardWidth = 340;
  static constexpr double kCardGap = 10;
  static constexpr double kScreenMargin = 16;
  static constexpr double kActionRow = 32;
  static constexpr double kButtonPadding = 16;  ///< Around the label of a fitted button.
  static constexpr double kCardRadius = 12;

  /// The width of an action button's label.
  using TextWidth = std::function<double(const QString& label)>;

  [[nodiscard]] static double cardHeight(const HudCardModel& card);
  /// `visibleFrame` is the screen without its panels and docks.
  [[nodiscard]] static HudPanelLayout layout(const std::vector<HudCardModel>& cards,
                                             const QRectF& visibleFrame, const TextWidth& textWidth);
  [[nodiscard]] static HudCardLayout layoutCard(const HudCardModel& card, const QRectF& frame,
                                                const TextWidth& textWidth);
  /// The part of the panel's window that its cards cover, with their rounded corners: the gaps
  /// between cards and the corners outside them belong to the windows below, which matters where
  /// no compositor blends the window's transparent pixels (they would show black).
  [[nodiscard]] static QRegion cardsRegion(const HudPanelLayout& panel);
  /// An empty colour for a category without its own: the system's accent then applies.
  [[nodiscard]] static QColor accentColor(const QString& category);
};

}  // namespace quorvane::engine
