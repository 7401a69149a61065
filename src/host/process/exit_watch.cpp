#include "host/process/exit_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "base/handle.h"
#include "base/serial_queue.h"
#include "base/text.h"

namespace quorvane::host {
namespace {

/// How often the parent is looked for where the kernel cannot report its end.
constexpr int kParentPollMs = 200;

// A signal may arrive at any time, so the event is never closed.
std::atomic<int> wakeEvent = -1;
std::atomic<int> caughtSignal = 0;

void noteSignal(int number) {
  const int interruptedError = errno;
  caughtSignal = number;
  eventfd_write(wakeEvent, 1);
  errno = interruptedError;
}

/// Unlike a blocked or an ignored signal, a handled one is back to normal in the programs we start.
void handleSignal(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigaction(number, &action, nullptr);
}

/// Logs the reason to exit when one comes. Returns without one when `closing` is requested.
void waitForExit(pid_t parentPid, const LogSink& log, const std::stop_token& closing) {
  const std::stop_callback onClosing(closing, [] { eventfd_write(wakeEvent, 1); });
  const UniqueFd parent(parentPid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, parentPid, 0)) : -1);
  const bool pollsParent = parentPid > 0 && !parent;
  std::array<pollfd, 2> sources{
      {{.fd = wakeEvent, .events = POLLIN}, {.fd = parent.get(), .events = POLLIN}}};

  while (!closing.stop_requested()) {
    poll(sources.data(), sources.size(), pollsParent ? kParentPollMs : -1);
    if (caughtSignal != 0) {
      return log("Host",
                 concat(caughtSignal == SIGINT ? "SIGINT" : "SIGTERM", " received -> shutting down cleanly"));
    }
    if (sources[1].revents != 0 || (pollsParent && !processExists(parentPid))) {
      return log("Watchdog", concat("Parent PID ", parentPid, " exited -> shutting down cleanly"));
    }
  }
}

}  // namespace

bool processExists(pid_t pid) {
  return kill(pid, 0) == 0;
}

ExitWatch::ExitWatch(pid_t parentPid, LogSink log) {
  wakeEvent = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  handleSignal(SIGINT, noteSignal);
  handleSignal(SIGTERM, noteSignal);
  // The parent reads our output. Once it is gone, a log line must not end us with keys still held.
  handleSignal(SIGPIPE, [](int) {});

  thread_ = std::jthread([this, parentPid, log = std::move(log)](const std::stop_token& closing) {
    nameThisThread("exit-watch");
    waitForExit(parentPid, log, closing);
    exit_.request_stop();
  });
}

}  // namespace quorvane::host
