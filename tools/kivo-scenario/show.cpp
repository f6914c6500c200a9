/*
 * Plays a scenario project inside the full engine application, with the plain windows as the
 * presenter. RunShow sets up the engine and the application; without a display it also sets up a
 * fake clock, a fixed frame period and an optional input script. ShowApp::Main runs Play, which
 * loads the project, finds the label, wires a ShowScene to a PlainTextWindow and a
 * PlainChoiceMenu, and plays the scenario to its end. ShowScene prints each page and menu to the
 * transcript, answers menus from the choices queue by injecting pointer events from a per-frame
 * FrameJob, and can write a PNG at the end of each page. A failing input script sets the exit
 * status before Play's own result is considered.
 */
#include "tools/kivo-scenario/show.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

#include "adv/scenario/kivo_scenario.h"
#include "adv/scene/adv_scene.h"
#include "engine/data/cdb_node.h"
#include "engine/engine_classes.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/jobs/job.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "game/shell/common_window.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/input_script.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/event_injection.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "platform/text_codec.h"
#include "tools/kivo-scenario/console_view.h"
#include "tools/kivo-scenario/plain_windows.h"

namespace {

// Returned when a run without a display meets a menu after all the choices are used up.
constexpr int kNoChoiceLeft = 3;
// Frame period without a display when no input script is enabled.
constexpr std::uint32_t kHeadlessFrameMs = 16;
constexpr std::uint32_t kClockStart = 100000;
// Cap on the input script's size, 1 MiB.
constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Turns the page end into the word for the transcript's end line; kEmpty prints as "idle", and
// anything unmatched prints as "none".
const char* EndName(AdvScene::PageEnd how) {
  switch (how) {
    case AdvScene::PageEnd::kEmpty: return "idle";
    case AdvScene::PageEnd::kClick: return "click";
    case AdvScene::PageEnd::kAdvance: return "advance";
    case AdvScene::PageEnd::kSkip: return "skip";
    case AdvScene::PageEnd::kAuto: return "auto";
    case AdvScene::PageEnd::kRequest: return "request";
    case AdvScene::PageEnd::kNone: break;
  }
  return "none";
}

// Calls its function once a frame.
class FrameJob final : public KivoJob {
 public:
  explicit FrameJob(std::function<void()> f) : f_(std::move(f)) {}
  HRESULT Update() override {
    f_();
    return S_OK;
  }

 private:
  std::function<void()> f_;
};

// The presenter printing the transcript, writing a picture of each page at its end, and
// answering menus from the choices by clicking the chosen item.
class ShowScene final : public AdvScene {
 public:
  ShowScene(Transcript* out, std::deque<std::int32_t> choices, std::string frames, bool autoPlay)
      : out_(out), choices_(std::move(choices)), frames_(std::move(frames)), autoPlay_(autoPlay) {}

  std::int32_t ShowPage() override {
    IKCDBNode* page = Scenario() ? Scenario()->GetPageNode() : nullptr;
    // The first page after BeginRun prints "redraw" in place of its lines.
    if (redrawPending_) {
      redrawPending_ = false;
      out_->Line("redraw");
    } else {
      PrintPageLines(out_, page);
    }
    // The run clears the reading states as it starts, and a script may end automatic reading
    // ("autoplay_end"): with no one to click, it is turned on again before every page.
    if (IKCDBNode* system = autoPlay_ && Scenario() ? Scenario()->GetSystemCDB() : nullptr) {
      system->GetOrCreateLong("avg/auto_play/enable")->Set(1);
      system->GetOrCreateLong("avg/auto_play/state")->Set(1);
    }
    ++pages_;
    // The base presents the page and waits; its answer is returned unchanged after the end line.
    const std::int32_t answer = AdvScene::ShowPage();
    out_->Line(std::string("  end ") + EndName(LastPageEnd()));
    return answer;
  }

  std::int32_t ShowMenu(IKCDBNode* menu) override {
    PrintMenuLines(out_, menu);
    std::int32_t id = 0;
    if (!choices_.empty()) {
      id = choices_.front();
      choices_.pop_front();
      // Pick schedules the clicks before the base opens the menu, so the job is ready once the
      // menu appears.
      Pick(menu, id);
    } else if (plat::IsHeadless()) {
      stopped_ = true;
      out_->Line("stop no-choice");
      return 2;
    }
    const std::int32_t answer = AdvScene::ShowMenu(menu);
    // The picker is dropped after every menu, whether or not it clicked.
    if (picker_) picker_->Detach();
    picker_.Release();
    // The "choose" line appears only when the menu answered 1 and a result id exists.
    if (answer == 1 && menu && menu->GetData("result/id"))
      out_->Line("choose " + std::to_string(static_cast<IKCDBDataLong*>(menu->GetData("result/id"))->Get()));
    return answer;
  }

