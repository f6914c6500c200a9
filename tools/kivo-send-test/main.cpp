// kivo-send-test: hands one block of test data to a game running its scenario test mode.
//   kivo-send-test [--socket PATH] FILE|-
// The block goes through the test mode's socket in the user's runtime folder (or PATH); the
// game's one-line answer is printed. Status 0 on "OK", 1 on any other answer or none.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/test_channel.h"
#include "tools/common/command_line.h"

namespace {

const tool_cli::Usage kUsage{"kivo-send-test",
                             "usage: kivo-send-test [--socket PATH] FILE|-\n"
                             "  sends FILE (or standard input) to the game's scenario test mode and prints\n"
                             "  its answer; status 0 on OK, 1 otherwise\n"};

bool ReadInput(const std::string& file, std::string* out) {
  if (file != "-")
    return plat::ReadNativeFile(file, plat::TestRequestReader::kMaxBlock + 1, out) == plat::ReadResult::Ok;
  char buf[65536];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof(buf), stdin)) > 0;) {
    out->append(buf, n);
    if (out->size() > plat::TestRequestReader::kMaxBlock) break;
  }
  return !std::ferror(stdin);
}

}  // namespace

int main(int argc, char** argv) {
  if (tool_cli::AsksForHelp(kUsage, argc, argv)) return 0;
  std::string socket = plat::TestChannel::DefaultPath();
  int at = 1;
  if (argc == 4 && std::strcmp(argv[1], "--socket") == 0) {
    socket = argv[2];
    at = 3;
  }
  if (argc != at + 1) return tool_cli::WrongCommandLine(kUsage);
  if (socket.empty()) return tool_cli::WrongCommandLine(kUsage, "no XDG_RUNTIME_DIR: give --socket PATH");
  std::string block;
  if (!ReadInput(argv[at], &block)) {
    std::fprintf(stderr, "kivo-send-test: cannot read %s\n", argv[at]);
    return 1;
  }
  if (block.size() > plat::TestRequestReader::kMaxBlock) {
    std::fprintf(stderr, "kivo-send-test: the block is larger than 4 MiB\n");
    return 1;
  }
  std::string reply;
  if (!plat::SendTestBlock(socket, block, &reply)) {
    std::fprintf(stderr, "kivo-send-test: no answer from %s (is the test mode running?)\n", socket.c_str());
    return 1;
  }
  std::printf("%s\n", reply.c_str());
  return reply == "OK" ? 0 : 1;
}
