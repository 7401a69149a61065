#include "engine/engine_methods.h"

#include "base/settings.h"
#include "engine/json_variant.h"

namespace quorvane::engine {
namespace {

using app::MethodAnswer;

constexpr int64_t kDefaultStunPort = 3478;
constexpr int64_t kDefaultLanPort = 23800;
constexpr int64_t kDefaultFileLanes = 4;
constexpr int64_t kMaxTransferId = 4294967295;

MethodAnswer value(QVariant answer) {
  return MethodAnswer::of(std::move(answer));
}

QVariant yes() {
  return true;
}

wire::StreamConfigData configFrom(const QVariantMap& map) {
  return wire::StreamConfigData::fromMap(toJson(map));
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

std::string firstPublicStunHost() {
  const auto hosts = Settings::fromEnvironment().stunServers;
  return hosts.empty() ? std::string() : hosts.front();
}

}  // namespace

EngineMethods::EngineMethods(Parts parts) : parts_(parts), defaultStunHost_(firstPublicStunHost()) {
  addSessionBranches();
  addStreamBranches();
  addNativeBranches();
  addDesktopBranches();
}

void EngineMethods::invokeMethod(const QString& method, const QVariant& arguments, Answer answer) {
  const auto branch = table_.constFind(method);
  if (branch == table_.constEnd()) {
    answer(MethodAnswer::notImplemented());
    return;
  }
  (*branch)(MethodArguments(arguments), answer);
}

void EngineMethods::later(std::function<void()> work) {
  QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void EngineMethods::withKeyStore(std::function<QString()> work, const Answer& answer) {
  keyStore_.post(
      [this, work = std::move(work), answer] { later([answer, text = work()] { answer(value(text)); }); });
}

void EngineMethods::addSessionBranches() {
  SessionControls& session = parts_.session;
  table_["getTextureId"] = [this](const MethodArguments&, Answer& answer) {
    answer(value(QVariant::fromValue<qint64>(parts_.services.textureId())));
  };
  table_["connectP2p"] = [this, &session](const MethodArguments& in, Answer& answer) {
    const auto signalingUrl = in.text("signalingUrl");
    const auto deviceId = in.text("deviceId");
    if (!signalingUrl || !deviceId) {
      answer(MethodAnswer::error("BAD_ARGS", "Missing P2P args"));
      return;
    }
    transport::PairedTarget target{
        .signalingUrl = utf8(*signalingUrl),
        .stun = {.host = in.text("stunHost") ? utf8(*in.text("stunHost")) : defaultStunHost_,
                 .port = static_cast<uint16_t>(
                     clamped(in.number("stunPort").value_or(kDefaultStunPort), 0, 65535))},
        .credentials = {.deviceId = utf8(*deviceId),
                        .password = utf8(in.text("password").value_or(QString())),
                        .authToken = utf8(in.text("authToken").value_or(QString())),
                        .assistToken = utf8(in.text("assistToken").value_or(QString()))}};
    session.connectP2p(std::move(target), configFrom(in.map("config").value_or(QVariantMap())));
    answer(value(yes()));
  };
  table_["connectLan"] = [&session](const MethodArguments& in, Answer& answer) {
    const auto host = in.text("hostIp");
    if (!host) {
      answer(MethodAnswer::error("BAD_ARGS", "Missing hostIp"));
      return;
    }
    transport::LanTarget target{
        .host = utf8(*host),
        .port = static_cast<uint16_t>(clamped(in.number("hostPort").value_or(kDefaultLanPort), 0, 65535))};
    session.connectLan(std::move(target), configFrom(in.map("config").value_or(QVariantMap())));
    answer(value(yes()));
  };
  table_["disconnect"] = [this, &session](const MethodArguments&, Answer& answer) {
    parts_.services.resetGamepadSession();
    session.disconnect();
    answer(value(yes()));
  };
  table_["startP2pFileTransfer"] = [&session](const MethodArguments& in, Answer& answer) {
    if (!in.isMap()) {
      answer(value(false));
      return;
    }
    const transport::FileTransferRequest request{
        .transferId = static_cast<uint32_t>(clamped(in.number("transferId").value_or(0), 0, kMaxTransferId)),
        .op = utf8(in.text("op").value_or(QString())),
        .localPath = utf8(in.text("localPath").value_or(QString())),
        .size = static_cast<uint64_t>(std::max<int64_t>(in.number("size").value_or(0), 0)),
        .lanes = in.number("lanes").value_or(kDefaultFileLanes)};
    answer(value(session.startP2pFileTransfer(request)));
  };
  table_["cancelP2pFileTransfer"] = [&session](const MethodArguments& in, Answer& answer) {
    const int64_t id = in.number("transferId").value_or(0);
    if (id > 0) session.cancelP2pFileTransfer(static_cast<uint32_t>(std::min(id, kMaxTransferId)));
    answer(value(yes()));
  };
}

void EngineMethods::addStreamBranches() {
  SessionControls& session = parts_.session;
  table_["requestKeyframe"] = [&session](const MethodArguments&, Answer& answer) {
    session.requestKeyframe();
    answer(value(yes()));
  };
  table_["updateConfig"] = [&session](const MethodArguments& in, Answer& answer) {
    session.updateConfig(configFrom(in.all()));
    answer(value(yes()));
  };
  table_["sendInput"] = [&session](const MethodArguments& in, Answer& answer) {
    if (in.isMap()) {
      session.sendInput(static_cast<uint8_t>(clamped(in.number("kind").value_or(1), 0, 255)),
                        static_cast<uint8_t>(clamped(in.number("flags").value_or(0), 0, 255)),
                        low16(in.number("data1").value_or(0)), low16(in.number("data2").value_or(0)),
                        low16(in.number("data3").value_or(0)));
    }
    answer(value(yes()));
  };
  table_["sendText"] = [&session](const MethodArguments& in, Answer& answer) {
    if (const auto text = in.text("text")) session.sendUnicodeText(text->toStdU16String());
    answer(value(yes()));
  };
  table_["setDisplayScale"] = [&session](const MethodArguments& in, Answer& answer) {
    session.setDisplayScale(in.number("scalePercent").value_or(0));
    answer(value(yes()));
  };
  table_["setAudioMuted"] = [&session](const MethodArguments& in, Answer& answer) {
    session.setAudioMuted(in.flag("muted").value_or(false));
    answer(value(yes()));
  };
  table_["syncClipboardText"] = [&session](const MethodArguments& in, Answer& answer) {
    const QString text = in.text("text").value_or(QString());
    if (!text.isEmpty()) session.syncClipboardText(utf8(text));
    answer(value(yes()));
  };
  table_["sendControlCommand"] = [&session](const MethodArguments& in, Answer& answer) {
    const int64_t command = in.number("command").value_or(0);
    if (command > 0) {
      session.sendControlCommand(static_cast<uint8_t>(clamped(command, 0, 255)),
                                 low16(in.number("arg16").value_or(0)));
    }
    answer(value(yes()));
  };
  table_["reprobeNetwork"] = [&session](const MethodArguments& in, Answer& answer) {
    session.reprobeNetwork(in.flag("forceRelay").value_or(false));
    answer(value(yes()));
  };
  table_["setForceRelay"] = [&session](const MethodArguments& in, Answer& answer) {
    session.setForceRelay(in.flag("forceRelay").value_or(false));
    answer(value(yes()));
  };
  table_["setVideoPaused"] = [&session](const MethodArguments& in, Answer& answer) {
    session.setVideoPaused(in.flag("paused").value_or(false));
    answer(value(yes()));
  };
}

void EngineMethods::addNativeBranches() {
  table_["getAppFilesDir"] = [this](const MethodArguments&, Answer& answer) {
    answer(value(parts_.services.appFilesDir()));
  };
  table_["getLogPath"] = [this](const MethodArguments&, Answer& answer) {
    answer(value(QString::fromStdString(parts_.log.file().string())));
  };
  table_["readLogs"] = [this](const MethodArguments&, Answer& answer) { answer(value(parts_.log.read())); };
  table_["clearLogs"] = [this](const MethodArguments&, Answer& answer) {
    parts_.log.clear();
    answer(value(yes()));
  };
  table_["log"] = [this](const MethodArguments& in, Answer& answer) {
    if (in.isMap()) {
      parts_.log.append(utf8(in.text("tag").value_or(QStringLiteral("UI"))),
                        utf8(in.text("msg").value_or(QString())));
    }
    answer(value(yes()));
  };
  table_["getInitialDeepLink"] = [this](const MethodArguments&, Answer& answer) {
    answer(value(parts_.links.take()));
  };
  table_["dpapiProtect"] = [this](const MethodArguments& in, Answer& answer) {
    const QString plain = in.text("plain").value_or(QString());
    withKeyStore([this, plain] { return parts_.sealer.protect(plain); }, answer);
  };
  table_["dpapiUnprotect"] = [this](const MethodArguments& in, Answer& answer) {
    const QString sealed = in.text("cipherB64").value_or(QString());
    withKeyStore([this, sealed] { return parts_.sealer.unprotect(sealed); }, answer);
  };
  table_["sendWolMagicPacket"] = [this](const MethodArguments& in, Answer& answer) {
    answer(value(parts_.services.sendWakePacket(in.text("mac").value_or(QString()))));
  };
  table_["saveToDownloads"] = [this](const MethodArguments& in, Answer& answer) {
    const auto source = in.text("srcPath");
    if (!source) {
      answer(value(QString()));
      return;
    }
    answer(value(parts_.services.saveToDownloads(*source, in.text("fileName").value_or(*source))));
  };
  table_["getDecodeCapabilities"] = [this](const MethodArguments&, Answer& answer) {
    answer(value(parts_.services.decodeCapabilities()));
  };
  table_["setDecoderBlacklist"] = [this](const MethodArguments& in, Answer& answer) {
    if (const auto patterns = in.texts("patterns")) {
      parts_.log.append("Apple", "Decoder blacklist acknowledged (" + std::to_string(patterns->size()) +
                                     " entries; libavcodec native)");
    }
    answer(value(yes()));
  };
  table_["scanQrCode"] = [](const MethodArguments&, Answer& answer) { answer(value(QVariant())); };
  table_["enableCloseIntercept"] = [](const MethodArguments&, Answer& answer) {
    // Kept for the callers' sake: the window always closes.
    answer(value(yes()));
  };
  table_["hudShowOrUpdateCard"] = [this](const MethodArguments& in, Answer& answer) {
    if (in.isMap()) parts_.services.showOrUpdateCard(in.all());
    answer(value(yes()));
  };
  table_["hudDismissCard"] = [this](const MethodArguments& in, Answer& answer) {
    parts_.services.dismissCard(in.text("id").value_or(QString()));
    answer(value(yes()));
  };
  table_["hudRevealInFolder"] = [this](const MethodArguments& in, Answer& answer) {
    answer(value(parts_.services.revealInFolder(in.text("path").value_or(QString()))));
  };
  table_["hudOpenFile"] = [this](const MethodArguments& in, Answer& answer) {
    answer(value(parts_.services.openFile(in.text("path").value_or(QString()))));
  };
}

void EngineMethods::addDesktopBranches() {
  table_["openExternalUrl"] = [this](const MethodArguments& in, Answer& answer) {
    const QUrl url(in.text("url").value_or(QString()).trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
      answer(value(false));
      return;
    }
    later([this, url, answer] {
      parts_.services.openExternalUrl(url, [answer](QVariant v) { answer(value(v)); });
    });
  };
  table_["openTurnstile"] = [this](const MethodArguments& in, Answer& answer) {
    const QUrl url(in.text("url").value_or(QString()), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
      answer(value(QVariant()));
      return;
    }
    later([this, url, answer] {
      parts_.services.openVerification(url, [answer](QVariant v) { answer(value(v)); });
    });
  };
  for (const bool several : {false, true}) {
    table_[several ? "pickLocalFiles" : "pickLocalFile"] = [this, several](const MethodArguments&,
                                                                           Answer& answer) {
      later([this, several, answer] {
        parts_.services.pickFiles(several, [answer](QVariant v) { answer(value(v)); });
      });
    };
  }
  table_["setSystemBars"] = [this](const MethodArguments& in, Answer& answer) {
    const bool dark = in.boolean("isDark").value_or(true);
    later([this, dark] { parts_.services.setDarkAppearance(dark); });
    answer(value(yes()));
  };
  table_["minimizeToTray"] = [this](const MethodArguments&, Answer& answer) {
    later([this] { parts_.services.hideWindows(); });
    answer(value(yes()));
  };
  table_["restoreFromTray"] = [this](const MethodArguments&, Answer& answer) {
    later([this] { parts_.services.restoreWindows(); });
    answer(value(yes()));
  };
  table_["exitApp"] = [this](const MethodArguments&, Answer& answer) {
    parts_.session.disconnect();
    later([this] { parts_.services.quit(); });
    answer(value(yes()));
  };
}

}  // namespace quorvane::engine
