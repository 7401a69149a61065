#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <exception>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "app/bridge/pending.h"

/// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace quorvane::test {

/// Waits on the event loop until the pending work is over, and gives its result (throwing its
/// failure).
template <typename T>
T await(app::Pending<T> pending) {
  // Work that never ends is a failure of its own, not a wait that blocks the test run.
  if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 30'000)) {
    throw std::runtime_error("the work never finished");
  }
  if constexpr (std::is_void_v<T>) {
    pending.waitForFinished();
  } else {
    return pending.result();
  }
}

/// The text of the user-facing failure that the work ended in; none when it succeeded.
template <typename T>
std::optional<QString> failureOf(app::Pending<T> pending) {
  try {
    await(std::move(pending));
  } catch (const app::UserFacingError& error) {
    return error.text();
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return std::nullopt;
}

}  // namespace quorvane::test
