#pragma once
// Plug-ins for the effector and fader tests that write down every call, one text per call.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/fader_plugin.h"
#include "engine/interfaces/sprite_effector.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

// A transition that draws the new scene as it is and records the protocol.
class RecordingTransition final : public KivoRefObject<IKFaderPlugin> {
 public:
  std::uint32_t GetFlags() override { return flags; }
  HRESULT Begin(std::int32_t d, IKBg* snapshot) override {
    log.push_back("Begin " + std::to_string(d) + (snapshot ? " snapshot" : " none"));
    snapshotPixels = snapshot ? snapshot->GetPixels() : nullptr;
    snapshotCorner = snapshot && snapshotPixels ? snapshot->GetRowTable()[10][10] & 0xFFFFFF : 0;
    return S_OK;
  }
  HRESULT SetSecondImage(std::int32_t d, IKBg* snapshot, IKBg* image) override {
    log.push_back("Second " + std::to_string(d) + (snapshot ? " snapshot" : " none") + (image ? " image" : " none"));
    return S_OK;
  }
  HRESULT Update(std::int32_t d, std::int32_t t, IKBg*) override {
    log.push_back("Update " + std::to_string(d) + " " + std::to_string(t));
    return S_OK;
  }
  HRESULT End() override {
    log.push_back("End");
    return S_OK;
  }
  HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) override {
    if (log.empty() || log.back() != "Draw") log.push_back("Draw");
    if (target && image) target->Blt(image, 0, 0, 255, nullptr, nullptr, clip);
    return S_OK;
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(log);
    return out;
  }

  std::uint32_t flags = 0xE001;
  std::vector<std::string> log;
  // The snapshot Begin was given: its buffer and its pixel at (10, 10).
  const void* snapshotPixels = nullptr;
  std::uint32_t snapshotCorner = 0;
};

// An effector plug-in that hands every call to another (the default one, say), counting them;
// Update answers `keep` unless there is an inner plug-in to ask.
class CountingEffectorPlugin final : public KivoRefObject<IKEffectorPlugin> {
 public:
  explicit CountingEffectorPlugin(IKEffectorPlugin* inner) { inner_.Assign(inner); }
  std::uint32_t GetFlags() override { return inner_ ? inner_->GetFlags() : flags; }
  HRESULT Attach(IKSpriteEffector* e) override {
    ++attaches;
    return inner_ ? inner_->Attach(e) : S_OK;
  }
  HRESULT Detach() override {
    ++detaches;
    return inner_ ? inner_->Detach() : S_OK;
  }
  bool Update(IKBg* image) override {
    ++updates;
    lastImageNull = image == nullptr;
    return inner_ ? inner_->Update(image) : keep;
  }
  HRESULT Prepare() override { return inner_ ? inner_->Prepare() : S_OK; }
  HRESULT Draw(IKBg* target, const KivoRect* clip, IKBg* image) override {
    if (clip) drawnArea += static_cast<long long>(clip->x1 - clip->x0) * (clip->y1 - clip->y0);
    ++draws;
    return inner_ ? inner_->Draw(target, clip, image) : S_OK;
  }

  std::uint32_t flags = 0x0001;
  bool keep = true;
  bool lastImageNull = false;
  int attaches = 0, detaches = 0, updates = 0, draws = 0;
  long long drawnArea = 0;

 private:
  ref_ptr<IKEffectorPlugin> inner_;
};
