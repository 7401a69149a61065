#include "live_viewer.h"

#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>

#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/services/live_file_transfer_controller.h"

Q_IMPORT_QML_PLUGIN(Quorvane_DesignPlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_BridgePlugin)
Q_IMPORT_QML_PLUGIN(Quorvane_SessionPlugin)

namespace quorvane::test {
namespace {

TEST_F(LiveViewer, PictureAppearsTheVeilLiftsAndAClickLandsOnThePixel) {
  desktop.paint(kTeal);
  RecordingWindow recorder(desktop);
  open({1180, 760});
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->live() && !session->veilPresent(); }, 60'000))
      << session->statusLine().toStdString();
  // Fitted: 1180 x 663.75 centred. Away from the centre, where the remote pointer rests.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const uint32_t shown = shownAt({400, 300});
        const auto near = [](uint32_t a, uint32_t b, int shift) {
          return std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) < 24;
        };
        return near(shown, kTeal, 16) && near(shown, kTeal, 8) && near(shown, kTeal, 0);
      },
      20'000));
  window.grabWindow().save(QStringLiteral(QUORVANE_SCREENSHOTS "/live-real-host-1180x760.png"));

  QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(295, 380));
  ASSERT_TRUE(recorder.waitFor("release 1"));
  // The last move before the press, within the host's rounding of a pixel.
  const std::vector<std::string> events = recorder.events();
  const auto press = std::find(events.begin(), events.end(), "press 1");
  ASSERT_NE(press, events.end());
  const auto move = std::find_if(std::make_reverse_iterator(press), events.rend(),
                                 [](const std::string& event) { return event.starts_with("move "); });
  ASSERT_NE(move, events.rend());
  int x = -1;
  int y = -1;
  ASSERT_EQ(std::sscanf(move->c_str(), "move %d,%d", &x, &y), 2);
  EXPECT_NEAR(x, 320, 1);
  EXPECT_NEAR(y, 360, 1);
}

// The agent shares no files: the file sheet's browser says so at once, where it used to wait 15 s
// for a time-out.
TEST_F(LiveViewer, TheFileBrowserSaysAtOnceThatThisComputerSharesNoFiles) {
  open({1180, 760});
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->live(); }, 60'000))
      << session->statusLine().toStdString();
  app::LiveFileTransferController* browser = session->transfers();
  ASSERT_NE(browser, nullptr);
  QElapsedTimer asked;
  asked.start();
  browser->loadRoots();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !browser->loading() && !browser->errorText().isEmpty(); }, 20'000));
  EXPECT_EQ(browser->errorText(), QStringLiteral("远程电脑不共享文件"));
  EXPECT_LT(asked.elapsed(), 5'000) << "the refusal, not a time-out";
}

}  // namespace
}  // namespace quorvane::test
