#pragma once
// A headless 800 × 600 window with the display and its root job on the fake clock, for tools that
// draw frames through the real modules (blitcore_v2, loader, winpresent from a module folder).
#include <cstdint>
#include <string>

#include "engine/interfaces/counter.h"
#include "engine/interfaces/display.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/window.h"
#include "engine/runtime/object/ref_ptr.h"

class ToolStage final {
 public:
  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;

  ToolStage() = default;
  ToolStage(const ToolStage&) = delete;
  ToolStage& operator=(const ToolStage&) = delete;
  ~ToolStage() { Close(); }

  // Loads the modules from moduleDir and opens the window titled program. With fonts, the font
  // maker is published with the engine's default font sets. False (and a line on stderr naming
  // program for a missing module) when something cannot be made; Close undoes a partial Open.
  bool Open(const char* program, const std::string& moduleDir, bool withFonts);
  void Close();
  // Moves the fake clock ms on, then pumps and presents one frame.
  void Frame(std::uint32_t ms);
  IKDisplay* Display() { return display_.Get(); }

 private:
  ref_ptr<IKCounter> counter_;
  ref_ptr<IKWindow> window_;
  ref_ptr<IKDisplay> display_;
  ref_ptr<IKFontMaker> maker_;
};
