/*
 * Builds and ends a fresh engine for each test. SetUp routes debug output and message boxes into
 * the fixture before the engine scope is made with the engine's classes. TearDown ends the scope
 * before unhooking them, so output from the engine's teardown is still captured. TempDir and
 * CopyTestModule give a test a scratch folder and a module copy inside it.
 */
#include "tests/support/engine_test.h"

#include <cstdlib>

#include "engine/engine_classes.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/message_box.h"

void EngineTest::SetUp() {
  plat::SetDebugCapture([this](const std::string& s) { debug_ += s; });
  plat::SetMessageBoxHook([this](const char* text, const char* caption, unsigned) {
    boxes_.push_back({caption, text});
    // Every box answers with boxAnswer_, which a test may change before the box appears.
    return boxAnswer_;
  });
  scope_ = std::make_unique<EngineScope>(&RegisterEngineClasses);
}

void EngineTest::EndEngine() { scope_.reset(); }

void EngineTest::TearDown() {
  scope_.reset();
  plat::SetDebugCapture({});
  plat::SetMessageBoxHook({});
  plat::SetSystemBoxFailureForTests({});
  plat::UseFakeClock(false);
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "kivo-test-XXXXXX").string();
  char* made = mkdtemp(templ.data());
  path_ = made ? made : templ;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string CopyTestModule(const std::string& name, const std::filesystem::path& dir) {
  const std::filesystem::path src = std::filesystem::path(KIVO_TEST_MODULE_DIR) / (name + ".so");
  const std::filesystem::path dst = dir / (name + ".so");
  std::filesystem::copy_file(src, dst, std::filesystem::copy_options::overwrite_existing);
  return dst.string();
}