  HRESULT BeginRun(IKScenario* scenario) override {
    redrawPending_ = true;
    return AdvScene::BeginRun(scenario);
  }

  bool Stopped() const { return stopped_; }
  bool FramesFailed() const { return framesFailed_; }

 protected:
  void OnPageWaitEnded(PageEnd) override {
    // Without a frame folder, no picture is written. Any failure to copy or write sets
    // framesFailed_, and Play then returns 1.
    if (frames_.empty()) return;
    IKDisplay* display = GetDisplay();
    ref_ptr<IKBg> frame = CreateBg(800, 600, 0, 0);
    if (!display || !frame || display->CopyFrame(frame.Get()) < 0) {
      framesFailed_ = true;
      return;
    }
    char name[32];
    // pages_ is counted in ShowPage, so the third page is written as "page0003.png".
    std::snprintf(name, sizeof name, "page%04d.png", pages_);
    const std::string path = frames_ + "/" + name;
    std::int32_t w = 0, h = 0;
    frame->GetSize(&w, &h);
    if (!plat::WritePng(path.c_str(), frame->GetRowTable()[0], w, h, frame->GetPitch(), false)) framesFailed_ = true;
  }

 private:
  // Clicks the item of the id once the menu is open, through the platform's pointer.
  void Pick(IKCDBNode* menu, std::int32_t id) {
    // The aux sprite is the PlainChoiceMenu that Play sets.
    auto* plain = static_cast<PlainChoiceMenu*>(GetAuxSprite());
    std::size_t index = 0;
    bool found = false;
    if (IKCDBData* order = menu ? menu->GetData("menu_info/order") : nullptr;
        order && order->GetType() == KIVO_CDB_LONG_ARRAY) {
      auto* ids = static_cast<IKCDBDataLongArray*>(order);
      // Only shown items before the id are counted, the same way Build orders its buttons, so
      // index matches ItemRect. For example, with order 5, 7, 9, item 7 hidden and id 9, index is
      // 1.
      for (std::int32_t n = 0; n < ids->GetCount() && !found; ++n) {
        const std::string show = "menu_item/" + std::to_string(ids->Get(n)) + "/show";
        if (CdbLong(menu, show.c_str()) == 0) continue;
        if (ids->Get(n) == id) found = true;
        else ++index;
      }
    }
    // An unknown or hidden id means nothing is clicked, and the menu waits for other input.
    if (!found || !plain) return;
    int step = 0;
    picker_ = ref_ptr<FrameJob>(new FrameJob([plain, index, step]() mutable {
      // The job waits until the menu is attached and its open fade is over. It then moves the
      // pointer to the item's centre at step 0, presses at step 2 and releases at step 4, one
      // frame apart; later steps do nothing.
      if (!plain->HasParent() || plain->IsEffectRunning()) return;
      const KivoRect r = plain->ItemRect(index);
      switch (step++) {
        case 0: plat::InjectMouseMove((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2); break;
        case 2: plat::InjectButton(0, true); break;
        case 4: plat::InjectButton(0, false); break;
        default: break;
      }
    }));
    if (IKRootJob* root = GetRootJob()) root->AddChild(picker_.Get(), -100);
  }

  Transcript* out_;
  std::deque<std::int32_t> choices_;
  std::string frames_;
  bool autoPlay_;
  bool redrawPending_ = false;
  bool stopped_ = false;
  bool framesFailed_ = false;
  std::int32_t pages_ = 0;
  ref_ptr<FrameJob> picker_;
};

class ShowApp final : public KivoApp {
 public:
  ShowApp(const ShowOptions& options, std::deque<std::int32_t> choices)
      : options_(options), choices_(std::move(choices)) {}

  void UseScript(std::unique_ptr<InputScript> script, const ProgramScriptSettings& settings) {
    script_ = std::move(script);
    settings_ = settings;
  }

  bool DoFrame() override {
    // The script runs before every frame. On failure the status becomes 2 and a quit is requested,
    // but this frame still runs.
    if (script_ && script_->BeforeFrame(plat::TimeMs(), Display(), settings_.shotFolder) ==
                       InputScript::Status::kFailed) {
      std::fprintf(stderr, "kivo-scenario: input script: %s\n", script_->Error().c_str());
      status_ = 2;
      Quit(0);
    }
    return KivoApp::DoFrame();
  }

  void Main() override {
    const int status = Play();
    // A status already set by a script failure takes precedence over Play's result.
    if (status_ == 0) status_ = status;
  }
  int Status() const { return status_; }

