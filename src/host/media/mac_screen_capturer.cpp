#include "host/media/mac_screen_capturer.h"

#include <thread>

#include "base/text.h"
#include "host/media/capture_size.h"
#include "host/media/frame_rate.h"

namespace quorvane::host {
namespace {

using platform::DisplayInfo;
using platform::Size;

constexpr std::string_view kTag = "Capture";

}  // namespace

MacScreenCapturer::MacScreenCapturer(std::unique_ptr<platform::ScreenSource> screen,
                                     std::unique_ptr<platform::VirtualDisplayDriver> virtualDisplays,
                                     OpenSound openSound, LogSink log)
    : log_(std::move(log)),
      screen_(std::move(screen)),
      openSound_(std::move(openSound)),
      virtualDisplay_(std::move(virtualDisplays), log_) {}

std::optional<CaptureInfo> MacScreenCapturer::start(const CaptureRequest& request,
                                                    CaptureCallbacks callbacks) {
  const std::lock_guard turn(turnMutex_);
  stopStreams(!request.wantVirtualDisplay);
  try {
    const std::optional<Choice> choice = chooseDisplay(request);
    if (!choice) {
      log_(kTag, "No display found via X11 (and XRandR virtual display fallback unavailable)");
      return std::nullopt;
    }
    CaptureInfo info = startVideo(request, *choice, callbacks);
    info.audioCaptureActive = request.captureAudio && callbacks.onAudioPcm && startAudio(callbacks);
    return info;
  } catch (const platform::ScreenError& error) {
    log_(kTag, concat("X11 SHM capture start failed: ", error.what(),
                      " (请检查 X 服务器是否运行、DISPLAY 与 XAUTHORITY 是否可用)"));
    return std::nullopt;
  }
}

void MacScreenCapturer::stop(bool releaseVirtualDisplay) {
  const std::lock_guard turn(turnMutex_);
  stopStreams(releaseVirtualDisplay);
}

void MacScreenCapturer::repeatLastFrame() {
  const std::lock_guard lock(streamMutex_);
  if (stream_) stream_->requestFrame();
}

std::optional<MacScreenCapturer::Choice> MacScreenCapturer::chooseDisplay(const CaptureRequest& request) {
  const std::vector<DisplayInfo> displays = screen_->displays();
  if (request.wantVirtualDisplay || displays.empty()) {
    const char* reason =
        displays.empty() ? "no physical display detected (headless)" : "virtual/privacy display requested";
    log_(kTag, concat("Activating XRandR virtual display (", reason, ", ", request.width, "x", request.height,
                      "@", request.fps, "Hz)"));
    if (const auto id = virtualDisplay_.ensureDisplay(request.width, request.height, request.fps)) {
      return awaitVirtualDisplay(*id, displays);
    }
  }
  if (displays.empty()) return std::nullopt;
  return Choice{displays[request.displayIndex % displays.size()], displays.size()};
}

std::optional<MacScreenCapturer::Choice> MacScreenCapturer::awaitVirtualDisplay(
    platform::DisplayId id, std::vector<DisplayInfo> displays) {
  constexpr int kRetries = 6;
  constexpr Micros kRetryAfter = 200ms;
  for (int retries = 0;; ++retries) {
    try {
      displays = screen_->displays();
    } catch (const platform::ScreenError&) {
      // The list from before stands; the display may still appear in the next one.
    }
    const auto found = std::ranges::find(displays, id, &DisplayInfo::id);
    if (found != displays.end()) return Choice{*found, displays.size(), true};
    if (retries == kRetries) {
      return displays.empty() ? std::nullopt : std::optional(Choice{displays.front(), displays.size()});
    }
    std::this_thread::sleep_for(kRetryAfter);
  }
}

Size MacScreenCapturer::chooseSize(const CaptureRequest& request, Size backing) {
  const Size bounds = cappedBounds(request, backing);
  if (bounds != Size{request.width, request.height}) {
    log_(kTag, concat("5K/6K high-DPI protection active (backing=", backing.width, "x", backing.height,
                      ") -> capped default stream bounds to ", bounds.width, "x", bounds.height, " (",
                      request.isLan ? "LAN" : "WAN", ")"));
  }
  return fitCapture(bounds, backing);
}

CaptureInfo MacScreenCapturer::startVideo(const CaptureRequest& request, const Choice& choice,
                                          const CaptureCallbacks& callbacks) {
  constexpr Micros kRefineAfter = 220ms;
  const Size size = chooseSize(request, choice.display.size);
  const bool hdr10 = request.wantHdr10 && choice.display.hdr && !choice.isVirtual;
  const auto orNothing = [](const auto& callback) {
    return callback ? callback : [](const platform::SharedPicture&, Instant) {};
  };
  auto stream = screen_->open(
      {.display = choice.display.id,
       .size = size,
       .format = hdr10 ? platform::PixelFormat::Hdr10 : platform::PixelFormat::Sdr8,
       .minFrameInterval = Micros(1s) / streamFps(request.fps),
       .stillAfter = kRefineAfter},
      {.onFrame = orNothing(callbacks.onFrame),
       .onCapture = callbacks.onCapture ? callbacks.onCapture : [](Instant, Instant) {},
       .onStill = orNothing(callbacks.onRefinementFrame),
       .onStopped = [this](std::string_view reason) { log_(kTag, concat("X11 stream stopped: ", reason)); }});

  const std::lock_guard lock(streamMutex_);
  stream_ = std::move(stream);
  return {.captureWidth = size.width,
          .captureHeight = size.height,
          .captureHdr10 = hdr10,
          .activeDisplayId = choice.display.id,
          .displayCount = choice.displayCount,
          .usingVirtualDisplay = choice.isVirtual};
}

bool MacScreenCapturer::startAudio(const CaptureCallbacks& callbacks) {
  try {
    sound_ = openSound_(
        [onPcm = callbacks.onAudioPcm](std::span<const int16_t> pcm) { onPcm(pcm, monotonicNow()); });
    return true;
  } catch (const platform::SoundError& error) {
    log_("Audio", concat("PulseAudio monitor attach failed (continuing video-only): ", error.what()));
    return false;
  }
}

void MacScreenCapturer::stopStreams(bool releaseVirtualDisplay) {
  std::unique_ptr<platform::ScreenStream> ending;
  {
    const std::lock_guard lock(streamMutex_);
    ending = std::move(stream_);
  }
  ending.reset();
  sound_.reset();
  if (releaseVirtualDisplay) virtualDisplay_.destroy();
}

}  // namespace quorvane::host
