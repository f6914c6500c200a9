#pragma once
// Sprites: the drawing record the root job compares every frame, the dirty-rectangle set that
// turns records into screen areas, and the sprite interface itself.
//
// Contract
// - Main thread only. A sprite is a job flagged KIVO_JOB_DRAWABLE from its construction; it is
//   drawn only when KIVO_JOB_DRAWN is set as well.
// - The setters write the requested record and answer S_OK (E_FAIL for a null pointer argument
//   where one is required); nothing changes on screen until the root job's next frame builds the
//   current record from the requested one. The getters answer the requested values through
//   pointers into the sprite, valid while it lives.
#include <cstdint>

#include "engine/interfaces/geometry.h"
#include "engine/interfaces/job.h"

struct IKBg;
struct IKDrawTarget;

// Inheritance bits of SetInheritFlags.
enum : std::int32_t {
  KIVO_INHERIT_VISIBLE = 0x01,
  KIVO_INHERIT_POSITION = 0x02,
  KIVO_INHERIT_OPACITY = 0x04,
  KIVO_INHERIT_TRANSFORM = 0x08,
  KIVO_INHERIT_CLIP = 0x10,
};

// A sprite's drawing record, kept as requested, current (built last frame) and previous copies.
struct SpriteDrawState {
  IKDrawTarget* drawTarget = nullptr;  // the target a built state belongs to
  std::uint8_t built = 0;
  std::uint8_t dirty = 0;    // a current state with this set always counts as changed
  std::uint8_t visible = 1;
  std::uint8_t opacity = 255;
  float x = 0, y = 0, z = 0;
  float originX = 0, originY = 0, originZ = 0;
  std::int32_t width = 0, height = 0;
  std::uint8_t hasClip = 0;
  KivoRect clip = {0, 0, 0, 0};
  std::uint8_t hasMatrix = 0;
  float matrix[16] = {};       // row-major; row vectors, translation in the last row
  float corners[4][3] = {};    // TL, TR, BL, BR on the target, when built with a matrix
  std::uint32_t uiState = 0;   // bit 0 marked, bit 1 disabled
  std::uint32_t anchorFlags = 0x22;
  float anchorX = 0, anchorY = 0, anchorZ = 0;

  void Reset() { *this = SpriteDrawState(); }
};

// Dirty areas collected on a grid of cells and merged into a short rectangle list. Pointers it
// answers are lent and valid until the set next changes.
struct IKMultiRects : IUnknown {
  virtual HRESULT Clear() = 0;
  // The part of rect inside the bounds; null, or a rect covering the bounds, marks them whole.
  // False when nothing of it lies inside.
  virtual bool AddRect(const KivoRect* rect) = 0;
  virtual HRESULT AddRects(IKMultiRects* other) = 0;  // null adds nothing
  // The box around four points, one pixel wider and taller; false for null or outside.
  virtual bool AddQuad(const float (*points)[3]) = 0;
  // The area a built record covers (its corners' box with a matrix, else position and size),
  // within its clip; false when the record is null or hidden or nothing is left.
  virtual bool AddRecord(const SpriteDrawState* state) = 0;
  // The merged list (the bounds as one rectangle when whole), built on demand.
  virtual std::int32_t GetCount() = 0;
  virtual const KivoRect* GetRects() = 0;
  virtual const KivoRect* GetBounds() = 0;  // the list's union; null when empty
  virtual ~IKMultiRects() = default;
  // Sets the bounds and the cell size (two ints) and empties the set; needed before any use.
  // E_FAIL, nothing changed, for a null argument, a cell side below 1, or over 4M cells.
  virtual HRESULT Setup(const KivoRect* bounds, const std::int32_t* cellSize) = 0;
};

struct IKSprite : IKJob {
  virtual HRESULT SetVisible(std::uint8_t visible) = 0;
  virtual std::uint8_t IsVisible() = 0;
  virtual HRESULT SetPosition(const float* xyz) = 0;
  virtual HRESULT SetPosition(std::int32_t x, std::int32_t y, std::int32_t z) = 0;
  virtual const float* GetPosition() = 0;
  // The point of the sprite that sits at its position.
  virtual HRESULT SetOrigin(const float* xyz) = 0;
  virtual const float* GetOrigin() = 0;
  virtual HRESULT SetSize(std::int32_t width, std::int32_t height) = 0;
  virtual HRESULT SetSize(const std::int32_t* size) = 0;
  virtual const std::int32_t* GetSize() = 0;
  virtual HRESULT SetOpacity(std::uint8_t opacity) = 0;
  virtual std::uint8_t GetOpacity() = 0;
  // Sixteen floats, copied; null removes the matrix. Get answers null without one.
  virtual HRESULT SetMatrix(const float* matrix) = 0;
  virtual const float* GetMatrix() = 0;
  // Relative to the parent's top-left corner; null removes it. Get answers null without one.
  virtual HRESULT SetClipRect(const KivoRect* clip) = 0;
  virtual const KivoRect* GetClipRect() = 0;
  // KIVO_INHERIT_* bits taken from a drawable parent's current record; all of them at start.
  virtual HRESULT SetInheritFlags(std::int32_t flags) = 0;
  virtual std::int32_t GetInheritFlags() = 0;
  // The next built record counts as changed even when equal to the last.
  virtual HRESULT SetDirty() = 0;
  // An explicit pivot (clears the anchor flags), or flags placing it: 0x01 / 0x02 / 0x04 left,
  // centre, right; 0x10 / 0x20 / 0x40 top, middle, bottom. GetAnchor computes it from the
  // requested size into a buffer that the next call overwrites.
  virtual HRESULT SetAnchor(const float* xyz) = 0;
  virtual HRESULT SetAnchor(float x, float y, float z) = 0;
  virtual HRESULT SetAnchorFlags(std::uint32_t flags) = 0;
  virtual const float* GetAnchor() = 0;
  // Against the current (built) record: a target point in local coordinates, written to out and
  // answered (null in or out: nothing written); whether a point lies inside the clip and the box
  // or the transformed quad, edges included (false for null).
  virtual float* ScreenToLocal(float* out, const float* in) = 0;
  virtual bool HitTest(const std::int32_t* point) = 0;
  // Called by the root job once a frame: previous := current, current := requested combined with
  // the parent's current record (null for a sprite without a drawable parent) as the inherit
  // flags say, on target. True when the two built records differ, so both areas are redrawn.
  virtual bool UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) = 0;
  virtual const SpriteDrawState* GetDrawState() = 0;          // current, lent
  virtual const SpriteDrawState* GetPreviousDrawState() = 0;  // previous, lent
  // Called by the tree when the sprite leaves a running tree (reset true: both built records are
  // reset, and a UI sprite gives up the focus) or moves within it (false): a visible sprite adds
  // its current area to its target's dirty set. Nothing outside a running tree. S_OK.
  virtual HRESULT ReleaseDrawArea(bool reset) = 0;
  // The draw pass, for sprites flagged drawn, every frame: PrepareDraw, then Draw once for each
  // dirty rectangle of the layer's target (only when the layer is drawn and the current record
  // is visible; draw the part of the sprite inside rect into image), then FinishDraw. The
  // answers are not read.
  virtual HRESULT FinishDraw() = 0;
  virtual HRESULT PrepareDraw() = 0;
  virtual HRESULT Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) = 0;
  virtual ~IKSprite() = default;
};
