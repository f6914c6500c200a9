#include "modules/secure/master_key.h"

#include <sodium.h>

#include "platform/files.h"

namespace secure {
namespace {

// The default key, used when no "secure.key" sits beside the module (see README, "Modules").
constexpr char kDefaultKeyHex[] = "ce0a7db3c11b5d68533435a61b30a11173b9fb5870626dda551b80b77dfe1eb2";

constexpr std::size_t kMaxKeyFileBytes = 256;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly 64 hex digits, with white space allowed only around them.
bool ParseKey(const std::string& text, MasterKey* key) {
  std::size_t b = 0;
  std::size_t e = text.size();
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (b < e && space(text[b])) ++b;
  while (e > b && space(text[e - 1])) --e;
  if (e - b != 64) return false;
  MasterKey k{};
  for (std::size_t i = 0; i < 32; ++i) {
    const int hi = HexValue(text[b + 2 * i]);
    const int lo = HexValue(text[b + 2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    k[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  *key = k;
  sodium_memzero(k.data(), k.size());
  return true;
}

MasterKey& Current() {
  static MasterKey key{};
  return key;
}

}  // namespace

KeySource LoadMasterKey(const std::string& folder, MasterKey* key) {
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/secure.key";
  std::string text;
  // A key file is 64 digits and a little white space; anything longer is wrong anyway. A key
  // file that is there but cannot be read counts as malformed, not as absent.
  const plat::ReadResult read = plat::ReadNativeFile(path, kMaxKeyFileBytes, &text);
  if (read == plat::ReadResult::Missing) {
    ParseKey(kDefaultKeyHex, key);
    return KeySource::Default;
  }
  const bool ok = read == plat::ReadResult::Ok && ParseKey(text, key);
  sodium_memzero(text.data(), text.size());
  return ok ? KeySource::File : KeySource::Invalid;
}

const MasterKey& CurrentMasterKey() { return Current(); }
void SetCurrentMasterKey(const MasterKey& key) { Current() = key; }

}  // namespace secure
