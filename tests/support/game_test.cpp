/*
 * Builds the game test kit on top of ScreenTest. SetUp loads the sound module and creates the
 * image manager, mouse, keyboard, sound objects and font maker, publishing them as singletons. It
 * also registers a running application whose frame is Frame(stepMs_). TearDown withdraws these
 * objects in reverse order and then restores the working folder. Frame runs the shared frame step
 * and then updates the sound managers. The other helpers set resource aliases, build .lyr pictures
 * with an outside tool, compare PNGs with golden files, and play input scripts.
 */
#include "tests/support/game_test.h"

#include <filesystem>
#include <string_view>
#include <utility>

#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app_base.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/app/default_font_sets.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/singleton.h"
#include "game/shell/frame_helpers.h"
#include "game/shell/input_script.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "platform/sjis.h"
#include "platform/window.h"
#include "tests/support/frame_step.h"
#include "tests/support/test_files.h"

namespace {

// The running application of the kit: each frame is the kit's frame.
class KitApp final : public KivoAppBase {
 public:
  explicit KitApp(std::function<void()> frame) : frame_(std::move(frame)) {}
  // Runs the kit's frame first and only then answers with CheckQuit, so the frame also runs on the
  // call that reports quitting.
  bool DoFrame() override {
    frame_();
    return CheckQuit();
  }

 private:
  std::function<void()> frame_;
};

template <class I>
void Withdraw(const GUID& id, ref_ptr<I>& held) {
  // Clears the singleton slot only when this fixture holds an object, then drops its own reference
  // either way.
  if (held) KivoIfSingleton<I>::Set(id, nullptr);
  held.Release();
}

}  // namespace

void GameTest::SetUp() {
  ScreenTest::SetUp();
  // When ScreenTest's setup failed fatally, nothing more is made, and TearDown's null checks skip
  // what is missing.
  if (HasFatalFailure()) return;
  using namespace kivo_id;
  IKInterfaceMng* mng = GetInterfaceMng();
  // Anything other than S_OK from loading the module fails the setup here.
  ASSERT_EQ(mng->LoadModule((std::string(KIVO_MODULE_DIR) + "/sound.dll").c_str()), S_OK);
  window_->Show(true);

  bgMng_ = KivoCreate<IKBgMng>(CLSID_KivoBgMng);
  ASSERT_TRUE(bgMng_);
  KivoIfSingleton<IKBgMng>::Set(IID_BgMng, bgMng_.Get());

  mouse_ = KivoCreate<IKMouse>(CLSID_KivoMouse);
  input_ = KivoCreate<IKInput>(CLSID_KivoInput);
  ASSERT_TRUE(mouse_ && input_);
  mouse_->Attach(window_.Get());
  KivoIfSingleton<IKMouse>::Set(IID_Mouse, mouse_.Get());
  KivoIfSingleton<IKInput>::Set(IID_Input, input_.Get());
  // The root job reads the same mouse and keyboard objects that Frame passes to the frame step.
  Root()->SetMouseInput(mouse_.Get(), input_.Get());

  // The sound module as the application starts it (dummy driver in tests).
  pcmDevice_ = KivoCreate<IKPcmDevice>(CLSID_PcmDevice);
  musicMng_ = KivoCreate<IKMusicMng>(CLSID_MusicMng);
  seMng_ = KivoCreate<IKSeMng>(CLSID_SeMng);
  // Sound is optional. When the device is missing or fails to initialize, no sound singleton is
  // set, but Frame still updates any manager that was created.
  if (pcmDevice_ && pcmDevice_->Initialize(window_.Get()) >= 0) {
    if (musicMng_) musicMng_->Initialize(pcmDevice_.Get());
    if (seMng_) seMng_->Initialize(pcmDevice_.Get());
    KivoIfSingleton<IKPcmDevice>::Set(IID_PcmDevice, pcmDevice_.Get());
    KivoIfSingleton<IKMusicMng>::Set(IID_MusicMng, musicMng_.Get());
    KivoIfSingleton<IKSeMng>::Set(IID_SeMng, seMng_.Get());
  }

  // The font maker with the engine's two default sets, as the application makes them.
  fontMaker_ = KivoCreate<IKFontMaker>(CLSID_KivoFontMaker);
  ASSERT_TRUE(fontMaker_);
  KivoIfSingleton<IKFontMaker>::Set(IID_FontSetRegistry, fontMaker_.Get());
  // The font maker is published in two places, the font set registry singleton and the manager's
  // IID_FontMaker instance, and TearDown clears both.
  mng->SetInstance(IID_FontMaker, fontMaker_.Get());
  RegisterDefaultFontSets(fontMaker_.Get());

  // The lambda captures this, so app_ must be unregistered and released before the fixture is
  // destroyed, which TearDown does.
  app_ = ref_ptr<IKApp>(new KitApp([this] { Frame(stepMs_); }));
  RegisterRunningApp(app_.Get());
  // Past the input devices' guard time at the start.
  Frames(2);
}

