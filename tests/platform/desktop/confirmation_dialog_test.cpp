#include "platform/confirmation_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <stop_token>

#include "platform/input_device.h"
#include "support/desktop/desktop.h"

namespace quorvane::platform {
namespace {

const Confirmation kQuestion{
    .title = "Quorvane 远程协助确认",
    .message = "有远程用户请求通过一次性协助链接控制本机，是否允许连接？（30 秒内未确认将自动拒绝）",
    .refuseLabel = "拒绝",
    .approveLabel = "允许连接",
};

// On a desktop of 1280 by 720.
constexpr DesktopPoint kApprove{540, 413};
constexpr DesktopPoint kRefuse{740, 413};
constexpr KeyCode kEnter = 28;

/// Well within the dialog's own time-out, and long for a dialog to appear on a busy machine.
constexpr Micros kPatience = 15s;

/// Repeats `gesture` until the dialog, whenever it appears, has taken it for an answer. A dialog that
/// has taken none within `kPatience` is told to end, and the case fails.
ConfirmationResult answerWith(auto gesture) {
  std::stop_source giveUp;
  auto answer = std::async(std::launch::async,
                           [stop = giveUp.get_token()] { return askForConfirmation(kQuestion, stop); });
  const Instant deadline = monotonicNow() + kPatience;
  do {
    gesture();
  } while (answer.wait_for(50ms) != std::future_status::ready && monotonicNow() < deadline);
  if (answer.wait_for(0s) != std::future_status::ready) {
    ADD_FAILURE() << "the dialog took no answer";
    giveUp.request_stop();
  }
  // One that does not even end when it is told to would hold the program for good.
  if (answer.wait_for(kPatience) != std::future_status::ready) {
    ADD_FAILURE() << "the dialog does not end";
    std::abort();
  }
  return answer.get();
}

TEST(ConfirmationDialog, OnlyAClickOnItsButtonApproves) {
  const test::Desktop desktop;
  const auto user = openInputDevice();
  const auto drag = [&](DesktopPoint from, DesktopPoint to) {
    user->movePointer(from);
    user->setButton(MouseButton::Left, true);
    user->movePointer(to);
    user->setButton(MouseButton::Left, false);
  };

  EXPECT_EQ(answerWith([&] { drag(kApprove, kApprove); }), ConfirmationResult::Approved);
  EXPECT_EQ(answerWith([&] { drag(kRefuse, kRefuse); }), ConfirmationResult::Refused);
  EXPECT_EQ(answerWith([&] {
              drag(kRefuse, kApprove);
              user->setKey(kEnter, true);
              user->setKey(kEnter, false);
            }),
            ConfirmationResult::Refused);
}

TEST(ConfirmationDialog, EndsWithoutAnAnswer) {
  const test::Desktop desktop;
  std::stop_source stop;
  auto waiting =
      std::async(std::launch::async, [&] { return askForConfirmation(kQuestion, stop.get_token()); });

  Confirmation brief = kQuestion;
  brief.timeout = 100ms;
  EXPECT_EQ(askForConfirmation(brief), ConfirmationResult::TimedOut);

  stop.request_stop();
  EXPECT_EQ(waiting.get(), ConfirmationResult::Refused);
}

TEST(ConfirmationDialog, OneDialogAfterAnotherEachOnAConnectionOfItsOwn) {
  // A connection may be given the address of the one before it, which the X libraries must not take
  // for the same.
  const test::Desktop desktop;
  Confirmation brief = kQuestion;
  brief.timeout = 20ms;
  for (int i = 0; i < 200; ++i) ASSERT_EQ(askForConfirmation(brief), ConfirmationResult::TimedOut) << i;
}

TEST(ConfirmationDialog, IsNotShownWithoutADesktop) {
  unsetenv("DISPLAY");
  EXPECT_EQ(askForConfirmation(kQuestion), ConfirmationResult::NotShown);
  EXPECT_FALSE(openInputDevice()->isAvailable());
}

}  // namespace
}  // namespace quorvane::platform
