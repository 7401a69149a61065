#pragma once

#include <QStringList>
#include <filesystem>
#include <memory>

#include "app/bridge/texture_registry.h"
#include "engine/client_log.h"
#include "engine/client_session.h"
#include "engine/deep_link_inbox.h"
#include "engine/engine_events.h"
#include "engine/engine_methods.h"
#include "engine/gamepad_link.h"
#include "engine/key_sealing.h"
#include "engine/native_services.h"

class QQmlEngine;
class QQuickWindow;

namespace quorvane::engine {

/// The one bridge between the user interface and native code: it owns the viewer's transport (and
/// through it the decoder and the audio player), answers the method channel, feeds the event channel
/// and is the texture that shows the remote picture. One per process, made and used on the main
/// thread; the texture is read on the rendering thread.
class QuorvaneEnginePlugin final : public NativeServices, public app::ExternalTexture {
 public:
  QuorvaneEnginePlugin(QQmlEngine& qml, QQuickWindow& window, app::TextureRegistry& textures,
                       std::filesystem::path appFilesDir);
  ~QuorvaneEnginePlugin() override;

  [[nodiscard]] app::MethodChannel& methods() { return *methods_; }
  [[nodiscard]] EngineEvents& events() { return events_; }
  [[nodiscard]] ClientLog& log() { return log_; }

  /// The links among a launch's arguments, as the desktop hands them to us.
  void handleLaunchArguments(const QStringList& arguments);
  /// Later, from the event loop, to whoever listens then.
  void emitNativeEvent(QVariantMap event) { events_.emitNativeEvent(std::move(event)); }

  [[nodiscard]] QImage copyLatestPicture() override;
  [[nodiscard]] app::PicturePlanes copyLatestPlanes() override;
  /// The client's decoder, whose pictures the texture serves.
  [[nodiscard]] VideoToolboxDecoder& decoder() { return *decoder_; }

  // NativeServices
  [[nodiscard]] int64_t textureId() const override { return textureId_; }
  [[nodiscard]] QString appFilesDir() const override;
  void openExternalUrl(const QUrl& url, Later later) override;
  void openVerification(const QUrl& url, Later later) override;
  void pickFiles(bool several, Later later) override;
  [[nodiscard]] QString saveToDownloads(const QString& source, const QString& baseName) override;
  [[nodiscard]] QVariantMap decodeCapabilities() override;
  [[nodiscard]] bool sendWakePacket(const QString& mac) override;
  void setDarkAppearance(bool dark) override;
  void hideWindows() override;
  void restoreWindows() override;
  void quit() override;
  void resetGamepadSession() override;
  void showOrUpdateCard(const QVariantMap& card) override;
  void dismissCard(const QString& id) override;
  [[nodiscard]] bool revealInFolder(const QString& path) override;
  [[nodiscard]] bool openFile(const QString& path) override;

 private:
  [[nodiscard]] std::unique_ptr<transport::P2pStreamClient> makeClient();

  QQmlEngine& qml_;
  QQuickWindow& window_;
  app::TextureRegistry& textures_;
  const std::filesystem::path appFilesDir_;
  int64_t textureId_ = -1;

  ClientLog log_;
  EngineEvents events_;
  DeepLinkInbox links_;
  std::unique_ptr<platform::SecretStore> secrets_ = platform::openSecretStore();
  KeySealer sealer_{*secrets_};

  // Owned by the client, which outlives neither.
  VideoToolboxDecoder* decoder_ = nullptr;
  AppleAudioPlayer* audio_ = nullptr;
  std::unique_ptr<transport::P2pStreamClient> client_;
  std::unique_ptr<GamepadLink> gamepads_;
  std::unique_ptr<ClientSession> session_;
  std::unique_ptr<EngineMethods> methods_;
};

}  // namespace quorvane::engine
