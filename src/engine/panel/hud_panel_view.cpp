#include "engine/panel/hud_panel_view.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "engine/desktop/main_window.h"

namespace quorvane::engine {
namespace {

constexpr QRectF kNoScreen(0, 0, 1280, 800);
/// Pixels of the buttons' type; QML sizes type in whole pixels.
constexpr int kButtonTextSize = 12;
const QColor kSystemRed(255, 59, 48);

QFont buttonFont() {
  QFont font("Noto Sans CJK SC");
  font.setPixelSize(kButtonTextSize);
  font.setWeight(QFont::Medium);
  return font;
}

bool isDark() {
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor accent() {
  return QGuiApplication::palette().color(QPalette::Highlight);
}

QVariant optionalRect(const std::optional<QRectF>& rect) {
  return rect ? QVariant(*rect) : QVariant();
}

QVariantMap cardMap(const HudCardModel& card, const HudCardLayout& view, QObject* panel,
                    const QVariantMap& colors) {
  QVariantList buttons;
  for (const HudButtonLayout& button : view.buttons) {
    QColor fill;
    if (button.style == "primary") fill = accent();
    if (button.style == "danger") fill = kSystemRed;
    buttons.append(QVariantMap{{"actionId", button.actionId},
                               {"label", button.label},
                               {"frame", button.frame},
                               {"cardId", card.id},
                               {"panel", QVariant::fromValue(panel)},
                               {"colors", colors},
                               {"fill", fill.isValid() ? QVariant(fill) : QVariant()}});
  }
  const QColor bar = HudLayout::accentColor(card.category);
  return {{"id", card.id},
          {"panel", QVariant::fromValue(panel)},
          {"colors", colors},
          {"frame", view.frame},
          {"radius", HudLayout::kCardRadius},
          {"collapsed", card.collapsed},
          {"accent", bar.isValid() ? bar : accent()},
          {"accentBar", view.accentBar},
          {"closeButton", view.closeButton},
          {"title", card.title},
          {"titleFrame", view.title},
          {"subtitle", card.subtitle},
          {"subtitleFrame", optionalRect(view.subtitle)},
          {"progress", std::clamp(card.progress, 0.0, 1.0)},
          {"progressFrame", optionalRect(view.progressBar)},
          {"buttons", buttons}};
}

}  // namespace

HudPanelView::HudPanelView(OnClick onClick, OnHover onHover)
    : onClick_(std::move(onClick)), onHover_(std::move(onHover)), window_(std::make_unique<QQuickView>()) {
  window_->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                    Qt::WindowDoesNotAcceptFocus);
  QSurfaceFormat format = window_->format();
  format.setAlphaBufferSize(8);
  window_->setFormat(format);
  window_->setColor(Qt::transparent);
  window_->setResizeMode(QQuickView::SizeRootObjectToView);
  window_->setInitialProperties({{"panel", QVariant::fromValue(static_cast<QObject*>(this))}});
  window_->setSource(QUrl("qrc:/quorvane/panel/CornerPanel.qml"));
  window_->resize(static_cast<int>(HudLayout::kCardWidth), 80);
}

HudPanelView::~HudPanelView() = default;

void HudPanelView::show(const std::vector<HudCardModel>& cards, const HudPanelLayout& layout) {
  QVariantList maps;
  for (size_t i = 0; i < cards.size() && i < layout.cards.size(); ++i)
    maps.append(cardMap(cards[i], layout.cards[i], this, colors()));
  cards_ = maps;
  window_->setGeometry(layout.window.toAlignedRect());
  window_->setMask(HudLayout::cardsRegion(layout));
  window_->setProperty(desktop::kNothingToShow, false);
  emit cardsChanged();
  window_->show();
}

void HudPanelView::hide() {
  cards_.clear();
  emit cardsChanged();
  // Out of sight also when the app comes back from the tray, and taking no input where cards were.
  window_->setProperty(desktop::kNothingToShow, true);
  window_->setMask(QRegion());
  window_->hide();
}

QVariantMap HudPanelView::colors() const {
  const bool dark = isDark();
  return {{"backdrop", dark ? QColor(30, 30, 32, 224) : QColor(246, 246, 248, 235)},
          {"border", QColor(255, 255, 255, 36)},
          {"label", dark ? QColor(255, 255, 255, 230) : QColor(0, 0, 0, 217)},
          {"secondary", dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153)},
          {"buttonFill", dark ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 18)},
          {"track", dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 26)},
          {"accent", accent()}};
}

double HudPanelView::labelWidth(const QString& label) {
  return QFontMetricsF(buttonFont()).horizontalAdvance(label);
}

QRectF HudPanelView::visibleFrame() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
  return screen == nullptr ? kNoScreen : QRectF(screen->availableGeometry());
}

void HudPanelView::click(const QString& cardId, const QString& actionId) {
  // The click may rebuild the cards, the clicked one among them: not while its handler runs.
  QMetaObject::invokeMethod(
      this,
      [this, cardId, actionId] {
        if (onClick_) onClick_(cardId, actionId);
      },
      Qt::QueuedConnection);
}

void HudPanelView::hover(bool inside) {
  if (onHover_) onHover_(inside);
}

}  // namespace quorvane::engine
