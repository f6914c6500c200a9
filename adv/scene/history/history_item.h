#pragma once
// HistoryItem: one slot of the backlog. Slots are loaded lazily from the history node; a loaded
// item keeps its texts and voice, and a text sprite only while it lies near the view.
#include <cstdint>
#include <string>

#include "engine/graphics/text/text_sprite.h"
#include "engine/runtime/object/ref_ptr.h"

struct HistoryItem {
  std::int32_t index = -1;  // the entry number, -1 until loaded
  // Top of the item in list coordinates: the list grows upwards from 0, so y is negative.
  std::int32_t y = 0;
  std::int32_t height = 0;
  ref_ptr<KivoTextSprite> sprite;  // empty while far from the view
  std::string name;
  std::string text;
  std::string voice;
  // Whose volume a replayed voice takes: the entry's true name, else its shown name (a masked
  // name such as "？？？" still plays at its speaker's level).
  std::string speaker;
  std::int32_t volume = 0;
  bool loaded = false;
};