void GameTest::TearDown() {
  using namespace kivo_id;
  // The engine, the root's jobs and the application are let go before any service is withdrawn.
  SetAdvEngine(nullptr);
  if (IKRootJob* root = Root()) {
    root->DetachAllJobs();
    root->SetMouseInput(nullptr, nullptr);
  }
  UnregisterRunningApp();
  app_.Release();
  if (IKInterfaceMng* mng = GetInterfaceMng()) mng->SetInstance(IID_FontMaker, nullptr);
  Withdraw(IID_FontSetRegistry, fontMaker_);
  Withdraw(IID_SeMng, seMng_);
  Withdraw(IID_MusicMng, musicMng_);
  Withdraw(IID_PcmDevice, pcmDevice_);
  Withdraw(IID_Input, input_);
  Withdraw(IID_Mouse, mouse_);
  Withdraw(IID_BgMng, bgMng_);
  // EnterFolder changed the folder for the whole process, so it is restored before ScreenTest
  // tears down.
  if (!savedCwd_.empty()) std::filesystem::current_path(savedCwd_);
  ScreenTest::TearDown();
}

void GameTest::Frame(std::uint32_t ms) {
  ++frames_;
  // Unlike InputTest::Frame, this sequence carries the display and no root job.
  StepFrame(KivoFrameSequence{counter_.Get(), mouse_.Get(), input_.Get(), display_.Get(), nullptr}, ms);
  // The sound managers update after the frame step, so they see the clock already moved on by ms.
  if (seMng_) seMng_->Update();
  if (musicMng_) musicMng_->Update();
}

bool GameTest::RunUntil(const std::function<bool()>& predicate, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (predicate()) return true;
    Frame();
  }
  // The predicate is checked once more after the last frame. With maxFrames 3 it is checked up to
  // four times, and at most three frames run.
  return predicate();
}

void GameTest::EnterFolder(const std::string& folder) {
  // Alias targets are relative, as the program's are beside it: the test works in the folder.
  if (savedCwd_.empty()) savedCwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(folder);
}

void GameTest::SetResourceAliases(const std::string& pic, const std::string& scenario, const std::string& se,
                                  const std::string& voice, const std::string& music) {
  IKStreamMng* streams = GetStreamMng();
  ASSERT_NE(streams, nullptr);
  // The application sets "pic" and "parts" from "archive/pic"; the interpreter sets them again,
  // with the others, from the folder values of its configuration node, adding a separator. The
  // second round is what stays.
  const std::pair<const char*, std::string> folders[] = {
      {"scenario", scenario}, {"pic", pic}, {"se", se}, {"voice", voice}, {"music", music}, {"parts", pic + "/parts/"}};
  // A separator is added unless the value is empty or its last character, taken by sjis::LastChar
  // rather than as a byte, is / or \. For pic "pic", "pic" becomes "pic/" and "parts" becomes
  // "pic/parts/".
  for (const auto& [name, value] : folders) {
    std::string target = value;
    const std::string_view last = sjis::LastChar(target);
    if (!target.empty() && last != "/" && last != "\\") target += "/";
    streams->SetAlias(name, target.c_str());
  }
}

