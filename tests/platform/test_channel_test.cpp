// The scenario test channel: a same-user socket that hands on one framed block at a time and
// never blocks the frame that polls it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/test_channel.h"
#include "tests/support/engine_test.h"

namespace {

// A raw client: what it sends is up to the test, and it never waits for the server.
class RawClient {
 public:
  // A failed connect is recorded rather than asserted, so a test can check it. snprintf cuts the
  // path to fit sun_path.
  explicit RawClient(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
  }
  ~RawClient() { Close(); }
  bool connected() const { return connected_; }
  // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would end
  // the test process. The whole buffer must go out in one call.
  void Send(const std::string& bytes) { ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
  // Half-closing tells the server no more bytes are coming while the reply can still be read; the
  // "short" cases depend on it.
  void ShutWrite() { shutdown(fd_, SHUT_WR); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  // The server has answered and closed by now: read to the end.
  std::string Reply() {
    std::string out;
    char buf[256];
    for (ssize_t n; (n = recv(fd_, buf, sizeof(buf), MSG_DONTWAIT)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

class TestChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path() / "run");
    path_ = (dir_.path() / "run" / "torivane" / "scenario-test.sock").string();
  }
  // Turns the real clock back on in case the test switched to the fake one.
  void TearDown() override { plat::UseFakeClock(false); }
  // Polls as a frame would; answers the blocks handed on.
  int PollFrames(plat::TestChannel& ch, int frames, std::string* block = nullptr) {
    int got = 0;
    for (int i = 0; i < frames; ++i) {
      std::string b;
      if (ch.Poll(&b)) {
        ++got;
        if (block) *block = b;
      }
    }
    return got;
  }

  TempDir dir_;
  std::string path_;
};

TEST_F(TestChannelTest, FolderAndSocketAreOurs) {
  plat::TestChannel ch;
  ASSERT_TRUE(ch.Open(path_));
  struct stat st;
  ASSERT_EQ(lstat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  // The socket is for the owner only (0600), and so is its folder (0700).
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(lstat(std::filesystem::path(path_).parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ch.Close();
  EXPECT_FALSE(std::filesystem::exists(path_)) << "closing removes the socket file";
}

TEST_F(TestChannelTest, AStaleSocketIsReplacedAnythingElseRefused) {
  {
    plat::TestChannel first;
    ASSERT_TRUE(first.Open(path_));
  }
  {
    // A crashed run leaves its socket file behind with no listener.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path_.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    close(fd);
  }
  plat::TestChannel ch;
  EXPECT_TRUE(ch.Open(path_));
  ch.Close();
  // A regular file at the path is refused and kept. A symlink at the path is refused too.
  std::ofstream(path_) << "not a socket";
  EXPECT_FALSE(ch.Open(path_));
  EXPECT_TRUE(std::filesystem::is_regular_file(path_)) << "what is not ours is left alone";
  std::filesystem::remove(path_);
  std::filesystem::create_symlink("/tmp", path_);
  EXPECT_FALSE(ch.Open(path_));
}

TEST_F(TestChannelTest, ABlockComesAcrossFramesAndIsAnsweredOk) {
  plat::TestChannel ch;
  ASSERT_TRUE(ch.Open(path_));
  RawClient c(path_);
  ASSERT_TRUE(c.connected());
  // The header is the magic word, version 1 and a body length of 10. Only 5 body bytes follow, so
  // no block can be handed on yet.
  c.Send("KIVO-TEST 1 10\nhello");
  EXPECT_EQ(PollFrames(ch, 3), 0) << "half a block: the frames go on";
  c.Send("world");
  std::string block;
  ASSERT_EQ(PollFrames(ch, 1, &block), 1);
  EXPECT_EQ(block, "helloworld");
  ch.Answer(nullptr);
  EXPECT_EQ(c.Reply(), "OK\n");
}

TEST_F(TestChannelTest, BadRequestsGetTheirReasonAndDeliverNothing) {
  const struct {
    const char* bytes;
    bool shut;
    const char* reply;
  } cases[] = {
      {"KIVO-TEST 1 4194305\n", false, "ERR too-large\n"},
      {"KIVO-TEST 1 9999999999\n", false, "ERR too-large\n"},
      {"HELLO 1 4\nabcd", false, "ERR bad-header\n"},
      {"KIVO-TEST 2 4\nabcd", false, "ERR bad-header\n"},
      {"KIVO-TEST 1 -4\nabcd", false, "ERR bad-header\n"},
      {"KIVO-TEST 1 \n", false, "ERR bad-header\n"},
      {"KIVO-TEST 1 4444444444444444444444444444444444", false, "ERR bad-header\n"},
      {"KIVO-TEST 1 10\nshort", true, "ERR short\n"},
      {"KIVO-TE", true, "ERR short\n"},
  };
  plat::TestChannel ch;
  ASSERT_TRUE(ch.Open(path_));
  for (const auto& c : cases) {
    // Each case uses a new client on the same channel, so a rejected client must not leave the
    // channel busy for the next one.
    RawClient client(path_);
    client.Send(c.bytes);
    if (c.shut) client.ShutWrite();
    // No bad request may deliver a block. The reply is read only after the frames have run, when
    // the server has already answered.
    EXPECT_EQ(PollFrames(ch, 3), 0) << c.bytes;
    EXPECT_EQ(client.Reply(), c.reply) << c.bytes;
  }
}

TEST_F(TestChannelTest, AClientTooSlowIsCutOffAfterFiveSeconds) {
  // The fake clock starts at 1000 ms, and the client's wait is measured from its connection.
  plat::UseFakeClock(true, 1000);
  plat::TestChannel ch;
  ASSERT_TRUE(ch.Open(path_));
  RawClient c(path_);
  c.Send("KIVO-TEST 1 10\nhel");
  EXPECT_EQ(PollFrames(ch, 1), 0);
  // Waiting exactly kTimeLimitMs is still allowed; one more millisecond cuts the client off with
  // "ERR short".
  plat::AdvanceFakeTimeMs(plat::TestChannel::kTimeLimitMs);
  EXPECT_EQ(PollFrames(ch, 1), 0);
  EXPECT_EQ(c.Reply(), "") << "still within the limit";
  plat::AdvanceFakeTimeMs(1);
  EXPECT_EQ(PollFrames(ch, 1), 0);
  EXPECT_EQ(c.Reply(), "ERR short\n");
}

TEST_F(TestChannelTest, ASecondClientIsBusyWhileTheFirstIsServed) {
  plat::TestChannel ch;
  ASSERT_TRUE(ch.Open(path_));
  RawClient first(path_);
  first.Send("KIVO-TEST 1 4\nab");
  EXPECT_EQ(PollFrames(ch, 1), 0);
  RawClient second(path_);
  second.Send("KIVO-TEST 1 2\nxy");
  // While the first client's block is unfinished, a second connection is turned away at once with
  // "ERR busy".
  EXPECT_EQ(PollFrames(ch, 2), 0);
  EXPECT_EQ(second.Reply(), "ERR busy\n");
  first.Send("cd");
  std::string block;
  ASSERT_EQ(PollFrames(ch, 1, &block), 1);
  EXPECT_EQ(block, "abcd") << "the second client's bytes never mix in";
  ch.Answer("not-a-frame");
  EXPECT_EQ(first.Reply(), "ERR not-a-frame\n");
}

TEST_F(TestChannelTest, APeerOfAnotherUserIsRefused) {
  plat::TestChannel ch;
  ASSERT_TRUE(ch.Open(path_));
  // The expected uid is one above the test's own, so this same-user client does not match and is
  // refused.
  ch.SetExpectedUid(static_cast<std::uint32_t>(getuid()) + 1);
  RawClient c(path_);
  c.Send("KIVO-TEST 1 2\nab");
  EXPECT_EQ(PollFrames(ch, 2), 0);
  EXPECT_EQ(c.Reply(), "ERR peer\n");
}

TEST_F(TestChannelTest, TheClientFunctionSendsAndReadsTheAnswer) {
  plat::TestChannel ch;
  ASSERT_TRUE(ch.Open(path_));
  std::string reply;
  bool sent = false;
  // SendTestBlock waits for the answer, so it runs on its own thread while this thread polls and
  // answers. The reply it returns has no trailing newline.
  std::thread client([&] { sent = plat::SendTestBlock(path_, std::string(100000, 'z'), &reply); });
  std::string block;
  // The bound stops the loop from spinning forever if the block never arrives, and Sleep(0) lets
  // the client thread run.
  for (int i = 0; i < 1000000 && block.empty(); ++i) {
    if (ch.Poll(&block)) ch.Answer(nullptr);
    plat::Sleep(0);
  }
  client.join();
  EXPECT_EQ(block.size(), 100000u);
  EXPECT_TRUE(sent);
  EXPECT_EQ(reply, "OK");
  std::string none;
  // With no socket at the path, SendTestBlock reports failure.
  EXPECT_FALSE(plat::SendTestBlock(path_ + ".missing", "x", &none));
}

}  // namespace
