#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "app/bridge/pending.h"
#include "app/models/stream_config.h"
#include "app/models/stream_stats.h"
#include "app/services/event_stream.h"

namespace quorvane::app {

class EventChannel;
class MethodChannel;
struct EngineLink;

/// The arguments of "startP2pFileTransfer".
struct P2pFileTransfer {
  qint64 transferId = 0;
  QString op;
  QString remotePath;
  QString localPath;
  qint64 size = 0;
  int lanes = 0;
};

/// The only road from the user interface to the native engine: each operation is one call on the
/// engine's method channel, with a fixed failure policy. Instances hold no state of their own and
/// share the process-wide channels, so any number may exist and copying one is cheap. Main thread.
///
/// Failure policies: session, stream and input operations fail with the channel's `ChannelError`;
/// settings pushed to the engine never fail; queries give their fallback on any failure.
class RemoteEngine {
 public:
  /// Uses the channels installed for the process; before `install`, every call answers as a
  /// method that the native side does not know.
  RemoteEngine();
  /// Installs these channels for the process unless they are the installed ones already, then acts
  /// as `RemoteEngine()`. For the start-up code, which holds the executable's channels.
  RemoteEngine(MethodChannel& methods, EventChannel& events);

  /// Connects every `RemoteEngine` of the process to the executable's channels, which outlive it.
  /// The start-up code calls it once; each call starts afresh (chroma cache and event hub included).
  /// Reads the service address settings from the environment at this point.
  static void install(MethodChannel& methods, EventChannel& events);
  /// Lets go of the installed channels, for the executable to call before they go: a link still held
  /// at the process's exit would cancel its events on a channel that no longer exists.
  static void uninstall();

  // Session and stream control; the channel's error reaches the caller.
  Pending<void> connectP2p(const QString& deviceId, const QString& password, const QString& authToken,
                           const StreamConfig& config, const QString& assistToken = {}) const;
  Pending<void> disconnect() const;
  Pending<void> updateConfig(const StreamConfig& config) const;
  Pending<void> requestKeyframe() const;
  /// Nothing is sent for an empty text.
  Pending<void> sendUnicodeText(const QString& text) const;

  // Input through "sendInput"; the channel's error reaches the caller.
  /// `x` and `y` are fractions of the remote screen, clamped to 0..1 and scaled to 0..65535.
  Pending<void> sendMouseMoveAbs(double x, double y) const;
  /// A position is attached only when both `x` and `y` are given. Buttons: 1 primary, 2 secondary,
  /// 3 middle, 4 back, 5 forward.
  Pending<void> sendMouseButton(int button, bool pressed, std::optional<double> x = {},
                                std::optional<double> y = {}) const;
  /// Each delta clamped to -32768..32767 and sent as its 16-bit pattern.
  Pending<void> sendMouseWheel(int vertical, int horizontal = 0) const;
  /// A Windows virtual-key code.
  Pending<void> sendKey(int keyCode, bool pressed) const;
  /// Presses in order, 25 ms, releases in reverse order, each send awaited.
  Pending<void> sendKeyCombo(const QList<int>& keyCodes) const;
  /// The Windows key: pressed, 20 ms, released.
  Pending<void> sendKeyTap() const;
  /// The Windows key and Tab as a combo.
  Pending<void> sendWindowsTaskView() const;

  // Settings pushed to the engine; failures are swallowed.
  Pending<void> syncClipboardText(const QString& text) const;
  Pending<void> setAudioMuted(bool muted) const;
  Pending<void> setDisplayScale(int percent) const;
  Pending<void> setForceRelay(bool forceRelay) const;
  Pending<void> syncSystemBars(bool isDark) const;
  Pending<void> hudShowOrUpdateCard(const QVariantMap& card) const;
  Pending<void> hudDismissCard(const QString& cardId) const;
  Pending<void> cancelP2pFileTransfer(qint64 transferId) const;

  // Queries with a fallback value.
  /// Nothing on failure; -1 when the engine has no texture.
  Pending<std::optional<qint64>> getTextureId() const;
  /// Empty on failure.
  Pending<QString> getAppFilesDir() const;
  /// Empty on failure.
  Pending<QString> readLogs() const;
  /// Nothing on failure or for an empty answer.
  Pending<std::optional<QString>> getInitialDeepLink() const;
  /// The sealed text; an empty text at once for an empty input; nothing when sealing fails.
  Pending<std::optional<QString>> protectSecret(const QString& plain) const;
  /// The opened text; an empty text at once for an empty input; nothing when opening fails.
  Pending<std::optional<QString>> unprotectSecret(const QString& sealed) const;
  Pending<bool> hudOpenFile(const QString& path) const;
  Pending<bool> hudRevealInFolder(const QString& path) const;
  /// The destination path, or the source path on failure.
  Pending<QString> saveToDownloads(const QString& sourcePath, const QString& fileName) const;
  /// True only when the engine answers true.
  Pending<bool> startP2pFileTransfer(const P2pFileTransfer& transfer) const;
  /// True only when the engine answers true.
  Pending<bool> sendP2pFileRpc(const QString& requestJson) const;
  /// The picked file's map, or nothing.
  Pending<std::optional<QVariantMap>> pickLocalFile() const;
  /// The picked files; empty when the user cancelled. Falls back to the single picker.
  Pending<QList<QVariantMap>> pickLocalFiles() const;
  /// The engine's first Boolean answer, kept for the process; true (kept nowhere) on failure.
  static Pending<bool> queryChroma444Supported();

  /// Statistics maps: those in which neither "event" nor "type" has a value. A map that cannot be
  /// read reaches the error listener.
  [[nodiscard]] EventStream<StreamStats> statsStream() const;
  /// Native events: maps in which "event" or "type" has a value.
  [[nodiscard]] EventStream<QVariantMap> nativeEventsStream() const;

  /// The signalling address and STUN host that `connectP2p` sends.
  [[nodiscard]] QString signalingUrl() const;
  [[nodiscard]] QString stunHost() const;

 private:
  /// The channels installed for the process, or null.
  [[nodiscard]] static std::shared_ptr<EngineLink> link();
};

}  // namespace quorvane::app
