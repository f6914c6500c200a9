// Seeds for the test channel's requests: a read-size byte, then what a client sends.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  const std::string frame = "###AVG_DEBUG_EXCEL_DATA_BEGIN###\r\n";
  const std::string end = "###AVG_DEBUG_EXCEL_DATA_END###";
  const std::string blocks[] = {
      frame + "exec_this\r\nbegin\r\n%line%,%seq%,%text%\r\n1,@t,\r\n\r\n\r\n2,,\x88\xea\r\nEND\r\n" + end,
      frame + "exec_from,main,12\r\n" + end,
      "end\r\n",
      "",
  };
  int n = 0;
  for (const std::string& block : blocks) {
    // The header announces the block's size, so "end\r\n" gives "KIVO-TEST 1 5\n" followed by
    // those five bytes.
    const std::string request = "KIVO-TEST 1 " + std::to_string(block.size()) + "\n" + block;
    // The leading byte sets the harness's read size as 1 + byte % 64: 0x00 reads 1 byte at a time,
    // 0x07 reads 8 and 0x3f reads 64.
    for (char step : {'\x00', '\x07', '\x3f'})
      fuzz::WriteFile(dir / ("request_" + std::to_string(n++)), std::string(1, step) + request);
  }
  // A header alone, announcing a large count with no body after it.
  fuzz::WriteFile(dir / "too_large", std::string("\x10KIVO-TEST 1 4194305\n"));
  // A count with a stray character after its digits.
  fuzz::WriteFile(dir / "bad_header", std::string("\x01KIVO-TEST 1 12x\nabc"));
  return 0;
}
