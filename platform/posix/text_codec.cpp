/*
 * Converts text between CP932 and UTF-8 through iconv. Each direction has one Converter, made on
 * first use and never deleted. Convert takes that converter's lock, converts into a growing buffer
 * and replaces each byte iconv rejects with '?'. When iconv_open fails, the input comes back
 * unchanged.
 */
#include "platform/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <mutex>

namespace plat {
namespace {

// One converter per direction, shared under a lock (iconv state is not thread-safe).
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}

  std::string Convert(std::string_view in) {
    std::lock_guard<std::mutex> guard(lock_);
    std::string out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    // Resets the conversion state, so shift state left by an earlier call cannot change this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    // Start size, for example 10 input bytes give 38 bytes of room.
    out.resize(in.size() * 3 + 8);
    char* dst = out.data();
    size_t dstLeft = out.size();
    while (srcLeft > 0) {
      if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        // Kept as an offset because resize may move the buffer and leave dst pointing at freed
        // memory.
        const size_t used = out.size() - dstLeft;
        out.resize(out.size() * 2);
        dst = out.data() + used;
        dstLeft = out.size() - used;
      } else {
        // Invalid or truncated input: replace one byte and go on.
        if (dstLeft == 0) {
          const size_t used = out.size();
          out.resize(out.size() * 2);
          dst = out.data() + used;
          dstLeft = out.size() - used;
        }
        *dst++ = '?';
        --dstLeft;
        ++src;
        --srcLeft;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t cd_;
  std::mutex lock_;
};

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  static Converter* c = new Converter("UTF-8", "CP932");
  return c->Convert(cp932);
}

std::string Utf8ToCp932(std::string_view utf8) {
  static Converter* c = new Converter("CP932", "UTF-8");
  return c->Convert(utf8);
}

}  // namespace plat
