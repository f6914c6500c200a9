#pragma once
// The rows of the two configuration pages, as data: the options page's settings with their
// values, labels and defaults, the volume page's Longs with their test categories and defaults,
// and the test sound of each category. Captions and labels are shown as they stand.
#include <cstdint>
#include <string>
#include <vector>

struct ConfigChoiceEntry {
  const char* value;
  const char* label;
};

struct ConfigOptionEntry {
  const char* caption;
  const char* key;
  std::vector<ConfigChoiceEntry> choices;
  const char* defaultValue;
};

struct ConfigVolumeEntry {
  const char* caption;
  std::string key;
  const char* test;
  std::int32_t defaultValue;
};

// What a test category plays: a sound effect (voice null) or a voice with its speaker; neither
// for "bgm".
struct ConfigTestSound {
  const char* category;
  const char* effect;
  const char* voice;
  const char* speaker;
};

// Fourteen rows, in page order.
const std::vector<ConfigOptionEntry>& ConfigOptionTable();
// Eleven rows, in page order; the speaker rows' keys are "/config/volume/name/" and the caption.
const std::vector<ConfigVolumeEntry>& ConfigVolumeTable();
// The category's entry (exact comparison), or null.
const ConfigTestSound* FindConfigTestSound(const std::string& category);

// The speaker the voice test speaks as: kept at 0, so the test is heard at the voice volume alone.
inline constexpr char kConfigMasterSpeakerKey[] = "/config/volume/name/マスターボリューム";
// The volume range of every slider row.
inline constexpr std::int32_t kConfigVolumeMin = -10;
inline constexpr std::int32_t kConfigVolumeMax = 0;
