/*
 * Keeps the list of cards shown in a corner panel and redraws the panel whenever the list changes.
 * Calls to show or dismiss are queued to the thread this object lives on, where the timer and the
 * panel's callbacks also run, so `cards_` needs no lock. A timer tick collapses and expires cards
 * by their age since `updatedAt`. Every removal goes through removeAt, which reports it; the
 * caller then redraws.
 */
#include "engine/panel/corner_hud_manager.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>

#include "engine/panel/hud_panel_view.h"

namespace quorvane::engine {
namespace {

// Action ids handled here and not passed on as events; a card's own action must not use either of
// them.
const QString kClose = "__close__";
const QString kToggleCollapse = "__toggle_collapse__";
const QString kOpener = "xdg-open";

/// The absolute form of a path that names something; empty otherwise. An absolute path also cannot
/// pass for an option of the program that opens it.
QString existingPath(const QString& path) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  return info.exists() ? info.absoluteFilePath() : QString();
}

}  // namespace

CornerHudManager& CornerHudManager::shared() {
  // The thread of the first call becomes the object's own, and all queued work runs there.
  static auto* manager = new CornerHudManager();  // Lives as long as the process.
  return *manager;
}

CornerHudManager::CornerHudManager(Clock clock, Launcher launcher)
    : clock_(std::move(clock)), launcher_(std::move(launcher)) {
  // Only sets the period: the timer starts with the panel, when the first card arrives.
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &CornerHudManager::onTick);
}

CornerHudManager::~CornerHudManager() = default;

double CornerHudManager::wallClock() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

bool CornerHudManager::startDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

// The card is copied into the queued call, so the caller's map may go at once. Being queued even
// on the same thread, it takes effect only after this returns.
void CornerHudManager::showOrUpdate(const QVariantMap& card) {
  QMetaObject::invokeMethod(
      this, [this, card] { showOrUpdateOnMain(card); }, Qt::QueuedConnection);
}

void CornerHudManager::dismiss(const QString& cardId) {
  QMetaObject::invokeMethod(
      this, [this, cardId] { dismissOnMain(cardId); }, Qt::QueuedConnection);
}

bool CornerHudManager::revealInFolder(const QString& path) {
  if (path.isEmpty()) return false;
  // Only the opener's own outcome would tell of a path that names nothing, and it is not reported.
  const QString target = existingPath(path);
  // True means the request was accepted, not that anything opened; false is kept for an empty
  // path.
  if (target.isEmpty()) return true;
  // Opening the folder that holds it is as near as the desktop's file managers agree to come.
  const QString folder = QFileInfo(target).absolutePath();
  // For /a/b.txt the opener receives /a. The file check above has already run on the caller's
  // thread; only the launch is queued.
  QMetaObject::invokeMethod(
      this, [this, folder] { launcher_(kOpener, {folder}); }, Qt::QueuedConnection);
  return true;
}

bool CornerHudManager::openFile(const QString& path) {
  if (path.isEmpty()) return false;
  const QString target = existingPath(path);
  if (target.isEmpty()) return true;
  QMetaObject::invokeMethod(
      this, [this, target] { launcher_(kOpener, {target}); }, Qt::QueuedConnection);
  return true;
}

// Null until the first valid card has been shown.
QQuickView* CornerHudManager::panel() const {
  return panel_ ? &panel_->window() : nullptr;
}

void CornerHudManager::showOrUpdateOnMain(const QVariantMap& map) {
  std::optional<HudCardModel> card = HudCardModel::fromMap(map);
  // Rejected before ensurePanel, so a malformed card neither creates the panel nor starts the
  // timer.
  if (!card) return;
  ensurePanel();
  const double now = clock_();
  // Also restarts the age of a card that is only being updated, which puts off its expiry.
  card->updatedAt = now;
  const auto same =
      std::find_if(cards_.begin(), cards_.end(), [&](const auto& shown) { return shown.id == card->id; });
  if (same != cards_.end()) {
    // What the user collapsed stays collapsed through updates, unless the card can no longer be
    // collapsed. It also keeps its place in the list.
    card->collapsed = same->collapsed && card->collapsible;
    *same = std::move(*card);
    return relayout();
  }
  if (cards_.size() >= kMaxCards) {
    // Makes room by dropping the earliest card that would expire anyway, or else the first. With A
    // (no limit), B (5000 ms) and C (3000 ms), B goes, although C would expire sooner.
    const auto expiring =
        std::find_if(cards_.begin(), cards_.end(), [](const auto& shown) { return shown.autoDismissMs > 0; });
    removeAt(expiring == cards_.end() ? 0 : static_cast<size_t>(expiring - cards_.begin()));
  }
  cards_.push_back(std::move(*card));
  relayout();
}

