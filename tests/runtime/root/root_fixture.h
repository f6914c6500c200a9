#pragma once
// A real root job over a real 800 x 600 draw target (the presentation module's classes and the
// image class linked in), sprites that record what the frame does with them, and a stand-in
// effector that opens a layer of its own.
#include <string>
#include <vector>

#include "engine/graphics/core/sprite.h"
#include "engine/graphics/core/sprite_forward.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/draw_target.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/ref_ptr.h"
#include "tests/support/engine_test.h"

using Log = std::vector<std::string>;

bool operator==(const KivoRect& a, const KivoRect& b);
std::ostream& operator<<(std::ostream& os, const KivoRect& r);
using Rects = std::vector<KivoRect>;
Rects ResultsOf(IKMultiRects* set);
std::string RectText(const KivoRect& r);

// Registers the image and draw-target classes on the test's manager.
void RegisterDrawClasses();
std::uint32_t PixelAt(IKBg* image, int x, int y);

// A sprite with content: fills its area with its colour, clipped to each dirty rectangle.
class RecSprite final : public KivoSpriteForward<IKSprite> {
 public:
  RecSprite(std::string name, Log* log, std::uint32_t colour = 0xFF0000);
  HRESULT PrepareDraw() override;
  HRESULT FinishDraw() override;
  HRESULT Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) override;

  IKBg* lastImage = nullptr;

 private:
  std::string name_;
  Log* log_;
  std::uint32_t colour_;
};

// Opens a layer into its own draw target (flags 0x8 with the own-layer bit, drawn), optionally
// freezing the layers beneath, and logs the layer calls the root job makes.
class LayerEffector final : public KivoSpriteForward<IKSpriteEffector> {
 public:
  explicit LayerEffector(Log* log);
  std::uint32_t GetFlags() override;
  bool UpdateDrawState(const SpriteDrawState*, IKDrawTarget*) override { return false; }
  HRESULT PrepareDraw() override;
  HRESULT Draw(IKBg* image, const SpriteDrawState* state, const KivoRect* rect) override;

  HRESULT SetPlugin(IKEffectorPlugin*) override { return S_OK; }
  IKEffectorPlugin* GetPlugin() override { return nullptr; }
  bool IsAttached() override { return HasParent(); }
  HRESULT SetLayerTarget(IKDrawTarget* target) override;
  IKDrawTarget* GetLayerTarget() override { return own_.Get(); }
  HRESULT SetOwnLayer(bool) override { return S_OK; }
  bool HasOwnLayer() override { return true; }
  HRESULT SetFreeze(bool on) override;
  bool IsFrozen() override { return freeze_; }
  HRESULT SkipFreezeOnce() override { return S_OK; }
  HRESULT SetParentTarget(IKDrawTarget* target) override;
  IKDrawTarget* GetParentTarget() override { return parent_.Get(); }
  HRESULT PrepareLayer(IKMultiRects* parentDirty) override;
  HRESULT FinishLayer() override;

  int finishLayers = 0;

 private:
  Log* log_;
  bool freeze_ = false;
  ref_ptr<IKDrawTarget> own_;
  ref_ptr<IKDrawTarget> parent_;
};

// A job that logs its detach hook.
class DetachJob final : public KivoJob {
 public:
  DetachJob(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  HRESULT OnDetach() override {
    log_->push_back("detach:" + name_);
    return KivoJob::OnDetach();
  }

 private:
  std::string name_;
  Log* log_;
};

class RootJobTest : public EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  IKDrawTarget* Target() { return root_->GetRootDrawTarget(); }

  ref_ptr<IKRootJob> root_;
  Log log_;
};
