/*
 * Brings up the drawing stack headless on a fake clock, checks displayed frames against golden
 * PNGs, and generates test pictures. SetUp loads the modules, then creates a counter, a window and
 * a display in that order and publishes each through the interface manager; TearDown withdraws
 * them and releases in reverse. ExpectFrame copies the current frame and either rewrites the
 * golden or hands the frame to CompareWithGolden.
 */
#include "tests/support/screen_test.h"

#include <filesystem>
#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/object/singleton.h"
#include "platform/clock.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "platform/window.h"

namespace {

std::string ModulePath(const char* name) { return std::string(KIVO_MODULE_DIR) + "/" + name + ".dll"; }

std::uint32_t Argb(int a, int r, int g, int b) {
  return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
         (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

template <class F>
ref_ptr<IKBg> Generated(int width, int height, std::uint8_t alpha, F pixel) {
  ref_ptr<IKBg> image = ScreenTest::NewImage(width, height, alpha);
  if (!image) return image;
  std::uint32_t* const* rows = image->GetRowTable();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rows[y][x] = pixel(x, y);
  return image;
}

}  // namespace

void ScreenTest::SetUp() {
  EngineTest::SetUp();
  // The fake clock is switched on before any module loads or any object is created.
  plat::UseFakeClock(true, 100000);
  IKInterfaceMng* mng = GetInterfaceMng();
  ASSERT_EQ(mng->LoadModule(ModulePath("blitcore_v2").c_str()), S_OK);
  ASSERT_EQ(mng->LoadModule(ModulePath("loader").c_str()), S_OK);
  ASSERT_EQ(mng->LoadModule(ModulePath("winpresent").c_str()), S_OK);
  counter_ = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
  ASSERT_TRUE(counter_);
  counter_->Init(0);
  // The counter goes in the base counter slot, the window in the main window slot before the
  // display initialises on it, and the display's root job last. TearDown clears the last three in
  // the opposite order before releasing.
  KivoIfSingleton<IKCounter>::Set(kivo_id::IID_BaseCounter, counter_.Get());
  window_ = KivoCreate<IKWindow>(kivo_id::CLSID_KivoWindow);
  ASSERT_TRUE(window_);
  ASSERT_EQ(window_->Create("screen", 0x12CB0000, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr), S_OK);
  mng->SetInstance(kivo_id::IID_MainWindow, window_.Get());
  display_ = KivoCreate<IKDisplay>(kivo_id::CLSID_KivoDisplay);
  ASSERT_TRUE(display_);
  ASSERT_EQ(display_->Initialize(KivoDisplayStartup{window_.Get(), 800, 600, 32, 0, 800, 600, 32}), S_OK);
  mng->SetInstance(kivo_id::IID_Display, display_.Get());
  mng->SetInstance(kivo_id::IID_RootJob, display_->GetRootJob());
}

void ScreenTest::TearDown() {
  // Jobs come off the root first, while the display that owns it is still alive.
  if (IKRootJob* root = Root()) root->DetachAllJobs();
  if (IKInterfaceMng* mng = GetInterfaceMng()) {
    mng->SetInstance(kivo_id::IID_RootJob, nullptr);
    mng->SetInstance(kivo_id::IID_Display, nullptr);
    mng->SetInstance(kivo_id::IID_MainWindow, nullptr);
  }
  display_.Release();
  if (window_) window_->Destroy();
  window_.Release();
  counter_.Release();
  EngineTest::TearDown();
}

void ScreenTest::RunFrames(int n, std::uint32_t ms) {
  for (int i = 0; i < n; ++i) {
    // Each frame moves the fake clock by ms, updates the counter, pumps messages at the new time
    // and presents. n = 3 with the default 16 ms moves the clock by 48 ms.
    plat::AdvanceFakeTimeMs(ms);
    if (counter_) counter_->Update();
    plat::PumpMessages(plat::TimeMs());
    if (display_) display_->Present(1);
  }
}

ref_ptr<IKBg> ScreenTest::NewImage(int width, int height, std::uint8_t alpha) {
  ref_ptr<IKBg> image = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  // A picture whose Create answers negative is released, so callers get null rather than an
  // unusable picture.
  if (image && image->Create(width, height, alpha, 0) < 0) image.Release();
  return image;
}

ref_ptr<IKBg> ScreenTest::Gradient(int width, int height) {
  // Integer scaling keeps channels in 0..254: for width 256, the last column gets 255 * 255 / 256
  // = 254 red.
  return Generated(width, height, 0, [&](int x, int y) { return Argb(0, x * 255 / width, y * 255 / height, 0x40); });
}

ref_ptr<IKBg> ScreenTest::Checker(int width, int height, int cell) {
  return Generated(width, height, 0, [&](int x, int y) {
    // Cells alternate with the parity of cell column plus cell row. With cell 8, (0,0) and (8,8)
    // take 0xC0 grey and (8,0) takes 0x30 grey.
    return ((x / cell) + (y / cell)) % 2 ? Argb(0, 0x30, 0x30, 0x30) : Argb(0, 0xC0, 0xC0, 0xC0);
  });
}

ref_ptr<IKBg> ScreenTest::AlphaDiscs(int width, int height) {
  const int r = std::min(width, height) / 3;
  const int centres[3][2] = {{r, r}, {width - r, r}, {width / 2, height - r}};
  const std::uint32_t colours[3] = {0xFF2020, 0x20FF20, 0x2020FF};
  return Generated(width, height, 1, [&](int x, int y) {
    for (int i = 0; i < 3; ++i) {
      const int dx = x - centres[i][0], dy = y - centres[i][1];
      const int d2 = dx * dx + dy * dy;
      // Alpha falls from 255 at a centre towards 0 at the rim. With r = 100, a pixel 50 away has
      // d2 = 2500 and alpha 255 - 63 = 192. Where discs overlap, the first in order wins.
      if (d2 < r * r) return (static_cast<std::uint32_t>(255 - 255 * d2 / (r * r)) << 24) | colours[i];
    }
    return std::uint32_t{0};
  });
}

ref_ptr<IKBg> ScreenTest::ColourBars(int width, int height) {
  const std::uint32_t bars[7] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF};
  // x * 7 / width picks the bar, so a width of 700 gives 100-pixel bars; the min keeps the index
  // within the seven entries.
  return Generated(width, height, 0, [&](int x, int) { return bars[std::min(6, x * 7 / width)]; });
}

std::string CompareWithGolden(IKBg* frame, const std::string& goldenPath, const std::string& outDir,
                              const std::string& name) {
  std::int32_t w = 0, h = 0;
  frame->GetSize(&w, &h);
  if (w <= 0 || h <= 0) return "the frame is empty";
  plat::PngPicture golden;
  const bool have = plat::ReadPng(goldenPath.c_str(), &golden);
  std::string report;
  long long differing = 0;
  std::vector<std::uint32_t> diff(static_cast<std::size_t>(w) * h);
  std::uint32_t* const* rows = frame->GetRowTable();
  if (!have) {
    report = "no golden picture " + goldenPath;
  } else if (golden.width != w || golden.height != h) {
    report = "size " + std::to_string(w) + "x" + std::to_string(h) + " against the golden " +
             std::to_string(golden.width) + "x" + std::to_string(golden.height);
  } else {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Only the low 24 bits, the colour bytes, are compared; alpha is ignored.
        const std::uint32_t a = rows[y][x] & 0xFFFFFF;
        const std::uint32_t g = golden.pixels[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
        std::uint32_t& d = diff[static_cast<std::size_t>(y) * w + x];
        if (a == g) {
          // Dimmed to a quarter so that the red stands out.
          d = (a >> 2) & 0x3F3F3F;
          continue;
        }
        d = 0xFF0000;
        // Every differing pixel is counted, but only the first one found in row order goes into
        // the report.
        if (differing++ == 0) {
          char first[120];
          std::snprintf(first, sizeof first, "first at (%d, %d): 0x%06X, golden 0x%06X", x, y, a, g);
          report = first;
        }
      }
    }
    if (differing == 0) return std::string();
    report = std::to_string(differing) + " pixels differ; " + report;
  }
  std::filesystem::create_directories(outDir);
  const std::string actual = outDir + "/" + name + ".actual.png";
  plat::WritePng(actual.c_str(), frame->GetPixels(), w, h, frame->GetPitch(), false);
  report += "\n  actual: " + actual;
  // The difference picture is written only when the sizes matched, since only then was it filled
  // in.
  if (have && golden.width == w && golden.height == h) {
    const std::string diffPath = outDir + "/" + name + ".diff.png";
    plat::WritePng(diffPath.c_str(), diff.data(), w, h, w * 4, false);
    report += "\n  difference: " + diffPath;
  }
  return report;
}

