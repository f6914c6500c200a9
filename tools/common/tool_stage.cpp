/*
 * Brings up and tears down the headless stage. Open switches to the fake clock, loads three
 * modules, makes the counter, window, display and, optionally, the font maker, and publishes them
 * under their interface ids. Frame advances time and presents one frame. Close withdraws the
 * published instances before it releases the objects. Frame uses counter_ and display_ without
 * checks, so it needs a successful Open first.
 */
#include "tools/common/tool_stage.h"

#include <cstdio>

#include "engine/interfaces/ids.h"
#include "engine/runtime/app/default_font_sets.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/singleton.h"
#include "platform/clock.h"
#include "platform/window.h"

bool ToolStage::Open(const char* program, const std::string& moduleDir, bool withFonts) {
  // The fake clock is switched on before anything reads the time, so frames depend only on the ms
  // passed to Frame.
  plat::UseFakeClock(true, 100000);
  IKInterfaceMng* mng = GetInterfaceMng();
  for (const char* name : {"blitcore_v2", "loader", "winpresent"})
    if (mng->LoadModule((moduleDir + name + ".dll").c_str()) != S_OK) {
      std::fprintf(stderr, "%s: the module %s could not be loaded from %s\n", program, name, moduleDir.c_str());
      return false;
    }
  counter_ = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
  window_ = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
  display_ = KivoCreate<IKDisplay>(kivo_id::CLSID_KivoDisplay);
  if (withFonts) maker_ = KivoCreate<IKFontMaker>(kivo_id::CLSID_KivoFontMaker);
  if (!counter_ || !window_ || !display_ || (withFonts && !maker_)) return false;
  counter_->Init(0);
  KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, counter_.Get());
  if (window_->Create(program, 0x12CB0000, 0, 0, kWidth, kHeight, nullptr, nullptr, nullptr, nullptr) != S_OK)
    return false;
  mng->SetInstance(kivo_id::IID_MainWindow, window_.Get());
  if (display_->Initialize(KivoDisplayStartup{window_.Get(), kWidth, kHeight, 32, 0, kWidth, kHeight, 32}) != S_OK)
    return false;
  mng->SetInstance(kivo_id::IID_Display, display_.Get());
  mng->SetInstance(kivo_id::IID_RootJob, display_->GetRootJob());
  if (maker_) {
    mng->SetInstance(kivo_id::IID_FontMaker, maker_.Get());
    mng->SetInstance(kivo_id::IID_FontSetRegistry, maker_.Get());
    RegisterDefaultFontSets(maker_.Get());
  }
  return true;
}

void ToolStage::Close() {
  // Jobs are detached from the root job before the display is released.
  if (display_ && display_->GetRootJob()) display_->GetRootJob()->DetachAllJobs();
  if (IKInterfaceMng* mng = GetInterfaceMng()) {
    // Each id is set to null whether or not Open got as far as publishing it, so Close also undoes
    // a partial Open.
    for (const GUID* id : {&kivo_id::IID_FontMaker, &kivo_id::IID_FontSetRegistry, &kivo_id::IID_RootJob,
                           &kivo_id::IID_Display, &kivo_id::IID_MainWindow})
      mng->SetInstance(*id, nullptr);
  }
  maker_.Release();
  display_.Release();
  // The window is destroyed explicitly before its reference is dropped.
  if (window_) window_->Destroy();
  window_.Release();
  counter_.Release();
}

void ToolStage::Frame(std::uint32_t ms) {
  // The order matters: the clock moves first, then the counter reads it, then messages are pumped
  // with the new time, and finally one frame is presented.
  plat::AdvanceFakeTimeMs(ms);
  counter_->Update();
  plat::PumpMessages(plat::TimeMs());
  display_->Present(1);
}
