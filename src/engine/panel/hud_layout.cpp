#include "engine/panel/hud_layout.h"

#include <QPainterPath>
#include <algorithm>
#include <map>

namespace quorvane::engine {
namespace {

constexpr double kCollapsedHeight = 44;
constexpr double kTitleOnlyHeight = 58;
constexpr double kSubtitleExtra = 18;
constexpr double kProgressExtra = 14;
constexpr double kShortestButton = 54;
constexpr double kWidestButton = 140;
constexpr double kButtonGap = 8;
constexpr double kButtonRightMargin = 12;
constexpr double kButtonHeight = 22;
constexpr double kButtonBottom = 10;
constexpr double kContentLeft = 16;

/// A frame given from a card's bottom edge upwards, as a rectangle from its top.
QRectF fromBottom(double cardHeight, double x, double y, double width, double height) {
  return {x, cardHeight - y - height, width, height};
}

}  // namespace

double HudLayout::cardHeight(const HudCardModel& card) {
  if (card.collapsed) return kCollapsedHeight;
  double height = kTitleOnlyHeight;
  if (!card.subtitle.isEmpty()) height += kSubtitleExtra;
  if (card.progress >= 0) height += kProgressExtra;
  if (!card.actions.empty()) height += kActionRow;
  return height;
}

HudPanelLayout HudLayout::layout(const std::vector<HudCardModel>& cards, const QRectF& visibleFrame,
                                 const TextWidth& textWidth) {
  HudPanelLayout panel;
  if (cards.empty()) return panel;
  double total = kCardGap * static_cast<double>(cards.size() - 1);
  for (const HudCardModel& card : cards) total += cardHeight(card);
  panel.window = QRectF(visibleFrame.right() - kCardWidth - kScreenMargin,
                        visibleFrame.bottom() - kScreenMargin - total, kCardWidth, total);
  double fromBottomEdge = 0;
  for (const HudCardModel& card : cards) {
    const double height = cardHeight(card);
    const QRectF frame(0, total - fromBottomEdge - height, kCardWidth, height);
    panel.cards.push_back(layoutCard(card, frame, textWidth));
    fromBottomEdge += height + kCardGap;
  }
  return panel;
}

HudCardLayout HudLayout::layoutCard(const HudCardModel& card, const QRectF& frame,
                                    const TextWidth& textWidth) {
  const double w = frame.width();
  const double h = frame.height();
  HudCardLayout view{.frame = frame,
                     .accentBar = fromBottom(h, 4, 10, 3, h - 20),
                     .closeButton = fromBottom(h, w - 30, h - 28, 20, 20)};
  if (card.collapsed) {
    view.title = fromBottom(h, 14, 6, w - 50, h - 12);
    return view;
  }
  view.title = fromBottom(h, kContentLeft, h - 28, w - 52, 18);
  double y = h - 48;
  if (!card.subtitle.isEmpty()) {
    view.subtitle = fromBottom(h, kContentLeft, y, w - 28, 16);
    y -= 18;
  }
  if (card.progress >= 0) view.progressBar = fromBottom(h, kContentLeft, y + 2, w - 28, 8);
  double x = kContentLeft;
  for (const HudActionModel& action : card.actions) {
    const double fitted = textWidth(action.label) + kButtonPadding;
    const double width = std::clamp(fitted + kButtonGap, kShortestButton, kWidestButton);
    if (x + width > w - kButtonRightMargin) break;
    view.buttons.push_back({.actionId = action.id,
                            .label = action.label,
                            .style = action.style,
                            .frame = fromBottom(h, x, kButtonBottom, width, kButtonHeight)});
    x += width + kButtonGap;
  }
  return view;
}

QRegion HudLayout::cardsRegion(const HudPanelLayout& panel) {
  QRegion region;
  for (const HudCardLayout& card : panel.cards) {
    QPainterPath outline;
    outline.addRoundedRect(card.frame, kCardRadius, kCardRadius);
    region += QRegion(outline.toFillPolygon().toPolygon());
  }
  return region;
}

QColor HudLayout::accentColor(const QString& category) {
  static const std::map<QString, QColor> kAccents = {{"connection", QColor::fromRgbF(0.18F, 0.80F, 0.44F)},
                                                     {"approval", QColor::fromRgbF(0.96F, 0.65F, 0.14F)},
                                                     {"transfer", QColor::fromRgbF(0.23F, 0.51F, 0.96F)},
                                                     {"transfer_done", QColor::fromRgbF(0.06F, 0.73F, 0.51F)},
                                                     {"network", QColor::fromRgbF(0.39F, 0.40F, 0.95F)},
                                                     {"clipboard", QColor::fromRgbF(0.58F, 0.64F, 0.72F)},
                                                     {"tunnel", QColor::fromRgbF(0.05F, 0.65F, 0.91F)}};
  const auto found = kAccents.find(category);
  return found == kAccents.end() ? QColor() : found->second;
}

}  // namespace quorvane::engine
