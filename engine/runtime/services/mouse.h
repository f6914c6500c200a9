#pragma once
// KivoMouse: the cursor position, three buttons and the wheel as the engine reads them once a
// frame. Button and wheel messages of the main window accumulate between frames and Update
// latches them; the position is polled. The mouse can move the cursor itself (at once or in a
// 200 ms glide), and its job MouseMng hides the cursor after a while without movement.
#include <cstdint>

#include "engine/interfaces/input.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "platform/window.h"

class KivoMouse final : public KivoRefObject<IKMouse> {
 public:
  // Hides the cursor once it has not moved for the hide delay, after two blinks.
  class MouseMng final : public KivoJob {
   public:
    explicit MouseMng(KivoMouse* owner) : owner_(owner) {}
    HRESULT OnAttach() override;
    HRESULT Update() override;

    std::int32_t HideDelay() const { return hideDelay_; }
    void SetHideDelay(std::int32_t ms);
    void RestartIdle() { idle_.Set(0, 1); }
    bool CursorShown() const { return cursorShown_ != 0; }
    // The mouse is going away: stop reading it.
    void Orphan() { owner_ = nullptr; }

   private:
    void Show();
    void Hide();

    KivoTimeCounter idle_;
    std::int32_t hideDelay_ = 5000;  // 0: never hide
    std::uint8_t cursorShown_ = 1;
    KivoMouse* owner_;  // no reference: the mouse owns this job
  };

  KivoMouse() : KivoMouse(nullptr) {}
  explicit KivoMouse(IKWindow* window);
  ~KivoMouse() override;

  HRESULT Attach(IKWindow* window) override;
  bool SetCursorBitmap(HBITMAP bitmap) override;
  void SetFlag(std::uint8_t flag) override { flag_ = flag; }
  std::uint8_t GetSecondFlag() override { return 0; }
  std::uint8_t GetFlag() override { return flag_; }
  void MoveCursor(std::int32_t x, std::int32_t y, bool glide) override;
  void SuspendButtons() override { buttonsSuspended_ = true; }
  std::int32_t GetButton(std::int32_t button) override;
  std::int32_t GetWheel() override { return frameWheel_; }
  const std::int32_t* GetPos() override;
  bool HasMoved() override { return cur_.x != prev_.x || cur_.y != prev_.y; }
  void ForceMoved() override { forceMoved_ = true; }
  void SetHideDelay(std::int32_t ms) override { mng_->SetHideDelay(ms); }
  void ResetIdle() override { mng_->RestartIdle(); }
  void Update(std::int32_t active) override;

  MouseMng* Manager() { return mng_.Get(); }

 private:
  struct Record {
    std::int32_t flags = 0;
    std::uint8_t down = 0;
  };

  long OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, KivoWindowCallbackInfo& info);
  void ButtonDown(HWND hwnd, int button, std::int32_t flag);
  void ButtonUp(int button);
  void CancelButtons();
  HWND Handle() const;

  std::uint8_t flag_ = 1;
  Record frame_[3];
  std::int32_t frameWheel_ = 0;
  std::int32_t clientPos_[2] = {0, 0};
  bool gliding_ = false;
  plat::Point cur_;  // screen coordinates from here on
  plat::Point prev_;
  plat::Point glideStart_;
  plat::Point lastSet_;
  bool forceMoved_ = false;
  KivoTimeCounter glideWatch_;
  ref_ptr<MouseMng> mng_;
  ref_ptr<IKWindow> window_;
  ref_ptr<IKWindowCallback> callback_;
  HBITMAP bitmap_ = nullptr;
  Record acc_[3];
  std::int32_t wheelAcc_ = 0;
  bool buttonsSuspended_ = false;
};
