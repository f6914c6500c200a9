#pragma once
// KivoSpriteBase: the drawing half of every sprite, a job-tree node with position, size, origin,
// opacity, visibility, optional clip and matrix, a pivot, and three drawing records: requested
// (written by the setters), current (built by the last frame) and previous (the frame before).
// The root job rebuilds current from requested and the parent's current state once per frame and
// redraws both areas when the two built states differ.
#include <cstdint>

#include "engine/interfaces/sprite.h"
#include "engine/runtime/jobs/job_base.h"

class KivoSpriteBase : public KivoJobBase {
 public:
  KivoSpriteBase();
  ~KivoSpriteBase() override = default;

  virtual HRESULT SetVisible(std::uint8_t visible);
  virtual std::uint8_t IsVisible();
  virtual HRESULT SetPosition(const float* xyz);
  virtual HRESULT SetPosition(std::int32_t x, std::int32_t y, std::int32_t z);
  virtual const float* GetPosition();
  virtual HRESULT SetOrigin(const float* xyz);
  virtual const float* GetOrigin();
  virtual HRESULT SetSize(std::int32_t width, std::int32_t height);
  virtual HRESULT SetSize(const std::int32_t* size);
  virtual const std::int32_t* GetSize();
  virtual HRESULT SetOpacity(std::uint8_t opacity);
  virtual std::uint8_t GetOpacity();
  virtual HRESULT SetMatrix(const float* matrix);
  virtual const float* GetMatrix();
  virtual HRESULT SetClipRect(const KivoRect* clip);
  virtual const KivoRect* GetClipRect();
  virtual HRESULT SetInheritFlags(std::int32_t flags);
  virtual std::int32_t GetInheritFlags();
  virtual bool HitTest(const std::int32_t* point);
  virtual float* ScreenToLocal(float* out, const float* in);
  virtual HRESULT SetDirty();
  virtual HRESULT SetAnchor(const float* xyz);
  virtual HRESULT SetAnchor(float x, float y, float z);
  virtual HRESULT SetAnchorFlags(std::uint32_t flags);
  virtual const float* GetAnchor();
  virtual bool UpdateDrawState(const SpriteDrawState* parent, IKDrawTarget* target);
  virtual const SpriteDrawState* GetDrawState();
  virtual const SpriteDrawState* GetPreviousDrawState();
  virtual HRESULT ReleaseDrawArea(bool reset);
  virtual HRESULT FinishDraw();

  // The requested uiState (marked and disabled bits), written by UI sprites.
  std::uint32_t GetUIState() const { return requested_.uiState; }
  void SetUIState(std::uint32_t state) { requested_.uiState = state; }

  // True when a built state a needs no redraw against b.
  static bool SameDrawState(const SpriteDrawState& a, const SpriteDrawState& b);

 private:
  std::int32_t inheritFlags_ = -1;
  SpriteDrawState requested_;
  SpriteDrawState current_;
  SpriteDrawState previous_;
  float anchor_[3] = {0, 0, 0};
};