void GameTest::SetDataRoot(const std::string& folder) {
  EnterFolder(folder);
  SetResourceAliases("pic", "scenario", "se", "voice", "music");
}

void GameTest::WriteLyr(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height,
                        const std::string& description) {
  const std::filesystem::path out = std::filesystem::absolute(path);
  std::filesystem::create_directories(out.parent_path());
  // The PNG and the description file sit beside the output. They are removed only after the tool
  // succeeds, because a failing assertion returns first.
  const std::string png = out.string() + ".src.png", desc = out.string() + ".txt";
  ASSERT_TRUE(plat::WritePng(png.c_str(), pixels.data(), width, height, width * 4, true));
  WriteWholeFile(desc, description);
  int code = -1;
  // Each path is wrapped in single quotes for the shell, and stderr is merged so that a failure
  // shows the tool's message.
  const std::string output = RunCommand("'" KIVO_LYR_TOOL "' make '" + png + "' '" + desc + "' '" + out.string() + "' 2>&1", &code);
  ASSERT_EQ(code, 0) << output;
  std::filesystem::remove(png);
  std::filesystem::remove(desc);
}

std::string GameTest::SampleDataDir() { return KIVO_SAMPLE_DATA_DIR; }

bool GameTest::UseSampleData() {
  // The sample build writes its folder tree with the "[archive]" entries that lead to it.
  const std::string cfgPath = SampleDataDir() + "/config-folders.cfg";
  if (!std::filesystem::is_regular_file(cfgPath)) return false;
  const ConfigInfo cfg(cfgPath.c_str());
  EnterFolder(SampleDataDir());
  SetResourceAliases(cfg.Read("archive/pic"), cfg.Read("archive/scenario"), cfg.Read("archive/se"),
                     cfg.Read("archive/voice"), cfg.Read("archive/music"));
  return true;
}

void GameTest::ExpectPng(const std::string& file, const std::string& goldenName) {
  const std::string golden = std::string(KIVO_GOLDEN_DIR) + "/" + goldenName + ".png";
  // When KIVO_UPDATE_GOLDEN is "1", the file replaces the golden and no comparison is made.
  if (plat::GetEnvironment("KIVO_UPDATE_GOLDEN") == "1") {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    std::filesystem::copy_file(file, golden, std::filesystem::copy_options::overwrite_existing);
    return;
  }
  plat::PngPicture picture;
  ASSERT_TRUE(plat::ReadPng(file.c_str(), &picture)) << file;
  ref_ptr<IKBg> image = NewImage(picture.width, picture.height, 0);
  ASSERT_TRUE(image);
  std::uint32_t* const* rows = image->GetRowTable();
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      rows[y][x] = picture.pixels[static_cast<std::size_t>(y) * picture.width + x] & 0xFFFFFF;
  const std::filesystem::path rel(goldenName);
  // Output goes into the golden's subfolder under the screen output folder, so for "area/name" it
  // lands in area with the file name "name".
  const std::string outDir = (std::filesystem::path(KIVO_SCREEN_OUT_DIR) / rel.parent_path()).string();
  const std::string report = CompareWithGolden(image.Get(), golden, outDir, rel.filename().string());
  EXPECT_TRUE(report.empty()) << "picture " << file << " against " << goldenName << ": " << report;
}

std::string GameTest::PlayScript(const std::string& text, const std::string& shotFolder, int maxFrames) {
  InputScript script;
  std::string error;
  // A parse error is returned as the answer before any frame runs.
  if (!script.Parse(text, &error)) return error;
  for (int i = 0; i < maxFrames; ++i) {
    // The script sees the clock from before the frame. A done status still runs this frame and
    // then two more, so that its last events are seen.
    const InputScript::Status s = script.BeforeFrame(plat::TimeMs(), Display(), shotFolder);
    if (s == InputScript::Status::kFailed) return script.Error();
    Frame();
    if (s == InputScript::Status::kDone) {
      Frames(2);
      return "";
    }
  }
  // Reached only when all maxFrames frames ran without the script finishing or failing.
  return "the script did not end within " + std::to_string(maxFrames) + " frames";
}
