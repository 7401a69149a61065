#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "app/models/stream_config.h"
#include "app/models/stream_stats.h"
#include "app/services/event_stream.h"
#include "app/services/live_file_transfer_controller.h"
#include "app/services/remote_engine.h"
#include "app/session/viewer_input.h"

namespace quorvane::app {

/// The life of one live session screen: it connects, follows the engine's statistics, keeps the
/// capsule's texts and the veil's bookkeeping, owns the session's input mapping, and ends the
/// session when the user leaves (once) and when it is destroyed (with the post-session log
/// upload). The screen's QML sets the start properties, then calls `start`. Main thread.
class ViewerSession : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY startChanged)
  Q_PROPERTY(QString password MEMBER password_ NOTIFY startChanged)
  Q_PROPERTY(QString displayName READ displayName WRITE setDisplayName NOTIFY startChanged)
  Q_PROPERTY(bool autoConnect READ autoConnect WRITE setAutoConnect NOTIFY startChanged)
  Q_PROPERTY(bool reducedMotion READ reducedMotion WRITE setReducedMotion NOTIFY changed)
  Q_PROPERTY(bool oneToOne READ oneToOne WRITE setOneToOne NOTIFY changed)

  Q_PROPERTY(int capsuleMode READ capsuleMode NOTIFY changed)
  Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
  Q_PROPERTY(QString metricsLine READ metricsLine NOTIFY changed)
  Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
  Q_PROPERTY(bool live READ live NOTIFY changed)
  Q_PROPERTY(bool connected READ connected NOTIFY changed)
  Q_PROPERTY(bool isRelay READ isRelay NOTIFY changed)
  Q_PROPERTY(bool disconnecting READ disconnecting NOTIFY changed)
  Q_PROPERTY(QVariantList rttHistory READ rttHistory NOTIFY changed)
  /// The picture's texture, -1 for none. A real number, which QML reads exactly for any id.
  Q_PROPERTY(double textureId READ textureIdValue NOTIFY changed)
  Q_PROPERTY(int sourceWidth READ sourceWidth NOTIFY changed)
  Q_PROPERTY(int sourceHeight READ sourceHeight NOTIFY changed)
  Q_PROPERTY(bool veilPresent READ veilPresent NOTIFY changed)
  Q_PROPERTY(double veilOpacity READ veilOpacity NOTIFY changed)
  Q_PROPERTY(double veilBlur READ veilBlur NOTIFY changed)
  Q_PROPERTY(int veilFadeMs READ veilFadeMs NOTIFY changed)
  Q_PROPERTY(bool audioMuted READ audioMuted NOTIFY changed)
  /// The device whose wallpaper lies under the veil: "deviceId", "deviceName", "platform", "online"
  /// and "wallpaperB64"; empty without a device code. Read again whenever the account changes, so that
  /// a list of devices that arrives after the screen opened brings its wallpaper in.
  Q_PROPERTY(QVariantMap veilDevice READ veilDevice NOTIFY veilDeviceChanged)
  /// The configuration in force, as `StreamConfig::toMap` gives it.
  Q_PROPERTY(QVariantMap config READ configMap NOTIFY changed)
  /// This session's file browsing and transfers (a LiveFileTransferController); null before `start`.
  Q_PROPERTY(QObject* transfers READ transfersObject NOTIFY startChanged)

 public:
  /// The capsule's modes, as the design system numbers them.
  enum CapsuleMode { Connecting = 1, LiveCompact = 2, Error = 3 };
  Q_ENUM(CapsuleMode)

  static constexpr int kRttHistoryLength = 16;
  static constexpr int kLeaveDelayMs = 140;
  static constexpr int kVeilFadeMs = 260;
  static constexpr int kVeilLeaveFadeMs = 150;
  /// The longest clipboard text, in UTF-8 bytes, that one session message carries.
  static constexpr qsizetype kLongestClipboardBytes = 262144;

  explicit ViewerSession(QObject* parent = nullptr);
  ~ViewerSession() override;

  /// The configuration the session starts with; the store's when none is given before `start`.
  void setStreamConfig(const StreamConfig& config) { config_ = config; }
  [[nodiscard]] StreamConfig streamConfig() const { return config_.value_or(StreamConfig{}); }
  [[nodiscard]] ViewerInput& input() { return input_; }
  [[nodiscard]] RemoteEngine& engine() { return engine_; }
  /// Null before `start`.
  [[nodiscard]] LiveFileTransferController* transfers() const { return transfers_.get(); }
  [[nodiscard]] QObject* transfersObject() const { return transfers_.get(); }
  [[nodiscard]] QVariantMap configMap() const { return streamConfig().toMap(); }
  /// Takes a new configuration: stored, and sent to the engine once.
  void applyConfig(const StreamConfig& config);

  /// Creation: asks for the texture, connects when told to, shows the connecting card and
  /// follows the statistics. Once.
  Q_INVOKABLE void start();
  /// Connects again after a failure, when a device code is known.
  Q_INVOKABLE void retry();
  /// Ends the session and asks the screen to leave. Only the first call counts.
  Q_INVOKABLE void disconnectAndBack();
  /// The page's entrance has finished: the veil dims and blurs.
  Q_INVOKABLE void routeEntered();
  /// The veil has faded out (or, without motion, the live picture has been shown once).
  Q_INVOKABLE void veilFaded();
  Q_INVOKABLE void toggleMute();
  Q_INVOKABLE void togglePrivacy();
  /// Sends a local clipboard text to the remote computer and says so on the corner panel. A text
  /// longer than the session carries is not sent, and the card says that instead; false then.
  Q_INVOKABLE bool sendClipboard(const QString& text);
  /// Keeps the remote display's scale in percent (0: the host's own) and sends it.
  void setDisplayScale(int percent);
  [[nodiscard]] int displayScalePercent() const { return displayScalePercent_; }

  [[nodiscard]] QString deviceId() const { return deviceId_; }
  void setDeviceId(const QString& id);
  [[nodiscard]] QString displayName() const { return displayName_; }
  void setDisplayName(const QString& name);
  [[nodiscard]] bool autoConnect() const { return autoConnect_; }
  void setAutoConnect(bool autoConnect);
  [[nodiscard]] bool reducedMotion() const { return reducedMotion_; }
  void setReducedMotion(bool reduced);
  [[nodiscard]] bool oneToOne() const { return oneToOne_; }
  void setOneToOne(bool oneToOne);

  [[nodiscard]] int capsuleMode() const;
  [[nodiscard]] QString statusLine() const;
  [[nodiscard]] QString metricsLine() const;
  [[nodiscard]] bool hasError() const { return errorText_.has_value(); }
  [[nodiscard]] bool live() const { return stats_.connected && !errorText_ && !disconnecting_; }
  [[nodiscard]] bool connected() const { return stats_.connected; }
  [[nodiscard]] bool isRelay() const { return stats_.isRelay; }
  [[nodiscard]] bool disconnecting() const { return disconnecting_; }
  [[nodiscard]] QVariantList rttHistory() const;
  [[nodiscard]] qint64 textureId() const { return textureId_.value_or(-1); }
  [[nodiscard]] double textureIdValue() const { return static_cast<double>(textureId()); }
  [[nodiscard]] int sourceWidth() const;
  [[nodiscard]] int sourceHeight() const;
  [[nodiscard]] bool veilPresent() const { return !stats_.connected || disconnecting_ || !veilDone_; }
  [[nodiscard]] double veilOpacity() const { return !live() && veilVisible_ ? 1.0 : 0.0; }
  [[nodiscard]] double veilBlur() const { return veilBlur_; }
  [[nodiscard]] int veilFadeMs() const;
  [[nodiscard]] bool audioMuted() const { return audioMuted_; }
  [[nodiscard]] const StreamStats& stats() const { return stats_; }
  [[nodiscard]] QVariantMap veilDevice() const;

 signals:
  void startChanged();
  void changed();
  void veilDeviceChanged();
  /// The session is over: the screen's page is to be closed.
  void leaveRequested();

 private:
  [[nodiscard]] static StreamStats initialStats();
  [[nodiscard]] QString strippedDeviceId() const;
  void connectNow();
  void onStats(const StreamStats& stats);
  /// Brings the corner card in step with the session: connecting, connected, failed, or none once
  /// leaving has begun. A card is sent only when what it says changes.
  void followOnCard();
  void showConnectingCard();
  void showConnectedCard();

  RemoteEngine engine_;
  ViewerInput input_;
  QString deviceId_;
  QString password_;
  QString displayName_;
  bool autoConnect_ = false;
  std::optional<StreamConfig> config_;
  bool started_ = false;

  StreamStats stats_ = initialStats();
  QList<int> rttHistory_;
  bool wasConnected_ = false;
  bool wasRelay_ = false;
  std::optional<QString> errorText_;
  bool disconnecting_ = false;
  bool routeEntered_ = false;
  bool veilDone_ = false;
  bool veilVisible_ = true;
  double veilBlur_ = 0;
  bool reducedMotion_ = false;
  std::optional<qint64> textureId_;
  bool oneToOne_ = false;
  bool audioMuted_ = false;
  int displayScalePercent_ = 0;
  Subscription statsSub_;
  std::unique_ptr<LiveFileTransferController> transfers_;
  /// The capsule mode that the corner card last followed: `Connecting` or `LiveCompact` while it
  /// shows, `Error` once a failure has removed it; nothing before the start and once leaving began.
  std::optional<int> cardShows_;
};

}  // namespace quorvane::app
