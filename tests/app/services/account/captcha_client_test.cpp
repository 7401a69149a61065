#include "account_fixture.h"
#include "scripted_http_server.h"

namespace quorvane::test {
namespace {

using app::AjCaptchaService;
using app::AjCaptchaVerifyFailedException;

TEST_F(AccountTest, RefusesAPieceLeftBesideTheGap) {
  AjCaptchaService captcha(qt(service.url()));
  const app::AjCaptchaChallenge challenge = await(captcha.fetchChallenge());
  EXPECT_FALSE(challenge.secretKey.isEmpty());
  const int gap = findGap(bytesOf(challenge.backgroundImage), bytesOf(challenge.pieceImage));
  EXPECT_THROW(await(captcha.checkAndBuildVerification(challenge, gap + 40)), AjCaptchaVerifyFailedException);

  const app::AjCaptchaChallenge next = await(captcha.fetchChallenge());
  const int nextGap = findGap(bytesOf(next.backgroundImage), bytesOf(next.pieceImage));
  const QString verification = await(captcha.checkAndBuildVerification(next, nextGap));
  EXPECT_EQ(verification, next.token + "---" + AjCaptchaService::encodePointJson(next.secretKey, nextGap));
}

TEST(CaptchaReplies, GiveEachFailureItsText) {
  ScriptedHttpServer server;
  AjCaptchaService captcha(server.url());
  const QByteArray image = QByteArray("png").toBase64();
  const struct {
    ScriptedHttpServer::Script reply;
    const char* text;
  } challenges[] = {
      {{.status = 429}, "获取验证码过于频繁，请稍后再试"},
      {{.status = 503}, "验证码服务暂不可用 (503)"},
      {{.body = R"({"repCode":0,"repData":{}})"}, "获取滑块验证码失败"},
      {{.body = R"({"repCode":"0001","repMsg":" 服务维护中 "})"}, "服务维护中"},
      {{.body = R"({"repCode":"0000","error":true,"repData":{}})"}, "获取滑块验证码失败"},
      {{.body = R"({"repCode":"0000","repData":"none"})"}, "验证码响应缺少图片数据"},
      {{.body = R"({"repCode":"0000","repData":{"originalImageBase64":")" + image +
                R"(","jigsawImageBase64":")" + image + R"("}})"},
       "验证码图片数据不完整，请重试"},
  };
  for (const auto& [reply, text] : challenges) {
    server.on("/captcha/get", reply);
    EXPECT_EQ(failureOf(captcha.fetchChallenge()), QString(text)) << reply.body.toStdString();
  }

  const app::AjCaptchaChallenge plain{.token = "T"};
  server.on("/captcha/check", {.body = R"({"repCode":"0000"})"});
  EXPECT_EQ(await(captcha.checkAndBuildVerification(plain, 7)), QStringLiteral(R"(T---{"x":7,"y":5})"));
  EXPECT_EQ(app::Json::parse(server.requests().last().body.toStdString()),
            app::Json::parse(R"({"captchaType":"blockPuzzle","token":"T","pointJson":"{\"x\":7,\"y\":5}"})"));
  server.on("/captcha/check", {.body = R"({"repCode":"0000","successRes":false})"});
  EXPECT_EQ(failureOf(captcha.checkAndBuildVerification(plain, 7)), QStringLiteral("拼图未对齐，请重新拖动"));
  const int sent = static_cast<int>(server.requests().size());
  EXPECT_THROW(await(captcha.checkAndBuildVerification({.token = "T", .secretKey = "short"}, 7)),
               std::invalid_argument);
  EXPECT_EQ(server.requests().size(), sent) << "a bad key fails before anything is sent";
}

}  // namespace
}  // namespace quorvane::test