 private:
  int Play() {
    RegisterScenarioFactory(GetInterfaceMng());
    ref_ptr<IKScenario> scenario = KivoCreate<IKScenario>(kivo_id::CLSID_KivoScenario);
    if (!scenario) return Fail("no scenario interpreter");
    auto* s = static_cast<KivoScenario*>(scenario.GetPointer());
    Transcript out;
    // Interpreter errors go to the transcript and are printed by FlushErrors after the run.
    s->SetErrorLog(out.ErrorLog(), false);
    ref_ptr<IKCDBNode> system = MakeToolSystemDB(options_.data, "kivo-scenario", "");
    if (FAILED(s->Initialize(system.GetPointer(), true))) return Fail("the project in " + options_.data + " does not load");
    const std::string wanted = options_.label.empty() ? "00_01" : options_.label;
    // The label is converted from UTF-8 to CP932 before it is looked up and used to reset the
    // scenario.
    const std::string label = plat::Utf8ToCp932(wanted);
    if (!s->FindLabel(label)) return Fail("no label " + wanted + " in " + options_.data);
    s->Reset(label.c_str());
    SetAdvEngine(scenario.Get());
    ref_ptr<ShowScene> scene(new ShowScene(&out, choices_, options_.frames, options_.autoPlay));
    scene->Open();
    ref_ptr<PlainTextWindow> window(new PlainTextWindow());
    ref_ptr<PlainChoiceMenu> menu(new PlainChoiceMenu());
    scene->SetFrameSprite(window.Get());
    scene->SetAuxSprite(menu.Get());
    // Down is declared last, so on every return after this point it tears down before menu, window
    // and scene are released.
    struct Down {
      ShowScene* scene;
      KivoScenario* s;
      ~Down() {
        scene->SetFrameSprite(nullptr);
        scene->SetAuxSprite(nullptr);
        scene->Close();
        SetAdvEngine(nullptr);
        s->Terminate();
      }
    } down{scene.Get(), s};
    // Returns when the scenario ends.
    s->Play(scene.Get());
    out.FlushErrors();
    // A picture failure takes precedence over a stop.
    if (scene->FramesFailed()) {
      std::fprintf(stderr, "kivo-scenario: a page picture could not be written to %s\n", options_.frames.c_str());
      return 1;
    }
    if (scene->Stopped()) return kNoChoiceLeft;
    // The exit line shows the system node's "exit/code" string, or nothing when it is absent or
    // not a string.
    IKCDBData* code = system->GetData("exit/code");
    out.Line(std::string("exit ") +
             (code && code->GetType() == KIVO_CDB_STRING ? static_cast<IKCDBDataString*>(code)->Get() : ""));
    return 0;
  }

  static int Fail(const std::string& what) {
    std::fprintf(stderr, "kivo-scenario: %s\n", what.c_str());
    return 2;
  }

  ShowOptions options_;
  std::deque<std::int32_t> choices_;
  std::unique_ptr<InputScript> script_;
  ProgramScriptSettings settings_;
  int status_ = 0;
};

}  // namespace

int RunShow(const ShowOptions& options, std::deque<std::int32_t> choices) {
  EngineScope engine(&RegisterEngineClasses);
  AppStartParams params;
  params = "kivo-scenario show";
  params.className = "WENDAL_APP_CLASS";
  // The module folder sits beside the executable.
  params.moduleFolder = (plat::ExecutableDir() + "/module/").c_str();
  ref_ptr<ShowApp> app(new ShowApp(options, std::move(choices)));
  // Without a person: a fixed step of the fake clock per frame, and the input script if one is
  // named, as the program does.
  if (plat::IsHeadless()) {
    const ProgramScriptSettings settings = ReadProgramScriptSettings();
    plat::UseFakeClock(true, kClockStart);
    // The script settings' frame period is used only when a script is enabled; otherwise it is 16
    // ms.
    const std::uint32_t ms = settings.enabled ? settings.frameMs : kHeadlessFrameMs;
    app->SetFramePeriods(static_cast<std::int32_t>(ms), static_cast<std::int32_t>(ms));
    if (settings.enabled) {
      auto script = std::make_unique<InputScript>();
      std::string error;
      std::string text;
      // A file that cannot be read or a script that does not parse returns 2 before the
      // application runs. The message says "cannot be read" when no parse error text is given.
      if (plat::ReadNativeFile(settings.scriptPath, kMaxScriptBytes, &text) != plat::ReadResult::Ok ||
          !script->Parse(text, &error)) {
        std::fprintf(stderr, "kivo-scenario: input script %s: %s\n", settings.scriptPath.c_str(),
                     error.empty() ? "cannot be read" : error.c_str());
        return 2;
      }
      app->UseScript(std::move(script), settings);
    }
  }
  app->SetAppInfo(&params, nullptr);
  app->Run();
  return app->Status();
}