void ScreenTest::ExpectFrame(const std::string& name) {
  // The frame is copied into a one-pixel picture, and the size is read back from it afterwards
  // rather than assumed.
  ref_ptr<IKBg> frame = NewImage(1, 1, 0);
  ASSERT_TRUE(frame);
  ASSERT_EQ(display_->CopyFrame(frame.Get()), S_OK);
  const std::string golden = std::string(KIVO_GOLDEN_DIR) + "/" + name + ".png";
  // With KIVO_UPDATE_GOLDEN set to exactly "1", the golden is written and no comparison is made.
  if (plat::GetEnvironment("KIVO_UPDATE_GOLDEN") == "1") {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    std::int32_t w = 0, h = 0;
    frame->GetSize(&w, &h);
    ASSERT_TRUE(plat::WritePng(golden.c_str(), frame->GetPixels(), w, h, frame->GetPitch(), false));
    return;
  }
  const std::filesystem::path rel(name);
  // A name such as "area/name" puts the output pictures in an "area" subfolder of the output
  // folder, with "name" as their file name.
  const std::string outDir = (std::filesystem::path(KIVO_SCREEN_OUT_DIR) / rel.parent_path()).string();
  const std::string report = CompareWithGolden(frame.Get(), golden, outDir, rel.filename().string());
  EXPECT_TRUE(report.empty()) << "frame " << name << ": " << report;
}
