#pragma once

#include <set>
#include <vector>

#include "host/media/screen_capturer.h"
#include "host/media/video_encoder.h"
#include "platform/clipboard.h"
#include "platform/input_device.h"

namespace quorvane::test {

/// A still screen on two displays: it gives a picture only when asked for one, or told to change.
struct FakeCapturer : host::ScreenCapturer {
  std::optional<host::CaptureInfo> start(const host::CaptureRequest& request,
                                         host::CaptureCallbacks newCallbacks) override {
    starts.push_back(request);
    if (fails) return std::nullopt;
    callbacks = std::move(newCallbacks);
    return host::CaptureInfo{
        .captureWidth = request.width, .captureHeight = request.height, .displayCount = 2};
  }
  void stop(bool /*releaseVirtualDisplay*/) override { callbacks.reset(); }
  void repeatLastFrame() override { frameWanted = true; }
  bool supportsVirtualDisplay() override { return false; }

  void deliver(Instant captured) {
    frameWanted = false;
    if (callbacks)
      callbacks->onFrame(
          std::make_shared<platform::Picture>(platform::Size{2, 2}, platform::PixelFormat::Sdr8), captured);
  }

  bool fails = false;
  bool frameWanted = false;
  std::vector<host::CaptureRequest> starts;
  std::optional<host::CaptureCallbacks> callbacks;
};

/// Turns every picture into `accessUnit`.
struct FakeEncoder : host::VideoEncoder {
  std::optional<host::EncoderInfo> start(const host::EncoderRequest& request, OnEncoded output) override {
    if (fails) return std::nullopt;
    onEncoded = std::move(output);
    bitrate = request.bitrate;
    keyframeDue = true;
    return host::EncoderInfo{.activeCodec = 2};
  }
  void stop() override { onEncoded = nullptr; }
  void encode(platform::SharedPicture /*picture*/, Instant captured, bool /*isRefinement*/) override {
    if (!onEncoded) return;
    onEncoded({.codec = 2,
               .keyframe = std::exchange(keyframeDue, false),
               .timestamp = captured,
               .annexB = accessUnit});
  }
  void forceKeyframe() override { keyframeDue = true; }
  void updateBitrate(Kbps newBitrate) override { bitrate = newBitrate; }

  bool fails = false;
  bool keyframeDue = false;
  Bytes accessUnit = Bytes(100);
  Kbps bitrate;
  OnEncoded onEncoded;
};

struct FakeInput : platform::InputDevice {
  bool isAvailable() override { return true; }
  platform::DesktopArea displayBounds(uint32_t /*displayId*/) override { return {{}, 1920, 1080}; }
  void movePointer(platform::DesktopPoint /*point*/) override {}
  void setButton(platform::MouseButton /*button*/, bool /*pressed*/) override {}
  void scroll(int /*up*/, int /*right*/) override {}
  void typeCharacter(char32_t /*character*/) override {}
  void setKey(platform::KeyCode key, bool pressed) override {
    if (pressed) {
      heldKeys.insert(key);
    } else {
      heldKeys.erase(key);
    }
  }

  std::set<platform::KeyCode> heldKeys;
};

struct FakeClipboard : platform::Clipboard {
  void setText(std::string text) override { texts.push_back(std::move(text)); }

  std::vector<std::string> texts;
};

}  // namespace quorvane::test
