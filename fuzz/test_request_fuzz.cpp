// The scenario test channel's requests: the bytes a client sends, cut into reads the way a socket
// may deliver them (the first byte sets the read size), through the request reader; a complete
// block then goes through the test mode's own reading of a run-rows block. A request must end
// done with exactly the announced bytes, or failed with one of the known reasons, never larger
// than the limit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adv/scenario/kivo_scenario.h"
#include "platform/test_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 64;
  const char* bytes = reinterpret_cast<const char*>(data) + 1;
  const std::size_t total = size - 1;

  plat::TestRequestReader reader;
  std::size_t at = 0;
  while (at < total && (reader.GetState() == plat::TestRequestReader::State::kHeader ||
                        reader.GetState() == plat::TestRequestReader::State::kBody)) {
    const std::size_t take = std::min(step, total - at);
    const std::size_t used = reader.Feed(bytes + at, take);
    if (used > take) std::abort();
    at += used;
    if (used < take) break;
  }
  reader.EndOfInput();
  using State = plat::TestRequestReader::State;
  if (reader.GetState() == State::kFailed) {
    const char* e = reader.Error();
    if (std::strcmp(e, "bad-header") != 0 && std::strcmp(e, "too-large") != 0 && std::strcmp(e, "short") != 0)
      std::abort();
    return 0;
  }
  if (reader.GetState() != State::kDone) std::abort();
  const std::string block = reader.TakeBlock();
  if (block.size() > plat::TestRequestReader::kMaxBlock) std::abort();
  // The announced count is the number after the header's prefix.
  const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', total));
  if (!newline || std::strtoul(bytes + 12, nullptr, 10) != block.size()) std::abort();
  if (block.compare(0, block.size(), bytes + (newline - bytes) + 1, block.size()) != 0) std::abort();

  std::string rows;
  if (KivoScenario::CopyTestRows(block, 0, &rows)) {
    // A lone CR or LF becomes CR LF: at most two bytes out for each byte in.
    if (rows.size() > 2 * block.size() + 2) std::abort();
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
      if (rows[i] == '\r' && rows[i + 1] != '\n') std::abort();
  }
  return 0;
}
