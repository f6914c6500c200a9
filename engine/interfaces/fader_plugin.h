#pragma once
// Whole-screen transitions: what the scene fader plays between the picture of the old scene and
// the newly built one.
//
// Contract
// - Main thread only; called by the scene fader's effector plug-in, in this order: Begin once (the
//   first frame after the fader's start), Update once a frame from the next frame on,
//   SetSecondImage once in the third frame (before that frame's Update), Draw from that third
//   frame on (once per dirty rectangle of the fader's layer; it paints the whole clip), End once
//   when the fader's effector leaves the tree.
// - Images are lent for the call. A transition that needs the snapshot after SetSecondImage holds
//   its own reference: the fader lets go of it right after that call.
// - Update's time lies within 0 ... duration, and its last call has exactly the duration.
// - No destructor slot: a transition deletes itself when its count reaches 0.
#include <cstdint>

#include "engine/interfaces/geometry.h"
#include "engine/interfaces/unknown.h"

struct IKBg;

struct IKFaderPlugin : IUnknown {
  // Layer flags for the fader's effector (KIVO_EFFECT_*), read every frame.
  virtual std::uint32_t GetFlags() = 0;
  virtual HRESULT Begin(std::int32_t duration, IKBg* snapshot) = 0;
  virtual HRESULT SetSecondImage(std::int32_t duration, IKBg* snapshot, IKBg* image) = 0;
  virtual HRESULT Update(std::int32_t duration, std::int32_t time, IKBg* image) = 0;
  virtual HRESULT End() = 0;
  // Paints clip of target from the snapshot and image (the new scene drawn beneath).
  virtual HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) = 0;

 protected:
  ~IKFaderPlugin() = default;
};
