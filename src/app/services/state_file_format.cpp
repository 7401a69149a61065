#include "app/services/state_file_format.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/models/json_values.h"

namespace quorvane::app {
namespace {

using Json = nlohmann::ordered_json;
namespace jv = json_values;

/// The devices' objects are the deepest that the file holds, at the third level.
constexpr int kDeepestNesting = 32;

/// Whether an array or object lies `deepest` levels or more below the root. Parsing and freeing
/// need no recursion, but taking a value's text does, one level per level.
bool nestsDeeperThan(const Json& root, int deepest) {
  std::vector<std::pair<const Json*, int>> waiting{{&root, 0}};
  while (!waiting.empty()) {
    const auto [value, depth] = waiting.back();
    waiting.pop_back();
    if (!value->is_structured()) continue;
    if (depth >= deepest) return true;
    for (const Json& child : *value) waiting.emplace_back(&child, depth + 1);
  }
  return false;
}

std::string utf8(const QString& text) {
  return text.toStdString();
}

ThemeMode themeFromName(const QString& name) {
  if (name == u"light") return ThemeMode::Light;
  if (name == u"dark") return ThemeMode::Dark;
  return ThemeMode::System;
}

QString closeBehaviorFrom(const QString& text) {
  return text == u"tray" || text == u"exit" ? text : QStringLiteral("ask");
}

/// A position {"x", "y"}, each within 0..1; nothing when a coordinate is no number.
std::optional<QPointF> readPosition(const Json& object, const char* key, QPointF fallback) {
  const Json* value = jv::find(object, key);
  if (value == nullptr || !value->is_object()) return fallback;
  const auto x = jv::real(*value, "x", fallback.x());
  const auto y = jv::real(*value, "y", fallback.y());
  if (!x || !y) return std::nullopt;
  return QPointF(std::clamp(*x, 0.0, 1.0), std::clamp(*y, 0.0, 1.0));
}

std::optional<StreamConfig> readStreamConfig(const Json& value) {
  StreamConfig config;
  const auto width = jv::integer<int>(value, "width", 1920);
  const auto height = jv::integer<int>(value, "height", 1080);
  const auto fps = jv::integer<int>(value, "fps", 60);
  const auto bitrate = jv::integer<int>(value, "bitrateKbps", 12000);
  const auto codec = jv::integer<int>(value, "codec", 0);
  const auto hdr = jv::integer<int>(value, "hdrMode", 1);
  const auto screenOff = jv::integer<int>(value, "screenOff", 0);
  if (!width || !height || !fps || !bitrate || !codec || !hdr || !screenOff) return std::nullopt;
  config.width = *width;
  config.height = *height;
  config.fps = *fps;
  config.bitrateKbps = *bitrate;
  config.codec = videoCodecFromWire(*codec);
  config.hdrMode = hdrModeFromWire(*hdr);
  config.screenOff = screenOffFromWire(*screenOff);
  config.chroma444 = false;
  return config;
}

Json position(QPointF point) {
  return Json{{"x", point.x()}, {"y", point.y()}};
}

Json streamConfigObject(const StreamConfig& config) {
  return Json{{"width", config.width},
              {"height", config.height},
              {"fps", config.fps},
              {"bitrateKbps", config.bitrateKbps},
              {"codec", wireOf(config.codec)},
              {"hdrMode", wireOf(config.hdrMode)},
              {"screenOff", wireOf(config.screenOff)},
              {"chroma444", config.chroma444}};
}

/// The part of the table that comes before the first protected value and the rest, read in order.
/// Each returns false when a number key stops the reading.
bool readUpToTerms(const Json& object, ReadState& read) {
  StoreState& state = read.state;
  state.themeMode = themeFromName(jv::text(object, "themeMode"));
  state.useP2pMode = jv::isTrue(object, "useP2pMode");
  state.lanIp = jv::text(object, "lanIp", state.lanIp);
  const auto lanPort = jv::integer<int>(object, "lanPort", state.lanPort);
  if (!lanPort) return false;
  state.lanPort = *lanPort;
  state.lastDeviceId = jv::text(object, "lastDeviceId");
  read.lastPassword = jv::text(object, "lastPassword");
  read.authToken = jv::text(object, "authToken");
  state.authPhone = jv::text(object, "authPhone");
  state.authNickname = jv::text(object, "authNickname");
  const auto terms = jv::integer<int>(object, "acceptedTermsVersion", 0);
  if (!terms) return false;
  state.acceptedTermsVersion = *terms;
  return true;
}

bool readPreferences(const Json& object, ReadState& read) {
  StoreState& state = read.state;
  if (const Json* notices = jv::find(object, "dismissedNotices"); notices != nullptr && notices->is_array()) {
    for (const Json& notice : *notices)
      state.dismissedNotices.append(notice.is_null() ? QString() : jv::textOf(notice));
  }
  state.dismissedUpdateVersion = jv::text(object, "dismissedUpdateVersion").trimmed();
  if (const Json* mode = jv::find(object, "defaultControlMode")) {
    state.defaultControlMode = controlModeFromName(jv::textOf(*mode));
  }
  const auto sensitivity = jv::real(object, "touchpadSensitivity", state.touchpadSensitivity);
  if (!sensitivity) return false;
  state.touchpadSensitivity = std::clamp(*sensitivity, 0.6, 2.6);
  state.showLocalCursor = !jv::isFalse(object, "showLocalCursor");
  state.forceRelay = jv::isTrue(object, "forceRelay");
  read.forceRelayRead = true;
  const auto left = readPosition(object, "virtualMouseLeftPos", state.virtualMouseLeftPos);
  if (!left) return false;
  state.virtualMouseLeftPos = *left;
  const auto right = readPosition(object, "virtualMouseRightPos", state.virtualMouseRightPos);
  if (!right) return false;
  state.virtualMouseRightPos = *right;
  if (const Json* seen = jv::find(object, "popupSeenDates"); seen != nullptr && seen->is_object()) {
    for (const auto& [id, date] : seen->items()) {
      state.popupSeenDates.append(
          {QString::fromStdString(id), date.is_null() ? QString() : jv::textOf(date)});
    }
  }
  return true;
}

bool readHost(const Json& object, ReadState& read) {
  StoreState& state = read.state;
  state.hostDeviceId = jv::text(object, "hostDeviceId");
  read.hostPassword = jv::text(object, "hostPassword");
  const auto port = jv::integer<int>(object, "hostUdpPort", state.hostUdpPort);
  if (!port) return false;
  state.hostUdpPort = *port;
  state.hostAutoStart = !jv::isFalse(object, "hostAutoStart");
  state.closeBehavior = closeBehaviorFrom(jv::text(object, "closeBehavior"));
  state.vddPlugCmd = jv::text(object, "vddPlugCmd");
  state.vddUnplugCmd = jv::text(object, "vddUnplugCmd");
  if (const Json* config = jv::find(object, "streamConfig"); config != nullptr && config->is_object()) {
    const auto read = readStreamConfig(*config);
    if (!read) return false;
    state.streamConfig = *read;
  }
  return true;
}

bool readDevices(const Json& object, ReadState& read) {
  const Json* devices = jv::find(object, "devices");
  if (devices == nullptr || !devices->is_array()) return true;
  QList<SavedDevice> list;
  QStringList passwords;
  for (const Json& element : *devices) {
    if (!element.is_object()) continue;
    auto device = SavedDevice::fromJson(element);
    if (!device) return false;
    passwords.append(device->password);
    device->password.clear();
    list.append(*device);
  }
  read.state.devices = list;
  read.devicePasswords = passwords;
  return true;
}

}  // namespace

std::optional<Json> parseStateText(const QByteArray& text) {
  Json object = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
  if (object.is_discarded() || !object.is_object() || nestsDeeperThan(object, kDeepestNesting))
    return std::nullopt;
  return object;
}

ReadState readStateObject(const Json& object) {
  ReadState read;
  read.complete = readUpToTerms(object, read) && readPreferences(object, read) && readHost(object, read) &&
                  readDevices(object, read);
  return read;
}

Json stateObject(const StoreState& state, const QString& hostDeviceId, const SealedSecrets& sealed,
                 const QList<SavedDevice>& devices) {
  Json notices = Json::array();
  for (const QString& notice : state.dismissedNotices) notices.push_back(utf8(notice));
  Json seen = Json::object();
  for (const auto& [id, date] : state.popupSeenDates) seen[utf8(id)] = utf8(date);
  Json deviceList = Json::array();
  for (qsizetype i = 0; i < devices.size(); ++i) {
    deviceList.push_back(devices.at(i).toJson(sealed.devicePasswords.value(i)));
  }
  static const char* const themeNames[] = {"system", "light", "dark"};

  Json object = Json::object();
  object["themeMode"] = themeNames[static_cast<int>(state.themeMode)];
  object["useP2pMode"] = state.useP2pMode;
  object["lanIp"] = utf8(state.lanIp);
  object["lanPort"] = state.lanPort;
  object["lastDeviceId"] = utf8(state.lastDeviceId);
  object["lastPassword"] = utf8(sealed.lastPassword);
  object["authToken"] = utf8(sealed.authToken);
  object["authPhone"] = utf8(state.authPhone);
  object["authNickname"] = utf8(state.authNickname);
  object["acceptedTermsVersion"] = state.acceptedTermsVersion;
  object["dismissedNotices"] = notices;
  object["popupSeenDates"] = seen;
  object["dismissedUpdateVersion"] = utf8(state.dismissedUpdateVersion);
  object["defaultControlMode"] = utf8(nameOf(state.defaultControlMode));
  object["touchpadSensitivity"] = state.touchpadSensitivity;
  object["showLocalCursor"] = state.showLocalCursor;
  object["forceRelay"] = state.forceRelay;
  object["virtualMouseLeftPos"] = position(state.virtualMouseLeftPos);
  object["virtualMouseRightPos"] = position(state.virtualMouseRightPos);
  object["hostDeviceId"] = utf8(hostDeviceId);
  object["hostPassword"] = utf8(sealed.hostPassword);
  object["hostUdpPort"] = state.hostUdpPort;
  object["hostAutoStart"] = state.hostAutoStart;
  object["closeBehavior"] = utf8(state.closeBehavior);
  object["vddPlugCmd"] = utf8(state.vddPlugCmd);
  object["vddUnplugCmd"] = utf8(state.vddUnplugCmd);
  object["streamConfig"] = streamConfigObject(state.streamConfig);
  object["devices"] = deviceList;
  return object;
}

}  // namespace quorvane::app
