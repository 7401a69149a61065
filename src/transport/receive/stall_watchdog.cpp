#include "transport/receive/stall_watchdog.h"

#include <utility>

#include "base/text.h"

namespace quorvane::transport {
namespace {

constexpr int kMaxAttempts = 4;
/// A stream that has yet to show its first picture is restarted only after this many requests.
constexpr int kAttemptsBeforeFirstPictureRestart = 3;
constexpr Micros kAliveWindow = 4s;
constexpr Micros kUserActiveWindow = 3s;

Millis computeStallWatchdogWait(int attempt, Millis rtt) {
  if (attempt == 0) return std::clamp((5 * rtt + 1ms) / 2, 800ms, 3000ms);
  if (attempt == 1) return std::clamp(4 * rtt, 1500ms, 5000ms);
  return std::clamp(6 * rtt, 2500ms, 8000ms);
}

}  // namespace

StallWatchdog::StallWatchdog(const LinkState& link, ReferenceChain& chain, VideoProgress& progress,
                             LogSink log, Instant now)
    : link_(link), chain_(chain), progress_(progress), log_(std::move(log)), waitStart_(now) {}

void StallWatchdog::restart(Instant now) {
  waitStart_ = now;
  attempts_ = 0;
  lastAttempt_.reset();
}

StallWatchdog::Verdict StallWatchdog::onReportTick(std::optional<Instant> lastUserInput,
                                                   bool hasPendingFrames, Instant now) {
  if (std::exchange(repairsSeen_, chain_.repairs()) != chain_.repairs()) restart(waitStart_);
  if (chain_.awaitingKeyframe()) repeatKeyframeRequest(now);

  const bool alive = now - link_.lastHeard < kAliveWindow;
  const bool userActive = !hasElapsed(kUserActiveWindow, lastUserInput, now);
  if (!alive || !(userActive || hasPendingFrames) || !progress_.lastFrame) return Verdict::CarryOn;
  return recoverLongStall(now - *progress_.lastFrame, now);
}

void StallWatchdog::repeatKeyframeRequest(Instant now) {
  if (attempts_ >= kMaxAttempts) return;
  const Millis wait = computeStallWatchdogWait(attempts_, link_.rtt);
  if (now < lastAttempt_.value_or(waitStart_) + wait || !chain_.requestKeyframeThrottled(now)) return;

  lastAttempt_ = now;
  ++attempts_;
  log_("Video", concat("StallWatchdog awaitingKeyframe attempt=", attempts_, " (wait=", wait.count(),
                       "ms, rtt=", link_.rtt.count(), "ms) -> requesting IDR"));
}

StallWatchdog::Verdict StallWatchdog::recoverLongStall(Micros gap, Instant now) {
  const Millis softAfter = std::clamp(3 * link_.rtt, 1800ms, 5000ms);
  const Millis hardAfter = std::clamp(6 * link_.rtt, 4500ms, 9000ms);
  const Millis longAfter = std::clamp(8 * link_.rtt, 8000ms, 12000ms);

  const bool firstPicturePending = link_.configAcked && progress_.framesSinceConfigAck == 0;
  const bool waitedEnough =
      !firstPicturePending || (gap >= longAfter && attempts_ >= kAttemptsBeforeFirstPictureRestart);
  if (gap >= hardAfter && waitedEnough && hasElapsed(hardAfter, progress_.lastHardRecovery, now)) {
    logStall(gap, "resending ConfigRequest + IDR");
    restart(now);
    progress_.lastHardRecovery = now;
    lastSoftRecovery_ = now;
    return Verdict::RestartStream;
  }

  if (gap >= softAfter && hasElapsed(softAfter, lastSoftRecovery_, now) &&
      chain_.requestKeyframeThrottled(now)) {
    logStall(gap, "requesting IDR");
    lastSoftRecovery_ = now;
  }
  return Verdict::CarryOn;
}

void StallWatchdog::logStall(Micros gap, std::string_view action) const {
  log_("Video",
       concat("StallWatchdog no frame for ", gap / 1ms, "ms (rtt=", link_.rtt.count(), "ms) -> ", action));
}

}  // namespace quorvane::transport
