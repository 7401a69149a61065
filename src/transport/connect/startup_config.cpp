#include "transport/connect/startup_config.h"

namespace quorvane::transport {
namespace {

constexpr int kMinWidth = 320;
constexpr int kMinHeight = 240;
constexpr uint16_t kMinFps = 15;
constexpr uint16_t kReducedFps = 45;
constexpr uint16_t kFullFps = 60;

constexpr int kRelayLongSide = 1920;
constexpr int kRelayShortSide = 1080;
constexpr Kbps kRelayDefaultRate = 5'500_kbps;
constexpr Kbps kRelayHighestRate = 6'000_kbps;

constexpr int kFastLongSide = 1280;
constexpr int kFastShortSide = 720;
constexpr Kbps kFastDirectRate = 6'000_kbps;
constexpr Kbps kFastRelayRate = 4'500_kbps;
constexpr Kbps kHighestDirectStartRate = 20'000_kbps;

int roundDownToEven(double side) {
  return static_cast<int>(side) & ~1;
}

}  // namespace

wire::StreamConfigData scaleConfigEvenBounds(wire::StreamConfigData config, int maxLong, int maxShort) {
  constexpr double kNotWorthScaling = 0.999;
  const double width = std::max<int>(config.width, kMinWidth);
  const double height = std::max<int>(config.height, kMinHeight);
  const double factor = std::min(maxLong / std::max(width, height), maxShort / std::min(width, height));
  const auto fit = [&](double side, int least) {
    if (factor >= kNotWorthScaling) return saturate<uint16_t>(roundDownToEven(side));
    return saturate<uint16_t>(std::clamp(roundDownToEven(side * factor), least, maxLong));
  };
  config.width = fit(width, kMinWidth);
  config.height = fit(height, kMinHeight);
  return config;
}

wire::StreamConfigData computeRelayBalancedCap(const wire::StreamConfigData& requested, Kbps relayMax) {
  auto cap = scaleConfigEvenBounds(requested, kRelayLongSide, kRelayShortSide);
  const Kbps limit = relayMax == 0_kbps ? kRelayDefaultRate : std::min(relayMax, kRelayHighestRate);
  cap.bitrateKbps = std::min(requested.bitrateKbps, limit);
  cap.fps = std::clamp(requested.fps, kMinFps, cap.bitrateKbps <= kRelayDefaultRate ? kReducedFps : kFullFps);
  return cap;
}

wire::StreamConfigData computeStartupFastConfig(const wire::StreamConfigData& requested, bool isRelay,
                                                Kbps relayMax) {
  auto fast = scaleConfigEvenBounds(requested, kFastLongSide, kFastShortSide);
  const Kbps relayLimit = relayMax == 0_kbps ? kFastRelayRate : std::min(relayMax, kFastRelayRate);
  fast.bitrateKbps = std::min(requested.bitrateKbps, isRelay ? relayLimit : kFastDirectRate);
  fast.fps = std::clamp(requested.fps, kMinFps, isRelay ? kReducedFps : kFullFps);
  return fast;
}

std::optional<wire::StreamConfigData> fastFirstFrameConfig(const wire::StreamConfigData& requested, int score,
                                                           Kbps relayMax) {
  if (score == 0 || isLan(score)) return std::nullopt;
  const auto cap = computeRelayBalancedCap(requested, relayMax);
  const bool tooLarge = requested.width > kFastLongSide || requested.height > kFastShortSide;
  const bool tooFast = isRelayed(score) ? cap.fps < requested.fps || cap.bitrateKbps < requested.bitrateKbps
                                        : requested.bitrateKbps > kHighestDirectStartRate;
  if (!tooLarge && !tooFast) return std::nullopt;
  return computeStartupFastConfig(requested, isRelayed(score), relayMax);
}

}  // namespace quorvane::transport
