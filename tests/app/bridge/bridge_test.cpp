#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <thread>

#include "app/bridge/pending.h"
#include "app/bridge/texture_registry.h"

namespace quorvane::app {
namespace {

class StillTexture final : public ExternalTexture {
 public:
  QImage copyLatestPicture() override { return {}; }
  PicturePlanes copyLatestPlanes() override { return {}; }
};

TEST(TextureRegistry, SignalsFramesFromAnyThreadOnItsOwn) {
  TextureRegistry registry;
  StillTexture first;
  StillTexture second;
  const int64_t firstId = registry.registerTexture(&first);
  const int64_t secondId = registry.registerTexture(&second);
  EXPECT_NE(firstId, secondId);
  EXPECT_EQ(registry.texture(secondId), &second);

  QSignalSpy frames(&registry, &TextureRegistry::frameAvailable);
  std::thread([&] { registry.markFrameAvailable(secondId); }).join();
  EXPECT_EQ(frames.count(), 0) << "delivered on the caller's thread";
  ASSERT_TRUE(frames.wait(1000));
  EXPECT_EQ(frames.takeFirst().at(0).toLongLong(), secondId);

  registry.unregisterTexture(firstId);
  EXPECT_EQ(registry.texture(firstId), nullptr);
}

TEST(FailureText, ShowsOnlyTheUsersText) {
  EXPECT_EQ(failureText(UserFacingError(QStringLiteral("Exception: 密码错误")), QStringLiteral("x")),
            QStringLiteral("密码错误"));
  EXPECT_EQ(failureText(UserFacingError(QStringLiteral("网络异常")), QStringLiteral("x")),
            QStringLiteral("网络异常"));
  EXPECT_EQ(failureText(std::runtime_error("internal"), QStringLiteral("请求失败")),
            QStringLiteral("请求失败"));
}

}  // namespace
}  // namespace quorvane::app
