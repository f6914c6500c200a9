// window-shot: opens the 800 x 600 main window with a Japanese title through KivoWindow, paints a
// test pattern into it and keeps pumping messages until the time is up or the window is closed.
//   window-shot [milliseconds]             (default 4000)
//   window-shot --present [milliseconds]   the application's own start-up with the built modules
//                                          (module/ beside the program): a generated background
//                                          picture and a translucent box sprite, presented by the
//                                          display every frame; Alt+Enter toggles full screen.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_classes.h"
#include "engine/graphics/core/sprite_bg_create.h"
#include "engine/interfaces/sprite_box.h"
#include "engine/runtime/app/app.h"
#include "engine/runtime/app/app_manager.h"
#include "platform/process.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/window.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "platform/window.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Bytes B, G, R, X: a diagonal gradient, a white frame and a row of colour bars.
std::vector<std::uint32_t> Pattern() {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kWidth) * kHeight);
  const std::uint32_t bars[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint32_t c = (static_cast<std::uint32_t>(x * 255 / kWidth) << 16) |
                        (static_cast<std::uint32_t>(y * 255 / kHeight) << 8) | 0x40;
      if (y >= 250 && y < 350 && x >= 50 && x < 750) c = bars[(x - 50) / 100];
      if (x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4) c = 0xFFFFFF;
      px[static_cast<std::size_t>(y) * kWidth + x] = c;
    }
  }
  return px;
}

// Ends the run when the window goes away (the frame's close button).
class QuitOnDestroy final : public KivoRefObject<IKWindowCallback> {
 public:
  long Invoke(HWND, UINT msg, WPARAM, LPARAM, KivoWindowCallbackInfo&) override {
    if (msg == plat::WM_DESTROY) plat::PostQuitMessage(0);
    return 0;
  }
};

// The application start-up as the game makes it, showing one background and one box.
class PresentApp final : public KivoApp {
 public:
  explicit PresentApp(std::uint32_t ms) : ms_(ms) {}
  void Main() override {
    IKRootJob* root = RootJob();
    ref_ptr<IKBg> picture = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    ref_ptr<IKSpriteBg> bg = CreateSpriteBg();
    ref_ptr<IKSpriteBox> box = KivoCreate<IKSpriteBox>(kivo_id::CLSID_KivoSpriteBox);
    if (!root || !picture || !bg || !box || picture->Create(kWidth, kHeight, 0, 0) != S_OK) {
      std::fprintf(stderr, "window-shot: the presentation or blit module is missing\n");
      Quit(1);
      CheckQuit();
    }
    const std::vector<std::uint32_t> pixels = Pattern();
    for (int y = 0; y < kHeight; ++y)
      std::copy_n(pixels.data() + static_cast<std::size_t>(y) * kWidth, kWidth, picture->GetRowTable()[y]);
    bg->SetImage(picture.Get());
    root->AddChild(bg.Get(), 0);
    box->SetColor(0xA0FFFFFF);  // white, alpha 160
    box->SetPosition(200, 150, 0);
    box->SetSize(400, 300);
    root->AddChild(box.Get(), 10);
    std::printf("window-shot: presenting\n");
    std::fflush(stdout);
    const std::uint32_t end = plat::TimeMs() + ms_;
    while (static_cast<std::int32_t>(end - plat::TimeMs()) > 0) StepFrame();
    Quit(0);
    CheckQuit();
  }

 private:
  std::uint32_t ms_;
};

int RunPresent(long ms) {
  // A polite kill closes the window as its close button does.
  plat::InstallTerminationHandlers();
  EngineScope engine(&RegisterEngineClasses);
  AppStartParams params;
  params = "トリヴェイン　表示確認";
  params.className = "WENDAL_APP_CLASS";
  params.moduleFolder = (plat::ExecutableDir() + "/module/").c_str();
  WindowPlacement placement;
  placement.x = 100;
  placement.y = 80;
  ref_ptr<PresentApp> app(new PresentApp(static_cast<std::uint32_t>(ms > 0 ? ms : 0)));
  app->SetAppInfo(&params, &placement);
  return app->Run() == S_OK ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--present") return RunPresent(argc > 2 ? std::strtol(argv[2], nullptr, 10) : 8000);
  const long ms = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 4000;
  EngineScope engine(&RegisterEngineClasses);
  ref_ptr<IKWindow> window = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
  if (!window) return 1;
  const char* title = "トリヴェイン　ウィンドウ確認";
  if (window->Create(title, 0x12CB0000u, 100, 80, kWidth, kHeight, nullptr, nullptr, nullptr, "WENDAL_APP_CLASS") != S_OK) {
    std::fprintf(stderr, "window-shot: no window could be made\n");
    return 1;
  }
  ref_ptr<IKWindowCallback> quit(new QuitOnDestroy());
  window->AddCallback(quit.Get());
  int cw = 0, ch = 0;
  window->GetClientSize(&cw, &ch);
  std::printf("window-shot: client %dx%d, title \"%s\"\n", cw, ch, plat::Cp932ToUtf8(title).c_str());
  std::fflush(stdout);

  const std::vector<std::uint32_t> pixels = Pattern();
  const std::uint32_t end = plat::TimeMs() + static_cast<std::uint32_t>(ms > 0 ? ms : 0);
  while (static_cast<std::int32_t>(end - plat::TimeMs()) > 0 && window->GetHWND()) {
    plat::PaintClient(window->GetHWND(), pixels.data(), kWidth, kHeight, kWidth * 4, nullptr, 0);
    if (plat::PumpMessages(plat::TimeMs() + 50).quit) break;
  }
  window->Destroy();
  return 0;
}
