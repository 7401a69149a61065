#include "app/services/file_request.h"

#include <gtest/gtest.h>

#include "app/services/remote_file_entry.h"

namespace quorvane::app {
namespace {

TEST(FileRequestMessage, KeysInOrderAndEmptyValuesLeftOut) {
  const FileRequestTarget withPassword{.authToken = "t", .deviceId = "123456789", .password = "pw"};
  const FileRequestTarget signedOut{.deviceId = "123456789"};
  struct Case {
    FileRequestTarget target;
    FileRequest request;
    const char* text;
  };
  const Case cases[] = {
      {signedOut,
       {.op = "roots"},
       R"({"type":"file_req","auth_token":"","device_id":"123456789","req_id":"lft_1_1","op":"roots"})"},
      {withPassword,
       {.op = "read_chunk", .path = "C:\\a.txt", .offset = 0, .length = 131072},
       R"({"type":"file_req","auth_token":"t","device_id":"123456789","password":"pw","req_id":"lft_1_1",)"
       R"("op":"read_chunk","path":"C:\\a.txt","length":131072})"},
      {withPassword,
       {.op = "write_chunk", .path = "/x", .conflict = "rename", .offset = 5, .dataB64 = "YQ=="},
       R"({"type":"file_req","auth_token":"t","device_id":"123456789","password":"pw","req_id":"lft_1_1",)"
       R"("op":"write_chunk","path":"/x","conflict":"rename","offset":5,"data_b64":"YQ=="})"},
  };
  for (const Case& one : cases) {
    EXPECT_EQ(signalingFileRequest(one.target, "lft_1_1", one.request), one.text);
  }
  EXPECT_EQ(nativeFileRequest("p2p_1_2", {.op = "list", .path = "/", .offset = 7}),
            R"({"req_id":"p2p_1_2","op":"list","path":"/"})");
}

TEST(FileRequestMessage, RepliesAndListings) {
  EXPECT_FALSE(readFileReply(R"({"type":"peer_pair","req_id":"1"})", true));
  EXPECT_FALSE(readFileReply("not json", false));
  EXPECT_EQ(readFileReply(R"({"type":"file_resp","req_id":7})", true)->first, "7");
  EXPECT_EQ(readFileReply(R"({"ok":true})", false)->first, "");

  const auto entries = readRemoteEntries(Json::parse(
      R"({"entries":[{"name":"a","path":"/a","is_dir":"true","size":12.7,"mtime":5},3,{"is_dir":true}]})"));
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2);
  EXPECT_EQ(entries->at(0),
            (RemoteFileEntry{.name = "a", .path = "/a", .isDir = false, .size = 12, .mtime = 5}));
  EXPECT_EQ(entries->at(1), (RemoteFileEntry{.isDir = true}));
  EXPECT_FALSE(readRemoteEntries(Json::parse(R"({"entries":[{"name":"a","size":"12"}]})")));
  // Sizes and times beyond 64 bits, as a peer may send them, are held at the largest.
  const auto huge =
      readRemoteEntries(Json::parse(R"({"entries":[{"size":1e300,"mtime":18446744073709551615}]})"));
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->at(0).size, std::numeric_limits<qint64>::max());
  EXPECT_EQ(huge->at(0).mtime, std::numeric_limits<qint64>::max());
  EXPECT_TRUE(readRemoteEntries(Json::parse("{}"))->isEmpty());
}

}  // namespace
}  // namespace quorvane::app
