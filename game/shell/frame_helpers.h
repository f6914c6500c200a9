#pragma once
// The free functions every screen, window and modal wait of the game uses: the two halves of a
// screen change, picture loading, typed look-ups in the configuration database, the font
// factory and the reach to the scenario interpreter. StepFrame and WaitMs live with the
// application manager (engine/runtime/app/app_manager.h), EnsureTrailingSeparator with the
// strings (engine/runtime/services/strings.h).
//
// A screen change: BeginSceneFade (the fader keeps the picture on screen), rebuild the sprites,
// RunSceneFade with a new SfCrossFade of curve 4 and a duration. Every call steps frames, so a
// quit surfaces here as the application's quit exception.
#include <cstdint>

#include "engine/data/cdb_values.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/fader_plugin.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/geometry.h"
#include "engine/runtime/object/ref_ptr.h"

struct IKScenario;

// The curve of every screen change: sine ease-in-out.
inline constexpr std::int32_t kSceneFadeCurve = 4;

// A frame, the display's scene fader keeps the picture now on screen, another frame. Without a
// display or fader only the frames run.
void BeginSceneFade();
// A frame, the fader starts the transition (it keeps its own reference), a frame, then frames
// while the fader is busy: at least two frames.
void RunSceneFade(IKFaderPlugin* plugin, std::int32_t durationMs);
// The screen change's second half with a new cross fade of curve 4.
void RunCrossFade(std::int32_t durationMs);

// The picture at path through the image manager, tag mode (the game passes 5); empty when it
// cannot be loaded (the manager reports) or there is no image manager. Callers treat an empty
// picture as 0 x 0 without layer information.
ref_ptr<IKBg> LoadImage(const char* path, std::int32_t mode);


// A new font object by class id; empty when it cannot be made.
ref_ptr<IKFont> CreateFont();

// The scenario interpreter of the running game (lent), or null. The game application registers
// it at start-up and clears it before letting it go; test kits do the same.
IKScenario* GetAdvEngine();
void SetAdvEngine(IKScenario* engine);

// A point of two floats.
struct FloatPoint {
  float x = 0;
  float y = 0;
  // Each coordinate truncated toward zero (2.7 -> 2, -2.7 -> -2), saturated to 32 bits.
  KivoPoint ToPoint() const;
};
