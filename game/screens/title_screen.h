#pragma once
// The title screen, the game's main menu: the game application runs it each time it needs the
// player's next choice. It starts the title music, fades the screen to white, then to the title
// picture, then in the six menu buttons, and waits for a choice. The settings button opens a
// pop-up with the two configuration pages. On leaving, the title picture stays captured by the
// scene fader: the next screen's RunSceneFade ends that capture.
//
// Codes: 1 new game, 2 load, 3 configuration page, 4 volume page, 5 gallery, 6 bonus scenarios,
// 8 quit; nothing else. The bonus button is disabled while the global "/torivane/system/clear" is
// 0 (made as a Long 0 when absent). Missing pictures or layers leave empty sprites at (0, 0); the
// screen still fades in, takes keys and answers. A quit raised by a frame passes through, leaving
// no sprite of the screen in the tree.
#include <cstdint>

#include "engine/interfaces/geometry.h"

// Root-job priorities of the screen.
inline constexpr std::int32_t kTitleCoverPriority = 100;
inline constexpr std::int32_t kTitleBackgroundPriority = 110;
inline constexpr std::int32_t kTitleButtonPriority = 200;
inline constexpr std::int32_t kTitlePopupPriority = 1002;

// The pop-up's place: left of the settings button by this much, at its top.
inline constexpr std::int32_t kTitlePopupLeft = 140;

// previousCode (the main loop's last code) is accepted and not used.
std::int32_t RunTitleScreen(std::int32_t previousCode);
