#include "engine/data/key_name.h"

#include "engine/runtime/services/output.h"
#include "platform/sjis.h"

std::uint32_t keyName::HashOf(std::string_view name) {
  std::uint32_t h = 0x4DBA7A9u;
  for (const char c : name) h = h * 97u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)) - 32);
  return h;
}

bool keyName::IsValid(std::string_view name) {
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t n = sjis::CharLenAt(name, i);
    if (n == 1 && (name[i] == '/' || name[i] == '\\')) return false;
    i += n;
  }
  return true;
}

void keyName::Assign(std::string_view name) {
  text_.assign(name);
  // Computed for an invalid name too, so that its entry can be found and removed by the text.
  hash_ = HashOf(name);
}

bool keyName::Set(std::string_view name) {
  Assign(name);
  if (IsValid(name)) return true;
  SystemError("キー名として異常です %s", text_.c_str());
  return false;
}
