#pragma once
// The scenario test mode's channel: a Unix stream socket in the user's runtime folder through
// which an authoring tool sends one block of test data at a time. It stands in for the copy-data
// window message of the original platform, which accepted any sender.
//
// Protocol, one ASCII line each way: the client sends "KIVO-TEST 1 <n>\n" and then n bytes
// (n <= 4 MiB); the game answers "OK\n" once the block is handed on, or "ERR <reason>\n" and
// closes. Reasons: bad-header, too-large, short (the client went away or took longer than 5 s),
// busy (another client is being served), not-a-frame (the receiver refused the block), peer
// (another user).
//
// Contract
// - Main thread only. Nothing here blocks: Poll reads what has arrived and returns.
// - The folder is made 0700 and the socket 0600; only a peer whose SO_PEERCRED uid is ours is
//   served. A socket file left by an earlier run of ours is replaced; anything else at the path
//   (another owner, not a socket, a link) is refused and Open fails.
// - Close (and the destructor) remove the socket file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/export.h"

namespace plat {

// Reads one request from the bytes of a connection. Pure: the fuzz harness drives it directly.
class PLAT_API TestRequestReader final {
 public:
  static constexpr std::size_t kMaxBlock = 4u << 20;
  static constexpr std::size_t kMaxHeader = 32;
  enum class State { kHeader, kBody, kDone, kFailed };

  // Takes bytes; answers how many it used (bytes after a finished block are not used).
  std::size_t Feed(const void* data, std::size_t size);
  // The connection ended: a request not done fails as "short".
  void EndOfInput();
  State GetState() const { return state_; }
  // The reason word of a failure ("bad-header", "too-large", "short"), else "".
  const char* Error() const { return error_; }
  // The block once done (moved out).
  std::string TakeBlock() { return std::move(block_); }

 private:
  void Fail(const char* reason);
  void ParseHeader();

  State state_ = State::kHeader;
  const char* error_ = "";
  std::string header_;
  std::string block_;
  std::size_t expected_ = 0;
};

class PLAT_API TestChannel final {
 public:
  static constexpr std::uint32_t kTimeLimitMs = 5000;

  TestChannel();
  ~TestChannel();
  TestChannel(const TestChannel&) = delete;
  TestChannel& operator=(const TestChannel&) = delete;

  // "$XDG_RUNTIME_DIR/torivane/scenario-test.sock", or "" without a runtime folder.
  static std::string DefaultPath();
  // Listens at path (UTF-8), making its folder 0700 when missing. False (nothing open) when the
  // folder or the path is not safely ours or the socket cannot be made.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return listen_ >= 0; }
  const std::string& Path() const { return path_; }
  // The uid a peer must have; our own by default. For tests.
  void SetExpectedUid(std::uint32_t uid) { uid_ = uid; }

  // Accepts and reads what has arrived. True with the block when a request is complete; the
  // client then waits for Answer.
  bool Poll(std::string* block);
  // Answers the client of the last block: null for "OK", else the reason. The connection closes.
  void Answer(const char* reason);

 private:
  void Drop(const char* reason);
  void RefuseWaiting();

  int listen_ = -1;
  int client_ = -1;
  bool waiting_ = false;  // a complete block is out, its answer not yet given
  std::uint32_t since_ = 0;
  std::uint32_t uid_;
  std::string path_;
  TestRequestReader reader_;
};

// The client side: sends the block to the socket at path and reads the one-line answer into
// reply (without its line end). False when the socket cannot be reached or no answer came.
PLAT_API bool SendTestBlock(const std::string& path, const std::string& block, std::string* reply);

}  // namespace plat
