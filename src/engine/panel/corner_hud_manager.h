#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickView>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "engine/panel/hud_card_model.h"

namespace quorvane::engine {

class HudPanelView;

/// The cards in the bottom-right corner of the screen: at most three, oldest lowest, in a frameless
/// tool window that never takes the keyboard focus. It tells of clicks and of cards that went away
/// through `onEvent`, as maps with the key "event". Card state, the window and the timer belong to
/// the main thread; the four operations may be called from any thread and move there.
class CornerHudManager : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<double()>;  ///< Seconds since 1970.
  /// Starts a program with its arguments, without a shell; false when it cannot be started.
  using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;

  static constexpr int kMaxCards = 3;
  static constexpr double kCollapseAfterSec = 4.0;
  static constexpr int kTickMs = 250;

  /// The process's one panel, made at first use. Needs the QGuiApplication.
  static CornerHudManager& shared();

  explicit CornerHudManager(Clock clock = wallClock, Launcher launcher = startDetached);
  ~CornerHudManager() override;

  /// The card map: "id" (required), "category", "title", "subtitle", "progress", "autoDismissMs",
  /// "collapsible", "actions".
  void showOrUpdate(const QVariantMap& card);
  void dismiss(const QString& cardId);
  /// False for an empty path, else true at once; shows the folder that holds it when it names
  /// something.
  bool revealInFolder(const QString& path);
  /// False for an empty path, else true at once; opens it with its usual program when it names
  /// something.
  bool openFile(const QString& path);

  /// {"event": "hud_action", "cardId", "actionId"} or {"event": "hud_dismissed", "cardId"}.
  std::function<void(const QVariantMap&)> onEvent;

  // The main thread's side, for the panel's view and for tests.
  void showOrUpdateOnMain(const QVariantMap& card);
  void dismissOnMain(const QString& cardId);
  void onTick();
  void onButtonClicked(const QString& cardId, const QString& actionId);
  void setHovered(bool hovered);
  [[nodiscard]] const std::vector<HudCardModel>& cards() const { return cards_; }
  /// Empty until the first card is shown.
  [[nodiscard]] QQuickView* panel() const;

  static double wallClock();
  static bool startDetached(const QString& program, const QStringList& arguments);

 private:
  void ensurePanel();
  void relayout();
  void removeAt(size_t index);
  void send(QVariantMap event);

  const Clock clock_;
  const Launcher launcher_;
  std::vector<HudCardModel> cards_;
  bool isHovered_ = false;
  std::unique_ptr<HudPanelView> panel_;
  QTimer timer_;
};

}  // namespace quorvane::engine
