#include <gtest/gtest.h>

#include "app/services/captcha_client.h"
#include "app/services/log_delta.h"
#include "app/services/popup_records.h"
#include "app/services/user_profile.h"
#include "support/service/captcha_solver.h"

namespace quorvane::app {
namespace {

TEST(UserProfile, HidesTheMiddleOfThePhone) {
  const std::pair<const char*, const char*> cases[] = {
      {"13812345678", "138****5678"},
      {" 13812345678 ", "138****5678"},
      {"12345678", "123****678"},
      {"1234567", "123****567"},
      {"123456789012", "123****012"},
      {"123456", "123456"},
      {"", "-"},
  };
  for (const auto& [phone, masked] : cases) {
    EXPECT_EQ(UserProfile{.phone = phone}.maskedPhone(), QString(masked)) << phone;
  }
  EXPECT_EQ((UserProfile{.phone = "13812345678", .nickname = "  "}.displayName()),
            QStringLiteral("138****5678"));
  EXPECT_EQ((UserProfile{.phone = "13812345678", .nickname = " 林 "}.displayName()), QStringLiteral("林"));
  EXPECT_EQ(UserProfile::fromJson(Json::parse(R"({"phone":13812345678})")).phone,
            QStringLiteral("13812345678"));
}

TEST(AppVersion, ComparesTheFirstThreeNumbers) {
  const std::tuple<const char*, const char*, int> cases[] = {
      {"v2.7.2", "2.7.2", 0},
      {"2.7.2-beta+5", "2.7.2", 0},
      {"2.7.2 build 9", "2.7.2", 0},
      {"2.10", "2.9.9", 1},
      {"2", "2.0.0", 0},
      {"2.x.1", "2.0.1", 0},
      {"2.7.1", "2.7.2", -1},
      {"2.7.2.9", "2.7.2", 0},
      {" V3 ", "2.99.99", 1},
  };
  for (const auto& [a, b, order] : cases) EXPECT_EQ(compareAppVersions(a, b), order) << a << " vs " << b;
  EXPECT_EQ(formatVersionTag(" 2.9.1 "), QStringLiteral("v2.9.1"));
  EXPECT_EQ(formatVersionTag("V3"), QStringLiteral("V3"));
  EXPECT_EQ(formatVersionTag(" "), QString());
}

TEST(PopupResource, ReadsANoticeWithItsFallbacks) {
  const auto resource = PopupResource::fromJson(Json::parse(R"({
      "id":" a ", "priority":12.9, "layout":"SHEET", "frequency":"weekly", "body_format":"Markdown",
      "content":"  keep my blanks ", "image_url":"https:///nohost.png",
      "actions":[{"label":"  "}, {"label":"去看看","style":"Danger","action_type":"open_url","close_after":false}],
      "download_urls":{" MacOS ":" https://example.com/q.dmg ", " Linux ":" https://example.com/q.deb ",
                       "win":"ftp://example.com/q.exe"},
      "blocks":[{"items":[" one ", "", null, 2]}, "not a block"]})"));
  ASSERT_TRUE(resource);
  EXPECT_EQ(resource->id, QStringLiteral("a"));
  EXPECT_EQ(resource->priority, 12);
  EXPECT_EQ(resource->layout, QStringLiteral("sheet"));
  EXPECT_EQ(resource->frequency, QStringLiteral("once"));
  EXPECT_EQ(resource->bodyFormat, QStringLiteral("markdown"));
  EXPECT_EQ(resource->title, QStringLiteral("系统通知"));
  EXPECT_EQ(resource->body, QStringLiteral("  keep my blanks "));
  EXPECT_TRUE(resource->imageUrl.isEmpty());
  ASSERT_EQ(resource->actions.size(), 1);
  EXPECT_EQ(resource->actions[0].style, QStringLiteral("danger"));
  EXPECT_EQ(resource->actions[0].actionType, QStringLiteral("open_url"));
  EXPECT_FALSE(resource->actions[0].closeAfter);
  EXPECT_EQ(resource->downloadUrls, (QMap<QString, QString>{{"macos", "https://example.com/q.dmg"},
                                                            {"linux", "https://example.com/q.deb"}}));
  // This computer's own download, never another system's.
  EXPECT_EQ(resource->resolveDownloadUrlFor("https://fallback.example"),
            QStringLiteral("https://example.com/q.deb"));
  ASSERT_EQ(resource->blocks.size(), 1);
  EXPECT_EQ(resource->blocks[0].items, (QStringList{"one", "2"}));
  EXPECT_EQ(resource->blocks[0].type, QStringLiteral("paragraph"));

  const auto bare = PopupResource::fromJson(Json::parse(R"({"title":"只有标题"})"));
  ASSERT_EQ(bare->actions.size(), 1);
  EXPECT_EQ(bare->actions[0].label, QStringLiteral("我知道了"));
  EXPECT_TRUE(bare->hasRenderableContent());
  EXPECT_FALSE(PopupResource::fromJson(Json::parse(R"({"title":"  "})"))->hasRenderableContent());
  EXPECT_FALSE(PopupResource::listFromJson(Json::parse(R"([{"id":"x"}, {"priority":"high"}])")));

  const auto policy = AppVersionPolicy::fromJson(Json::parse(R"({"download_url":" https://example.com/all ",
      "download_urls":{"darwin":"https://example.com/m", "linux":"  ", "win32":"https://example.com/w"}})"));
  EXPECT_EQ(policy.downloadUrls, (QMap<QString, QString>{{"macos", "https://example.com/m"},
                                                         {"windows", "https://example.com/w"}}));
  EXPECT_EQ(policy.resolveDownloadUrl(), QStringLiteral("https://example.com/all"));
}

TEST(CaptchaCrypto, MatchesTheStandardsExampleVectors) {
  // The examples of FIPS-197, appendix C.
  const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
  const std::pair<const char*, const char*> cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const auto& [key, sealed] : cases) {
    const QByteArray out = AjCaptchaCrypto::encryptAesEcbPkcs5Bytes(plain, QByteArray::fromHex(key));
    ASSERT_EQ(out.size(), 32) << "a whole block of padding follows a whole block";
    EXPECT_EQ(out.left(16).toHex(), QByteArray(sealed));
  }
  EXPECT_THROW((void)AjCaptchaCrypto::encryptAesEcbPkcs5Bytes(plain, "short"), std::invalid_argument);
}

TEST(CaptchaPoint, IsEncryptedAsTheServiceReadsIt) {
  const QString key = "0123456789abcdef";
  for (const int x : {0, 137, 1370}) {
    EXPECT_EQ(AjCaptchaService::encodePointJson(key, x).toStdString(),
              test::encodeCaptchaPoint(key.toStdString(), x));
  }
  EXPECT_EQ(AjCaptchaService::encodePointJson(key, 137).size(), 24);
  EXPECT_EQ(AjCaptchaService::encodePointJson(key, 1370).size(), 44);
  EXPECT_EQ(AjCaptchaService::encodePointJson("  ", 42), QStringLiteral(R"({"x":42,"y":5})"));
  EXPECT_EQ(AjCaptchaService::buildVerificationToken("P", "T"), QStringLiteral("T---P"));

  const std::tuple<int, double, double, int> positions[] = {
      {310, 280, 140, 155}, {310, 280, 900, 310}, {310, 280, -5, 0},
      {310, 0, 140, 0},     {0, 280, 140, 0},     {3, 2, 1, 2},  // 1.5 rounds away from zero
  };
  for (const auto& [image, shown, slider, raw] : positions) {
    EXPECT_EQ(AjCaptchaService::computeRawX(image, shown, slider), raw)
        << image << " " << shown << " " << slider;
  }
}

TEST(ClientLogDelta, FindsWhatIsNewInALogWhoseStartMovesOn) {
  using log_delta::extractClientLogDelta;
  using log_delta::tailFingerprint;
  const QString first = "a\nb\nc\nd";
  const ClientLogDelta sent = extractClientLogDelta(first, 0, {});
  EXPECT_EQ(sent.delta, first);
  EXPECT_EQ(sent.nextFingerprint, QStringLiteral("b\nc\nd"));
  EXPECT_EQ(sent.nextLen, first.size());

  const struct {
    QString text;
    QString delta;
  } cases[] = {
      {first, ""},                   // nothing new
      {first + "\ne\nf", "\ne\nf"},  // grew in place
      {"c\nd\nb\nc\nd\ne", "\ne"},   // start dropped; the last place of the tail anchors
      {"x\ny\nz", "x\ny\nz"},        // anchor lost: the whole (short) tail
  };
  for (const auto& [text, delta] : cases) {
    EXPECT_EQ(extractClientLogDelta(text, sent.nextLen, sent.nextFingerprint).delta, delta)
        << text.toStdString();
  }
  EXPECT_EQ(extractClientLogDelta({}, 3, "x").nextLen, 0);

  EXPECT_EQ(tailFingerprint("one\ntwo  \n \t\nthree\nfour\n\n"), QStringLiteral("two\nthree\nfour"));
  EXPECT_EQ(tailFingerprint(QString(400, 'q')), QString(300, 'q'));
}

TEST(ClientLogDelta, CutsUtf8AtACharacterStart) {
  const QString text = QStringLiteral("ab中文");  // 2 + 3 + 3 bytes
  EXPECT_EQ(log_delta::trimUtf8Tail(text, 4), QStringLiteral("文"));
  EXPECT_EQ(log_delta::trimUtf8Tail(text, 6), QStringLiteral("中文"));
  EXPECT_EQ(log_delta::trimUtf8Tail(text, 8), text);
  EXPECT_EQ(log_delta::trimUtf8Tail(text, 0), QString());
  const QString huge = QString(70'000, QChar(0x4E2D));
  const QString cut = log_delta::extractClientLogDelta(huge, 5, "gone").delta;
  EXPECT_LE(cut.toUtf8().size(), log_delta::kUnanchoredBytes);
  EXPECT_GT(cut.toUtf8().size(), log_delta::kUnanchoredBytes - 3);
  EXPECT_EQ(cut.front(), QChar(0x4E2D));
}

TEST(RedactSecrets, LeavesNoPasswordOrTokenInALog) {
  const QStringList secrets{"tok-SECRET-1", "246810"};
  const std::pair<const char*, const char*> cases[] = {
      {"session tok-SECRET-1 ready", "session *** ready"},
      {"host password 246810 set", "host password *** set"},
      {"connect password=abc123&x=1", "connect password=***&x=1"},
      {R"({"auth_token":"zzz","fps":60})", R"({"auth_token":"***","fps":60})"},
      {"Authorization: Bearer abc.def", "Authorization: Bearer ***"},
      {"pwd: hunter2, next", "pwd: ***, next"},
      {"tokens: 3 frames", "tokens: 3 frames"},
  };
  for (const auto& [line, cleaned] : cases) EXPECT_EQ(redactSecrets(line, secrets), QString(cleaned)) << line;
}

}  // namespace
}  // namespace quorvane::app