void CornerHudManager::dismissOnMain(const QString& cardId) {
  const auto found =
      std::find_if(cards_.begin(), cards_.end(), [&](const auto& card) { return card.id == cardId; });
  if (found == cards_.end()) return;
  removeAt(static_cast<size_t>(found - cards_.begin()));
  relayout();
}

void CornerHudManager::onTick() {
  if (cards_.empty()) return;
  const double now = clock_();
  if (isHovered_) {
    // Ages start again from zero at each tick under the pointer, so a card gets its full time once
    // the pointer has left.
    for (HudCardModel& card : cards_) card.updatedAt = now;
    return;
  }
  bool changed = false;
  for (size_t i = 0; i < cards_.size();) {
    HudCardModel& card = cards_[i];
    const double age = now - card.updatedAt;
    // Ages are in seconds and the limit in milliseconds: 5000 is reached at an age of 5.0, and the
    // card goes at the first tick from then on.
    if (card.autoDismissMs > 0 && age * 1000 >= static_cast<double>(card.autoDismissMs)) {
      removeAt(i);
      changed = true;
      // The next card has moved into index `i`, so stepping on would skip it; `card` no longer
      // refers to the removed one.
      continue;
    }
    if (card.collapsible && !card.collapsed && age >= kCollapseAfterSec) {
      // `updatedAt` is left alone, so collapsing does not postpone the card's expiry.
      card.collapsed = true;
      changed = true;
    }
    ++i;
  }
  if (changed) relayout();
}

void CornerHudManager::onButtonClicked(const QString& cardId, const QString& actionId) {
  if (actionId == kClose) return dismissOnMain(cardId);
  if (actionId == kToggleCollapse) {
    const auto found =
        std::find_if(cards_.begin(), cards_.end(), [&](const auto& card) { return card.id == cardId; });
    if (found == cards_.end()) return;
    found->collapsed = !found->collapsed;
    // Without this, a card opened again after it had collapsed by age would collapse at the very
    // next tick.
    found->updatedAt = clock_();
    return relayout();
  }
  send({{"event", "hud_action"}, {"cardId", cardId}, {"actionId", actionId}});
}

void CornerHudManager::setHovered(bool hovered) {
  isHovered_ = hovered;
}

// Created on demand and then kept. The callbacks hold `this`, which works because the manager owns
// the panel.
void CornerHudManager::ensurePanel() {
  if (panel_) return;
  panel_ = std::make_unique<HudPanelView>(
      [this](const QString& cardId, const QString& actionId) { onButtonClicked(cardId, actionId); },
      [this](bool inside) { setHovered(inside); });
  timer_.start();
}

void CornerHudManager::relayout() {
  if (!panel_) return;
  // The panel is only hidden, ready for the next card. The timer runs on, and its ticks return at
  // once while there are no cards.
  if (cards_.empty()) return panel_->hide();
  panel_->show(cards_, HudLayout::layout(cards_, HudPanelView::visibleFrame(), HudPanelView::labelWidth));
}

void CornerHudManager::removeAt(size_t index) {
  // Copied first because the erase destroys the card, and the event still needs its id.
  const QString id = cards_[index].id;
  cards_.erase(cards_.begin() + static_cast<std::ptrdiff_t>(index));
  send({{"event", "hud_dismissed"}, {"cardId", id}});
}

// The listener runs inside the caller, even in the middle of a tick's loop. If it calls
// showOrUpdate or dismiss, the change is queued and so cannot disturb that loop.
void CornerHudManager::send(QVariantMap event) {
  if (onEvent) onEvent(event);
}

}  // namespace quorvane::engine
