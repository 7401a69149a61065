#pragma once

#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/native_services.h"
#include "engine/session_controls.h"
#include "platform/secret_store.h"

namespace quorvane::engine {

/// Writes down each call of the transport into a journal, as one line of words.
class RecordingSession final : public SessionControls {
 public:
  explicit RecordingSession(std::vector<std::string>& journal) : calls(journal) {}
  std::vector<std::string>& calls;

  void connectP2p(transport::PairedTarget t, const wire::StreamConfigData& c) override {
    calls.push_back(concat("connectP2p ", t.signalingUrl, " ", t.credentials.deviceId, " ", t.stun.host, ":",
                           t.stun.port, " ", t.credentials.password, "|", t.credentials.authToken, "|",
                           t.credentials.assistToken, " ", config(c)));
  }
  void connectLan(transport::LanTarget t, const wire::StreamConfigData& c) override {
    calls.push_back(concat("connectLan ", t.host, ":", t.port, " ", config(c)));
  }
  void disconnect() override { calls.push_back("disconnect"); }
  void requestKeyframe() override { calls.push_back("requestKeyframe"); }
  void updateConfig(const wire::StreamConfigData& c) override {
    calls.push_back("updateConfig " + config(c));
  }
  void sendInput(uint8_t kind, uint8_t flags, uint16_t d1, uint16_t d2, uint16_t d3) override {
    calls.push_back(concat("sendInput ", +kind, " ", +flags, " ", d1, " ", d2, " ", d3));
  }
  void sendUnicodeText(const std::u16string& text) override {
    calls.push_back("sendText " + QString::fromStdU16String(text).toStdString());
  }
  void setDisplayScale(int64_t percent) override { calls.push_back(concat("setDisplayScale ", percent)); }
  void setAudioMuted(bool muted) override { calls.push_back(concat("setAudioMuted ", muted)); }
  void syncClipboardText(const std::string& text) override { calls.push_back("syncClipboardText " + text); }
  void sendControlCommand(uint8_t command, uint16_t arg16) override {
    calls.push_back(concat("sendControlCommand ", +command, " ", arg16));
  }
  void reprobeNetwork(bool forceRelay) override { calls.push_back(concat("reprobeNetwork ", forceRelay)); }
  void setForceRelay(bool forced) override { calls.push_back(concat("setForceRelay ", forced)); }
  void setVideoPaused(bool paused) override { calls.push_back(concat("setVideoPaused ", paused)); }
  bool startP2pFileTransfer(const transport::FileTransferRequest& r) override {
    calls.push_back(concat("startP2pFileTransfer ", r.transferId, " ", r.op, " ", r.localPath, " ", r.size,
                           " ", r.lanes));
    return true;
  }
  void cancelP2pFileTransfer(uint32_t id) override { calls.push_back(concat("cancelP2pFileTransfer ", id)); }

  static std::string config(const wire::StreamConfigData& c) {
    return concat(c.width, "x", c.height, "@", c.fps, " ", c.bitrateKbps.value, " codec",
                  +static_cast<uint8_t>(c.codec), " hdr", +static_cast<uint8_t>(c.hdrMode), " off",
                  +c.screenOff);
  }
};

/// Writes down each call of the desktop services into a journal; those answered later answer at once.
class RecordingServices final : public NativeServices {
 public:
  explicit RecordingServices(std::vector<std::string>& journal) : calls(journal) {}
  std::vector<std::string>& calls;

  int64_t textureId() const override { return 7; }
  QString appFilesDir() const override { return "/files"; }
  void openExternalUrl(const QUrl& url, Later later) override {
    calls.push_back("open " + url.toString().toStdString());
    later(true);
  }
  void openVerification(const QUrl& url, Later later) override {
    calls.push_back("verify " + url.toString().toStdString());
    later(QStringLiteral("token"));
  }
  void pickFiles(bool several, Later later) override {
    calls.push_back(concat("pick ", several));
    later(QVariant());
  }
  QString saveToDownloads(const QString& source, const QString& name) override {
    calls.push_back("save " + source.toStdString() + " as " + name.toStdString());
    return "/downloads/" + name;
  }
  QVariantMap decodeCapabilities() override { return {{"h264", true}}; }
  bool sendWakePacket(const QString& mac) override {
    calls.push_back("wake " + mac.toStdString());
    return true;
  }
  void setDarkAppearance(bool dark) override { calls.push_back(concat("dark ", dark)); }
  void hideWindows() override { calls.push_back("hide"); }
  void restoreWindows() override { calls.push_back("restore"); }
  void quit() override { calls.push_back("quit"); }
  void resetGamepadSession() override { calls.push_back("resetGamepads"); }
  void showOrUpdateCard(const QVariantMap& card) override {
    calls.push_back("card " + card.value("id").toString().toStdString());
  }
  void dismissCard(const QString& id) override { calls.push_back("dismiss " + id.toStdString()); }
  bool revealInFolder(const QString& path) override {
    calls.push_back("reveal " + path.toStdString());
    return false;
  }
  bool openFile(const QString& path) override {
    calls.push_back("openFile " + path.toStdString());
    return false;
  }
};

/// A key store in memory, which can be made to fail as a locked or absent one does.
class MemorySecretStore final : public platform::SecretStore {
 public:
  std::map<std::pair<std::string, std::string>, Bytes> items;
  bool unavailable = false;
  bool refusesWrites = false;
  int writes = 0;
  /// Runs first in every lookup, on the caller's thread: a test holds the key store up here.
  std::function<void()> beforeFind;

  platform::SecretLookup find(const std::string& service, const std::string& account) override {
    if (beforeFind) beforeFind();
    if (unavailable) return {.outcome = platform::SecretLookup::Outcome::Unavailable};
    const auto item = items.find({service, account});
    if (item == items.end()) return {.outcome = platform::SecretLookup::Outcome::Missing};
    return {.outcome = platform::SecretLookup::Outcome::Found, .secret = item->second};
  }
  bool store(const std::string& service, const std::string& account, ByteView secret) override {
    ++writes;
    if (unavailable || refusesWrites) return false;
    items[{service, account}] = toBytes(secret);
    return true;
  }
  bool remove(const std::string& service, const std::string& account) override {
    if (unavailable) return false;
    items.erase({service, account});
    return true;
  }
};

}  // namespace quorvane::engine
