#pragma once

#include <stop_token>
#include <string>

#include "base/time.h"

namespace quorvane::platform {

/// A question for the person at this machine. All texts are UTF-8.
struct Confirmation {
  std::string title;
  std::string message;
  std::string refuseLabel;   ///< The default button.
  std::string approveLabel;  ///< Only a click on this one approves.
  Micros timeout = 30s;
};

enum class ConfirmationResult { Approved, Refused, TimedOut, NotShown };

/// Shows the question above all windows and blocks until it is answered, times out, or `stop`
/// refuses it. Any thread, and several at once.
[[nodiscard]] ConfirmationResult askForConfirmation(const Confirmation& question,
                                                    const std::stop_token& stop = {});

}  // namespace quorvane::platform
