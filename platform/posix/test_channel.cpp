/*
 * Runs a local test channel over a Unix stream socket. The game listens through TestChannel, and a
 * tool sends one block with SendTestBlock. Each request is a header line "KIVO-TEST 1 <length>\n"
 * followed by exactly that many bytes, which TestRequestReader parses as data arrives. The
 * listener serves one client at a time. Poll accepts a peer of the same user, feeds it to the
 * reader and turns away anyone else queued with "busy". Once a block is complete it waits for
 * Answer to send "OK" or "ERR <reason>" and close. The socket and its folder must belong to the
 * effective user.
 */
#include "platform/test_channel.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/debug_output.h"

namespace plat {

// --- The request reader ---

void TestRequestReader::Fail(const char* reason) {
  // kFailed is final: Feed's loop stops consuming, and the cleared buffers release their memory.
  state_ = State::kFailed;
  error_ = reason;
  header_.clear();
  block_.clear();
}

void TestRequestReader::ParseHeader() {
  static constexpr char kPrefix[] = "KIVO-TEST 1 ";
  constexpr std::size_t kPrefixLen = sizeof(kPrefix) - 1;
  // header_ ends with its '\n'.
  const std::size_t digitsEnd = header_.size() - 1;
  // The header must start with the prefix and carry at least one digit, so "KIVO-TEST 1 \n" fails;
  // a "\r" before the newline fails as a non-digit.
  if (header_.compare(0, kPrefixLen, kPrefix) != 0 || digitsEnd == kPrefixLen) return Fail("bad-header");
  std::size_t n = 0;
  for (std::size_t i = kPrefixLen; i < digitsEnd; ++i) {
    const char c = header_[i];
    if (c < '0' || c > '9') return Fail("bad-header");
    // A count past the limit stops growing, so no run of digits can overflow.
    if (n <= kMaxBlock) n = n * 10 + static_cast<std::size_t>(c - '0');
  }
  if (n > kMaxBlock) return Fail("too-large");
  expected_ = n;
  header_.clear();
  block_.reserve(n);
  // A zero length completes the request with no body bytes.
  state_ = n == 0 ? State::kDone : State::kBody;
}

std::size_t TestRequestReader::Feed(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  std::size_t used = 0;
  // Returns how many bytes were consumed; once a request is done or failed, the rest of the input
  // is left unconsumed.
  while (used < size && (state_ == State::kHeader || state_ == State::kBody)) {
    if (state_ == State::kHeader) {
      const char c = p[used++];
      header_ += c;
      if (c == '\n') {
        ParseHeader();
      } else if (header_.size() >= kMaxHeader) {
        Fail("bad-header");
      }
    } else {
      // Only the bytes still missing from the block are taken, so input past its end is never
      // appended.
      const std::size_t take = std::min(size - used, expected_ - block_.size());
      block_.append(p + used, take);
      used += take;
      if (block_.size() == expected_) state_ = State::kDone;
    }
  }
  return used;
}

void TestRequestReader::EndOfInput() {
  // Input ending mid-header or mid-body makes the request fail as "short".
  if (state_ == State::kHeader || state_ == State::kBody) Fail("short");
}

// --- The listening side ---

namespace {

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof(*addr));
  addr->sun_family = AF_UNIX;
  // sun_path must also hold the terminating zero left by the memset, so the path must be strictly
  // shorter than it.
  if (path.empty() || path.size() >= sizeof(addr->sun_path)) return false;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that could end
    // the process.
    const ssize_t n = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a client that is gone or not reading gets no answer
    done += static_cast<std::size_t>(n);
  }
}

void SendReply(int fd, const char* reason) {
  WriteAll(fd, reason ? std::string("ERR ") + reason + "\n" : std::string("OK\n"));
}

// The folder must be a real folder of ours, reachable by nobody else.
bool PrepareFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // lstat does not follow links, so a symbolic link in place of the folder fails the S_ISDIR test.
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // Group and other permission bits are removed if present.
  if ((st.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

// The effective user is captured once; Poll compares each peer's credentials with it.
TestChannel::TestChannel() : uid_(static_cast<std::uint32_t>(geteuid())) {}

TestChannel::~TestChannel() { Close(); }

std::string TestChannel::DefaultPath() {
  const char* run = std::getenv("XDG_RUNTIME_DIR");
  if (!run || !*run) return std::string();
  return std::string(run) + "/torivane/scenario-test.sock";
}

bool TestChannel::Open(const std::string& path) {
  Close();
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) {
    DebugWrite("[test channel] the socket path is empty or too long\n");
    return false;
  }
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !PrepareFolder(path.substr(0, slash))) {
    DebugWrite(("[test channel] the socket folder is not ours: " + path.substr(0, slash) + "\n").c_str());
    return false;
  }
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    // Only a leftover socket of our own user is removed, letting bind succeed; any other file is
    // left alone and opening fails.
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid() || unlink(path.c_str()) != 0) {
      DebugWrite(("[test channel] something else is at " + path + "\n").c_str());
      return false;
    }
  }
  // Non-blocking, so Poll's accept4 returns at once when nobody is connecting.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 || chmod(path.c_str(), 0600) != 0 ||
      listen(fd, 4) != 0) {
    DebugWrite(("[test channel] cannot listen at " + path + "\n").c_str());
    close(fd);
    // Removes any socket file bind created before chmod or listen failed.
    unlink(path.c_str());
    return false;
  }
  listen_ = fd;
  path_ = path;
  return true;
}

