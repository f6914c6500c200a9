#pragma once
// The master key of every cipher: the setting "secure.key" (64 hex digits) in the module's own
// folder when that file exists, else the documented default key.
#include <array>
#include <cstdint>
#include <string>

namespace secure {

using MasterKey = std::array<std::uint8_t, 32>;

enum class KeySource { Default, File, Invalid };

// Reads "secure.key" from folder into *key; Invalid leaves *key untouched (a present but
// malformed key file must not silently fall back to the default).
KeySource LoadMasterKey(const std::string& folder, MasterKey* key);

// The key in force for this module instance (set once by the entry).
const MasterKey& CurrentMasterKey();
void SetCurrentMasterKey(const MasterKey& key);

}  // namespace secure
