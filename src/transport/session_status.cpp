#include "transport/session_status.h"

#include <nlohmann/json.hpp>

namespace quorvane::transport {
namespace {

std::string_view transportMode(int score) {
  if (isRelayed(score)) return "中继模式";
  if (isLan(score)) return "LAN 直连";
  return score >= kIpv6Score ? "IPv6 直连" : "P2P 直连";
}

}  // namespace

SessionStatus SessionStatus::connecting(std::string text, const wire::StreamConfigData& config) {
  return {.statusText = std::move(text), .format = {.width = config.width, .height = config.height}};
}

SessionStatus SessionStatus::disconnected() const {
  return {.statusText = "已断开", .rtt = rtt, .format = format};
}

nlohmann::json SessionStatus::toMap(int64_t gamepadCount) const {
  nlohmann::json map = {{"connected", connected},
                        {"statusText", statusText},
                        {"endpoint", path.endpoint()},
                        {"fps", figures.fps},
                        {"rttMs", rtt.count()},
                        {"bitrateMbps", figures.mbps},
                        {"codecName", codecName(format.codec)},
                        {"hdrToneMapped", format.hdrToneMapped},
                        {"nativeHdr10", format.nativeHdr10},
                        {"virtualDisplayActive", format.virtualDisplayActive},
                        {"vddInstalled", format.vddInstalled},
                        {"fecRecovered", figures.fecRecovered},
                        {"videoWidth", int64_t{format.width}},
                        {"videoHeight", int64_t{format.height}},
                        {"isRelay", connected && isRelayed(path.score)},
                        {"isLan", isLan(path.score)},
                        {"isLanConnection", isLan(path.score)},
                        {"transportMode", connected ? transportMode(path.score) : ""},
                        {"firstFrameMs", firstFrame.count()},
                        {"gamepadCount", gamepadCount}};
  if (failed) map["failed"] = true;
  return map;
}

}  // namespace quorvane::transport
