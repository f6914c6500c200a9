#pragma once
// The role window's texts: every character's role in every episode and step, and the episodes'
// themes. Product content, in the game's code page.
#include <cstdint>

inline constexpr std::int32_t kRoleTextCount = 196;

// Entry index (character * 4 + episode * 28 + step); "" outside 0 .. 195 and for no role.
const char* RoleText(std::int32_t index);
// The theme of episodes 1 .. 6; "" for any other (episode 0 has none).
const char* EpisodeTheme(std::int32_t episode);
