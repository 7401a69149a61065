#pragma once

#include <QObject>
#include <QQuickView>
#include <QVariantList>
#include <functional>
#include <memory>

#include "engine/panel/hud_layout.h"

namespace quorvane::engine {

/// The panel's window: frameless, above other windows, never taking the keyboard focus. It draws the
/// cards that it is given and reports clicks and the pointer. Main thread only.
class HudPanelView : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)

 public:
  using OnClick = std::function<void(const QString& cardId, const QString& actionId)>;
  using OnHover = std::function<void(bool inside)>;

  HudPanelView(OnClick onClick, OnHover onHover);
  ~HudPanelView() override;

  /// Places the window and draws the cards, newest on top; `cards` and `layout` match one to one.
  void show(const std::vector<HudCardModel>& cards, const HudPanelLayout& layout);
  void hide();

  [[nodiscard]] QQuickView& window() { return *window_; }
  [[nodiscard]] QVariantList cards() const { return cards_; }
  [[nodiscard]] QVariantMap colors() const;

  /// The width of an action label in the buttons' type.
  [[nodiscard]] static double labelWidth(const QString& label);
  /// The screen's free area; a stand-in when there is no screen.
  [[nodiscard]] static QRectF visibleFrame();

  Q_INVOKABLE void click(const QString& cardId, const QString& actionId);
  Q_INVOKABLE void hover(bool inside);

 signals:
  void cardsChanged();

 private:
  const OnClick onClick_;
  const OnHover onHover_;
  QVariantList cards_;
  std::unique_ptr<QQuickView> window_;
};

}  // namespace quorvane::engine
