/*
 * Checks how command-line words and optional lines from an input stream become host options. Each
 * test parses a short list of words and looks at the resulting fields, mainly for repeated,
 * unknown, missing or malformed values.
 */
#include "host/process/host_options.h"

#include <gmock/gmock.h>

#include <sstream>

namespace quorvane::host {
namespace {

using testing::ElementsAre;

HostOptions parse(const std::vector<std::string_view>& words, const std::string& input = "") {
  std::istringstream stream(input);
  return parseArgs(words, stream);
}

TEST(HostOptions, ReadsWhatTheAppPassesAndSkipsTheRest) {
  const HostOptions options =
      parse({"--id", "1", "--new", "--port", "4000", "--id", "2", "--signal", "ws://s/ws", "--stun", "s",
             "--parent-pid", "77", "--name", "--stdin-secrets"},
            "password=unread\n");
  // The later of two equal options wins, and the unknown "--new" does not swallow the word after
  // it.
  EXPECT_EQ(options.deviceId, "2");
  EXPECT_EQ(options.listenPort, 4000);
  EXPECT_EQ(options.signalingUrl, "ws://s/ws");
  EXPECT_EQ(options.stunHost, "s");
  EXPECT_EQ(options.parentPid, 77);
  // The word after "--name" is its value even if it looks like an option, so the input is never
  // read and the password stays empty.
  EXPECT_EQ(options.announcedName(), "--stdin-secrets");
  EXPECT_EQ(options.password, "");
}

TEST(HostOptions, ABadNumberGivesTheDefault) {
  for (const std::string_view value : {"70000", "-1", "12x", "", "--id"}) {
    const HostOptions options = parse({"--port", "5", "--port", value, "123"});
    // A bad value does not keep the earlier 5 but returns to the default. For "--id" the word is
    // used up as the port's value, so "123" does not become the device id.
    EXPECT_EQ(options.listenPort, 23800) << value;
    EXPECT_EQ(options.deviceId, "") << value;
  }
  EXPECT_EQ(parse({"--port"}).listenPort, 23800);
  // 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits.
  EXPECT_EQ(parse({"--parent-pid", "4294967297"}).parentPid, 0);
}

TEST(HostOptions, SecretsFromTheInputWinAndAreTakenUnchanged) {
  const std::vector<std::string_view> words{"--stdin-secrets", "--password", "old", "--auth-token", "kept"};
  // Everything after the first "=" counts, including spaces and further "=" signs. Lines without a
  // known key are skipped.
  const HostOptions signedIn = parse(words, "password= a b \nnoise\nauth_token=YQ==\n");
  EXPECT_EQ(signedIn.password, " a b ");
  EXPECT_EQ(signedIn.authToken, "YQ==");
  EXPECT_EQ(parse(words, "password=new\n").authToken, "kept");
}

TEST(HostOptions, AsksThreeDifferentStunServersAtMost) {
  const std::vector<std::string> publicServers{"a", "b", "c", "d"};
  // The chosen server comes first and is not repeated, which leaves room for two others.
  EXPECT_THAT(parse({"--stun", "b"}).stunHosts(publicServers), ElementsAre("b", "a", "c"));
  EXPECT_THAT(parse({}).stunHosts(publicServers), ElementsAre("a", "b", "c"));
  EXPECT_THAT(parse({}).stunHosts({}), ElementsAre());
}

}  // namespace
}  // namespace quorvane::host
