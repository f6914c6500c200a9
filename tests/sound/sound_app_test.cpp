// Sound at start-up: the application with the real sound module in its module folder, headless
// under SDL's dummy audio driver (or a driver that does not exist, which falls back to dummy).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/interfaces/ids.h"
#include "engine/runtime/app/app.h"
#include "engine/runtime/object/accessors.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "tests/support/engine_test.h"

namespace {

class HookApp final : public KivoApp {
 public:
  void Main() override {
    if (body) body();
  }
  std::function<void()> body;
};

class SoundAppTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    plat::UseFakeClock(true, 10000);
    app_.Assign(new HookApp());
    AppStartParams params;
    params.className = "KIVO_SOUND_TEST_APP";
    params.moduleFolder = (dir_.str() + "/").c_str();
    app_->SetAppInfo(&params, nullptr);
  }
  void TearDown() override {
    app_.Release();
    plat::ResetKeyState();
    EngineTest::TearDown();
  }
  void CopySoundModule() {
    std::filesystem::copy_file(std::string(KIVO_MODULE_DIR) + "/sound.so", dir_.path() / "sound.so");
  }
  bool Published(const GUID& id) {
    IUnknown* out = nullptr;
    if (GetInterfaceMng()->GetInstance(id, &out) < 0) return false;
    out->Release();
    return true;
  }

  TempDir dir_;
  ref_ptr<HookApp> app_;
};

TEST_F(SoundAppTest, PublishesTheSoundObjectsRunsFramesAndEndsOnClose) {
  CopySoundModule();
  int frames = 0;
  bool published = false;
  app_->body = [&] {
    published = Published(kivo_id::IID_PcmDevice) && Published(kivo_id::IID_MusicMng) && Published(kivo_id::IID_SeMng);
    ASSERT_NE(GetMusicMng(), nullptr);
    // Frames update both managers; a missing file is refused without a box.
    EXPECT_EQ(GetMusicMng()->Play("music/none.wav", 1, 0, 0, 0), E_FAIL);
    for (;;) {
      if (++frames == 5) plat::InjectClose();
      app_->DoFrame();
    }
  };
  EXPECT_EQ(app_->Run(), S_OK);
  EXPECT_TRUE(published);
  EXPECT_GE(frames, 5);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_NE(debug_.find("[sound] music/none.wav: cannot open"), std::string::npos);
  EXPECT_FALSE(Published(kivo_id::IID_PcmDevice));
}

TEST_F(SoundAppTest, WithoutTheModuleNothingIsPublished) {
  bool published = true;
  app_->body = [&] { published = Published(kivo_id::IID_PcmDevice) || Published(kivo_id::IID_MusicMng) || Published(kivo_id::IID_SeMng); };
  EXPECT_EQ(app_->Run(), S_OK);
  EXPECT_FALSE(published);
  EXPECT_EQ(app_->PcmDevice(), nullptr);
}

// Run with SDL_AUDIODRIVER naming a driver that does not exist.
TEST_F(SoundAppTest, UnknownDriverFallsBackToDummy) {
  CopySoundModule();
  bool published = false;
  app_->body = [&] { published = Published(kivo_id::IID_PcmDevice); };
  EXPECT_EQ(app_->Run(), S_OK);
  EXPECT_TRUE(published);
  EXPECT_NE(debug_.find("[sound] no audio device opened; using the dummy driver\n"), std::string::npos) << debug_;
}

}  // namespace
