#pragma once
// A fresh engine per test: the interface manager with the engine's classes, the debug output and
// message boxes captured, the real clock restored afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/object/interface_mng.h"

struct CapturedBox {
  std::string caption;
  std::string text;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Ends the engine now (teardown runs; boxes and debug output stay captured).
  void EndEngine();

  std::unique_ptr<EngineScope> scope_;
  std::string debug_;
  std::vector<CapturedBox> boxes_;
  int boxAnswer_ = 1;
};

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// Copies test module <name>.so into dir; returns the copied path.
std::string CopyTestModule(const std::string& name, const std::filesystem::path& dir);
