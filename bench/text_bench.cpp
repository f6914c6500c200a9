// text_bench: one page of the text window. Four lines of 24 full-width characters with ruby on
// three words, in a 24-px IPA set dressed like the game's page text (dark text, a faint one-pixel
// edge, a soft shadow) with a 10-px ruby set, timed in its steps: Clear, SetText (markup and the
// glyphs' measures), Layout, ShowAll, and one root-job frame into the 800 x 600 target that lays
// out, makes the glyph sprites' pictures (from the warm glyph cache) and draws them. "redraw" is
// the frame alone: the page moved by a pixel, every glyph drawn again.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/engine_classes.h"
#include "engine/graphics/text/font_set_description.h"
#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/ids.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/singleton.h"
#include "modules/blitcore/blitcore_classes.h"
#include "modules/winpresent/winpresent_classes.h"

namespace {

constexpr GUID kPageSet = MakeGuid("{B0B0B0B0-0000-4000-8000-000000000001}");
constexpr GUID kRubySet = MakeGuid("{B0B0B0B0-0000-4000-8000-000000000002}");
constexpr const char* kDress = "<font color=2F2F2FFF><edge size=1 color=FFffFF08><shadow dx=1 dy=1 color=9E829780>";

// 24 characters a line; the three ruby bases are counted in their line's 24.
constexpr const char* kPage =
    "<漢字=かんじ>の読み方を覚えるのは、とても時間がかかる仕事です。\n"
    "今日は朝から雨が降っていて、窓の外はずっと灰色のままだった。\n"
    "彼女は<物語=ものがたり>の続きを知りたくて、夜遅くまで本を読んだ。\n"
    "明日こそは早く起きて、<散歩=さんぽ>に出かけようと思っている。";

struct Page {
  ref_ptr<IKCounter> counter;
  ref_ptr<IKWindow> window;
  ref_ptr<IKDisplay> display;
  ref_ptr<IKFontMaker> maker;
  ref_ptr<KivoTextSprite> text;
};

Page* g = nullptr;

void Fill(KivoTextSprite* t) {
  t->Clear();
  t->SetText(kPage);
}

ref_ptr<KivoTextSprite> NewPage() {
  ref_ptr<KivoTextSprite> t(new KivoTextSprite());
  KivoTextFontInfo info;
  info.Set(kPageSet, kRubySet, 0, 10);
  t->SetFontInfo(info);
  t->SetTextSpeed(50);
  t->SetBackground(ref_ptr<KivoTextSpriteEffector>(), 250);
  t->SaveDefaultAttrib();
  t->SetMargins(0, 10, 0, 0);
  t->SetPosition(80, 440, 0);
  t->SetSize(640, 150);
  t->SetSqueezeLongLines(false);
  Fill(t.Get());
  return t;
}

bool Setup() {
  g = new Page();
  IKInterfaceMng* mng = GetInterfaceMng();
  g->counter = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
  g->counter->Init(0);
  KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, g->counter.Get());
  g->window = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
  if (!g->window || g->window->Create("text_bench", 0x12CB0000, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr) < 0)
    return false;
  mng->SetInstance(kivo_id::IID_MainWindow, g->window.Get());
  g->display = KivoCreate<IKDisplay>(kivo_id::CLSID_KivoDisplay);
  if (!g->display ||
      g->display->Initialize(KivoDisplayStartup{g->window.Get(), 800, 600, 32, 0, 800, 600, 32}) < 0)
    return false;
  mng->SetInstance(kivo_id::IID_Display, g->display.Get());
  mng->SetInstance(kivo_id::IID_RootJob, g->display->GetRootJob());
  g->maker = KivoCreate<IKFontMaker>(kivo_id::CLSID_KivoFontMaker);
  if (!g->maker) return false;
  mng->SetInstance(kivo_id::IID_FontMaker, g->maker.Get());
  mng->SetInstance(kivo_id::IID_FontSetRegistry, g->maker.Get());
  for (const auto& [id, size] : {std::pair{&kPageSet, 24}, std::pair{&kRubySet, 10}}) {
    ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
    if (!font || font->Create(size, "ＭＳ Ｐゴシック", 4) < 0) return false;
    if (RegisterFontSet(id, font.Get(), kDress) < 0) return false;
  }
  g->display->Present(1);
  g->text = NewPage();
  g->text->ShowAll();
  g->display->GetRootJob()->AddChild(g->text.Get(), 100);
  g->display->Present(1);  // warms the glyph cache
  return true;
}

// An unattached page: its detached glyph sprites are let go by its own task queue.
void ClearOnly(benchmark::State& state) {
  ref_ptr<KivoTextSprite> t = NewPage();
  for (auto _ : state) {
    t->Clear();
    t->ProcessTasks();
    state.PauseTiming();
    t->SetText(kPage);
    state.ResumeTiming();
  }
}

void SetTextOnly(benchmark::State& state) {
  ref_ptr<KivoTextSprite> t = NewPage();
  for (auto _ : state) {
    state.PauseTiming();
    t->Clear();
    t->ProcessTasks();
    state.ResumeTiming();
    t->SetText(kPage);
  }
}

void LayoutOnly(benchmark::State& state) {
  ref_ptr<KivoTextSprite> t = NewPage();
  for (auto _ : state) benchmark::DoNotOptimize(t->Layout());
}

void ShowAllOnly(benchmark::State& state) {
  ref_ptr<KivoTextSprite> t = NewPage();
  t->Layout();
  for (auto _ : state) t->ShowAll();
}

// A new page shown whole: markup, layout, pictures from the cache and drawing, in one frame.
void PageFrame(benchmark::State& state) {
  IKRootJob* root = g->display->GetRootJob();
  for (auto _ : state) {
    Fill(g->text.Get());
    g->text->ShowAll();
    root->RunFrame();
  }
}

// The frame alone: the same glyphs drawn again a pixel away.
void Redraw(benchmark::State& state) {
  IKRootJob* root = g->display->GetRootJob();
  int x = 80;
  for (auto _ : state) {
    x ^= 1;
    g->text->SetPosition(x, 440, 0);
    root->RunFrame();
  }
}

}  // namespace

int main(int argc, char** argv) {
  EngineScope engine(&RegisterEngineClasses);
  RegisterBlitCoreClasses(GetInterfaceMng());
  RegisterWinPresentClasses(GetInterfaceMng());
  if (!Setup()) {
    std::fprintf(stderr, "text_bench: no window, display or IPA font\n");
    return 1;
  }
  struct Case {
    const char* name;
    void (*fn)(benchmark::State&);
  };
  for (const Case& c : {Case{"clear", ClearOnly}, Case{"settext", SetTextOnly}, Case{"layout", LayoutOnly},
                        Case{"showall", ShowAllOnly}, Case{"page_frame", PageFrame}, Case{"redraw", Redraw}})
    benchmark::RegisterBenchmark(c.name, c.fn)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (IKRootJob* root = g->display->GetRootJob()) root->DetachAllJobs();
  IKInterfaceMng* mng = GetInterfaceMng();
  for (const GUID* id : {&kivo_id::IID_FontMaker, &kivo_id::IID_FontSetRegistry, &kivo_id::IID_RootJob,
                         &kivo_id::IID_Display, &kivo_id::IID_MainWindow})
    mng->SetInstance(*id, nullptr);
  g->text.Release();
  g->maker.Release();
  g->display.Release();
  g->window->Destroy();
  delete g;
  return 0;
}
