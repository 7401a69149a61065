#include "host/media/system_media.h"

#include "host/media/mac_screen_capturer.h"
#include "host/media/mac_video_toolbox_encoder.h"
#include "host/media/pipelined_encoder.h"

namespace quorvane::host {

std::unique_ptr<ScreenCapturer> makeSystemCapturer(const LogSink& log) {
  return std::make_unique<MacScreenCapturer>(
      platform::makeScreenSource(), platform::makeVirtualDisplayDriver(), platform::openSystemSound, log);
}

std::unique_ptr<VideoEncoder> makeSystemEncoder() {
  return std::make_unique<PipelinedEncoder>(
      std::make_unique<MacVideoToolboxEncoder>(platform::openCompressionSession));
}

}  // namespace quorvane::host