void TestChannel::Close() {
  if (client_ >= 0) close(client_);
  client_ = -1;
  waiting_ = false;
  if (listen_ >= 0) {
    close(listen_);
    unlink(path_.c_str());
  }
  listen_ = -1;
  path_.clear();
}

// After replying and closing, the reader is reset for the next client.
void TestChannel::Drop(const char* reason) {
  SendReply(client_, reason);
  close(client_);
  client_ = -1;
  waiting_ = false;
  reader_ = TestRequestReader();
}

void TestChannel::RefuseWaiting() {
  // Everyone queued behind the served client is told so and let go.
  for (;;) {
    // The listening socket is non-blocking, so this loop ends when the queue is empty.
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    SendReply(fd, "busy");
    close(fd);
  }
}

bool TestChannel::Poll(std::string* block) {
  if (listen_ < 0) return false;
  if (client_ < 0) {
    // The accepted socket is non-blocking, so recv below never stalls the caller.
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return false;
    ucred cred{};
    socklen_t len = sizeof(cred);
    // SO_PEERCRED reports the connecting process's user; a mismatched or short answer means
    // refusal.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred) ||
        static_cast<std::uint32_t>(cred.uid) != uid_) {
      DebugWrite("[test channel] a peer of another user was refused\n");
      SendReply(fd, "peer");
      close(fd);
      return false;
    }
    client_ = fd;
    since_ = TimeMs();
    reader_ = TestRequestReader();
  }
  // Runs on every poll, including while a block awaits its answer.
  RefuseWaiting();
  // After a block has been handed out, nothing more is read until Answer.
  if (waiting_) return false;
  char buf[65536];
  for (;;) {
    const ssize_t n = recv(client_, buf, sizeof(buf), 0);
    if (n > 0) {
      reader_.Feed(buf, static_cast<std::size_t>(n));
      if (reader_.GetState() != TestRequestReader::State::kHeader &&
          reader_.GetState() != TestRequestReader::State::kBody)
        break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // End of input, or an error other than would-block, ends the request; an unfinished one then
    // fails as "short".
    if (n == 0) reader_.EndOfInput();
    else if (errno != EAGAIN && errno != EWOULDBLOCK) reader_.EndOfInput();
    break;
  }
  switch (reader_.GetState()) {
    case TestRequestReader::State::kDone:
      waiting_ = true;
      *block = reader_.TakeBlock();
      return true;
    case TestRequestReader::State::kFailed:
      Drop(reader_.Error());
      return false;
    default:
      // since_ is the accept time; a request still incomplete after kTimeLimitMs is dropped as
      // "short".
      if (TimeMs() - since_ > kTimeLimitMs) Drop("short");
      return false;
  }
}

void TestChannel::Answer(const char* reason) {
  // Without a pending block there is nothing to answer.
  if (client_ < 0 || !waiting_) return;
  Drop(reason);
}

// --- The client side ---

bool SendTestBlock(const std::string& path, const std::string& block, std::string* reply) {
  reply->clear();
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The game answers within a few frames; a game that has stopped must not hang the tool.
  timeval limit{30, 0};
  // The 30-second limits apply to both sending the request and waiting for the reply.
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
  if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
    close(fd);
    return false;
  }
  // The header has the exact form TestRequestReader::ParseHeader expects.
  WriteAll(fd, "KIVO-TEST 1 " + std::to_string(block.size()) + "\n");
  WriteAll(fd, block);
  char c;
  for (;;) {
    const ssize_t n = recv(fd, &c, 1, 0);
    if (n < 0 && errno == EINTR) continue;
    // The reply is read byte by byte up to the newline, which is not kept. Reading ends at close,
    // timeout, or about 257 bytes.
    if (n <= 0 || c == '\n' || reply->size() > 256) break;
    *reply += c;
  }
  close(fd);
  // True only if some reply text arrived, whether "OK" or "ERR <reason>".
  return !reply->empty();
}

}  // namespace plat
