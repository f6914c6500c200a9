#pragma once
// Sprites: the drawing record the root job compares every frame, the dirty-rectangle set that
// turns records into screen areas, and the sprite interface itself. Operations in table order.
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

// Dirty areas collected on a grid of cells and merged into a short rectangle list.
struct IKMultiRects : IUnknown {
  virtual HRESULT Clear() = 0;
  virtual bool AddRect(const KivoRect* rect) = 0;  // null: the whole bounds
  virtual HRESULT AddRects(IKMultiRects* other) = 0;
  virtual bool AddQuad(const float (*points)[3]) = 0;
  virtual bool AddRecord(const SpriteDrawState* state) = 0;
  virtual std::int32_t GetCount() = 0;
  virtual const KivoRect* GetRects() = 0;
  virtual const KivoRect* GetBounds() = 0;
  virtual ~IKMultiRects() = default;
  virtual HRESULT Setup(const KivoRect* bounds, const std::int32_t* cellSize) = 0;
};

struct IKSprite : IKJob {
  virtual HRESULT SetVisible(std::uint8_t visible) = 0;
  virtual std::uint8_t IsVisible() = 0;
  virtual HRESULT SetPosition(const float* xyz) = 0;
  virtual HRESULT SetPosition(std::int32_t x, std::int32_t y, std::int32_t z) = 0;
  virtual const float* GetPosition() = 0;
  virtual HRESULT SetOrigin(const float* xyz) = 0;
  virtual const float* GetOrigin() = 0;
  virtual HRESULT SetSize(std::int32_t width, std::int32_t height) = 0;
  virtual HRESULT SetSize(const std::int32_t* size) = 0;
  virtual const std::int32_t* GetSize() = 0;
  virtual HRESULT SetOpacity(std::uint8_t opacity) = 0;
  virtual std::uint8_t GetOpacity() = 0;
  virtual HRESULT SetMatrix(const float* matrix) = 0;
  virtual const float* GetMatrix() = 0;
  virtual HRESULT SetClipRect(const KivoRect* clip) = 0;
  virtual const KivoRect* GetClipRect() = 0;
  virtual HRESULT SetInheritFlags(std::int32_t flags) = 0;
  virtual std::int32_t GetInheritFlags() = 0;
  virtual HRESULT SetDirty() = 0;
  virtual HRESULT SetAnchor(const float* xyz) = 0;
  virtual HRESULT SetAnchor(float x, float y, float z) = 0;
  virtual HRESULT SetAnchorFlags(std::uint32_t flags) = 0;
  virtual const float* GetAnchor() = 0;
  virtual float* ScreenToLocal(float* out, const float* in) = 0;
  virtual bool HitTest(const std::int32_t* point) = 0;
  virtual bool UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target) = 0;
  virtual const SpriteDrawState* GetDrawState() = 0;
  virtual const SpriteDrawState* GetPreviousDrawState() = 0;
  virtual HRESULT ReleaseDrawArea(bool reset) = 0;
  virtual HRESULT FinishDraw() = 0;
  virtual HRESULT PrepareDraw() = 0;
  virtual HRESULT Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) = 0;
  virtual ~IKSprite() = default;
};
