#pragma once
// The configuration file (an INI file, "config.cfg" beside the program), the start parameters the
// program entry hands to the application, and the font attribute record of the default font sets.
#include <cstdint>
#include <string>

#include "engine/interfaces/unknown.h"
#include "engine/runtime/object/kivo_object.h"
#include "engine/runtime/services/strings.h"

// Reads and writes single keys addressed as "section/key".
class ConfigInfo : public KivoObject {
 public:
  // A bare name is looked for beside the program, then in the current folder; when neither has
  // it the name itself is used. A name with a folder is used as it is.
  explicit ConfigInfo(const char* fileName);
  ~ConfigInfo() override = default;

  // The value, or empty when there is no file path, the path has no "/", or the key is absent.
  std::string Read(const char* path) const;
  // Nothing happens when the file path is empty or the path cannot be split.
  void Write(const char* path, const char* value) const;

  const std::string& FilePath() const { return filePath_; }

 private:
  std::string filePath_;
};

// The start parameters. The record itself holds the window title.
class AppStartParams : public KivoString {
 public:
  AppStartParams();
  AppStartParams(const AppStartParams&) = default;
  AppStartParams& operator=(const AppStartParams&) = default;
  using KivoString::operator=;  // sets the title

  KivoString className;
  KivoString thirdText;  // carried along, read by nothing
  KivoString moduleFolder;
  std::int32_t width = 800;
  std::int32_t height = 600;
  bool closeConfirmation = false;
  bool useSSE = true;
};

// Where the window was and in which mode the screen ran.
struct WindowPlacement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool fullScreen = false;
  std::int32_t depth = 32;
};

// Colours are bytes red, green, blue, alpha.
struct KivoFontColor {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// Flags hold one 4-bit mode per element: text bits 0-3, shadow 4-7, second shadow 8-11, edge
// 12-15; 0 off, 1 one colour, 3 two colours.
struct KivoFontAttrib {
  std::uint32_t flags;
  KivoFontColor text1, text2;
  std::int32_t shadowX, shadowY;
  KivoFontColor shadow1, shadow2;
  std::int32_t shadow2X, shadow2Y;
  KivoFontColor secondShadow1, secondShadow2;
  std::int32_t edgeSize;
  KivoFontColor edge1, edge2;

  void Init();
};
static_assert(sizeof(KivoFontAttrib) == 56, "the font attribute record is 56 bytes");

// Reads "system/module", "setting/screen", "cpu/use_sse" and "setting/pos" into the start
// parameters and the placement. Returns 0.
HRESULT LoadConfig(AppStartParams& info, WindowPlacement& placement, const char* fileName = "config.cfg");
// Writes "setting/pos" and "setting/screen". Returns 0.
HRESULT SaveConfig(const WindowPlacement& placement, const char* fileName = "config.cfg");
