#pragma once

#include <QtQml/qqmlregistration.h>

#include <QPointer>
#include <QString>
#include <QVariantList>

#include "app/models/stream_stats.h"
#include "app/session/quality_choice_model.h"
#include "app/session/viewer_session.h"

namespace quorvane::app {

/// The live control drawer's state for one opening: the tab, the statistics seen when it opened,
/// and the choices of its quality, display and control tabs. It keeps no configuration of its own:
/// it shows the session's configuration in force, so that a change made elsewhere while it is open
/// (the corner card's privacy action, the HUD's screen-off button) is what its next change starts
/// from. Every change goes back to the session, which stores it and sends it once. Main thread.
class ControlDrawerModel : public quorvane::app::QualityChoiceModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(quorvane::app::ViewerSession* session READ session WRITE setSession NOTIFY sessionChanged)
  Q_PROPERTY(int tab READ tab NOTIFY changed)
  Q_PROPERTY(QString chroma444Note READ chroma444Note NOTIFY changed)
  Q_PROPERTY(bool virtualDisplayActive READ virtualDisplayActive NOTIFY changed)
  Q_PROPERTY(int displayScale READ displayScale NOTIFY changed)
  Q_PROPERTY(QString displayScaleCaption READ displayScaleCaption NOTIFY changed)
  Q_PROPERTY(bool audioMuted READ audioMuted NOTIFY changed)
  Q_PROPERTY(bool offer60Hz READ offer60Hz NOTIFY changed)
  Q_PROPERTY(QString targetActualLine READ targetActualLine NOTIFY changed)
  Q_PROPERTY(bool downscaleNote READ downscaleNote NOTIFY changed)

  // The statistics of the moment the drawer opened.
  Q_PROPERTY(bool connected READ connected NOTIFY sessionChanged)
  Q_PROPERTY(bool isRelay READ isRelay NOTIFY sessionChanged)
  Q_PROPERTY(bool isLan READ isLan NOTIFY sessionChanged)
  Q_PROPERTY(bool vddInstalled READ vddInstalled NOTIFY sessionChanged)
  Q_PROPERTY(QString transportMode READ transportMode NOTIFY sessionChanged)
  Q_PROPERTY(QString figures READ figures NOTIFY sessionChanged)
  Q_PROPERTY(int videoWidth READ videoWidth NOTIFY sessionChanged)
  Q_PROPERTY(int videoHeight READ videoHeight NOTIFY sessionChanged)
  Q_PROPERTY(int activeTransfers READ activeTransfers NOTIFY sessionChanged)
  Q_PROPERTY(bool relayCard READ relayCard NOTIFY sessionChanged)

  /// {value, label} for each display scale.
  Q_PROPERTY(QVariantList displayScales READ displayScales CONSTANT)

 public:
  explicit ControlDrawerModel(QObject* parent = nullptr) : QualityChoiceModel(parent) {}

  [[nodiscard]] ViewerSession* session() const { return session_; }
  /// Takes the session's statistics, display scale and transfers as they are now, and asks whether
  /// 4:4:4 can be decoded.
  void setSession(ViewerSession* session);

  [[nodiscard]] StreamConfig config() const override;
  [[nodiscard]] int tab() const { return tab_; }
  [[nodiscard]] QString chroma444Note() const;
  [[nodiscard]] bool virtualDisplayActive() const;
  [[nodiscard]] int displayScale() const { return displayScale_; }
  [[nodiscard]] QString displayScaleCaption() const;
  [[nodiscard]] bool audioMuted() const { return session_ && session_->audioMuted(); }
  [[nodiscard]] bool offer60Hz() const { return relayCard() && config().fps > 60; }
  /// Empty unless connected with a known picture size.
  [[nodiscard]] QString targetActualLine() const;
  [[nodiscard]] bool downscaleNote() const;

  [[nodiscard]] bool connected() const { return stats_.connected; }
  [[nodiscard]] bool isRelay() const { return stats_.isRelay; }
  [[nodiscard]] bool isLan() const { return stats_.isLan; }
  [[nodiscard]] bool vddInstalled() const { return stats_.vddInstalled; }
  [[nodiscard]] QString transportMode() const { return stats_.transportMode; }
  [[nodiscard]] QString figures() const;
  [[nodiscard]] int videoWidth() const { return stats_.videoWidth; }
  [[nodiscard]] int videoHeight() const { return stats_.videoHeight; }
  [[nodiscard]] int activeTransfers() const { return activeTransfers_; }
  [[nodiscard]] bool relayCard() const { return stats_.isRelay && !stats_.isLan; }
  [[nodiscard]] static QVariantList displayScales();

  Q_INVOKABLE [[nodiscard]] static double drawerWidth(double windowWidth, double windowHeight);

  /// False when that tab is selected already (nothing happens then).
  Q_INVOKABLE bool selectTab(int tab);
  /// The window's own size, first brought within the drawer's bounds.
  Q_INVOKABLE void chooseLocalSize(int width, int height);
  /// The apply button: the typed size, sent also when it is the current one.
  Q_INVOKABLE void applyTypedSize(const QString& width, const QString& height);
  /// The virtual display at the window's own size (within the drawer's bounds), in one change.
  Q_INVOKABLE void enableVirtualDisplay(int width, int height);
  Q_INVOKABLE void chooseDisplayScale(int percent);
  Q_INVOKABLE void toggleAudio();
  /// Sends the local clipboard's text, when there is some.
  Q_INVOKABLE void sendClipboard();
  Q_INVOKABLE void requestKeyframe();
  Q_INVOKABLE void leave();

 signals:
  void sessionChanged();

 protected:
  void take(const StreamConfig& next) override;

 private:
  void followSession();

  QPointer<ViewerSession> session_;
  StreamStats stats_;
  StreamConfig seen_;
  int tab_ = 0;
  int displayScale_ = 0;
  int activeTransfers_ = 0;
};

}  // namespace quorvane::app
