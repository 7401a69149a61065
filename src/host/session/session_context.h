#pragma once

#include <atomic>

#include "base/log.h"
#include "host/input/mac_input_injector.h"
#include "host/input/mac_tcc_permission_status.h"
#include "host/session/media_pipeline.h"
#include "host/session/rate_governor.h"
#include "platform/clipboard.h"

namespace quorvane::host {

/// The machine that sessions share. It outlives them, and the threads that send their media.
struct HostMachine {
  DatagramSink& sink;
  Clock& clock;
  MediaPipeline& pipeline;
  RateGovernor& rate;
  MacInputInjector& injector;
  platform::Clipboard& clipboard;
  std::function<MacTccPermissionStatus()> permissions;
  Task lockScreen;  ///< It must not block.
  LogSink log;
};

/// All that one session deliberately leaves to the next. Only the frame id leaves the receive loop.
struct Carryover {
  std::optional<platform::SocketAddress> relay;
  size_t activeDisplayIndex = 0;
  bool audioMuted = false;
  bool autoLockOnDisconnect = false;
  uint32_t controlStatusSeq = 0;
  std::atomic<uint32_t> nextFrameId = 1;
};

}  // namespace quorvane::host
