#pragma once
// The background sprite made by class id (the presentation module provides the class).
#include "engine/interfaces/ids.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/interface_mng.h"

// Empty when the class is not registered or creation fails.
inline ref_ptr<IKSpriteBg> CreateSpriteBg() { return KivoCreate<IKSpriteBg>(kivo_id::CLSID_KivoSpriteBg); }
