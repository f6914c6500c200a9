#pragma once
// The windows the page presenter drives: the text frame and the choice menu. The game builds
// them; the presenter receives them as these interfaces (QueryInterface always fails, so a plain
// sprite could not be asked for them). Main thread only; everything acts now unless it says so.
#include <cstdint>

#include "engine/interfaces/cdb.h"
#include "engine/interfaces/ui_sprite.h"

// Effects are named ("open", "close", window-specific ones) and advance once per frame while the
// window is attached; a caller waits by stepping frames while IsEffectRunning answers true.
struct IAdvTextWindow : IKUISprite {
  // Starts the named effect on the next frame. A request while one runs is reported once and
  // then honoured. 0.
  virtual HRESULT RequestEffect(const char* name) = 0;
  virtual bool IsEffectRunning() = 0;
  // Asks the running effect to finish at once (the text is shown whole).
  virtual void SkipEffect() = 0;
  // The speaker: the shown name and the true name that picks the style; either may be empty.
  // Both are plain text, never a format.
  virtual void SetName(const char* name, const char* trueName) = 0;
  // The page text, plain (the text tags apply; "%%" is one percent sign). The text sprite's answer.
  virtual HRESULT SetText(const char* text) = 0;
  // Empties the page, name and role texts.
  virtual void Clear() = 0;
  // Shows or hides the wait cursor.
  virtual void SetWaitMark(bool on) = 0;
  // Whether the name, or the page text, fits its area as laid out now.
  virtual bool NameFits() = 0;
  virtual bool TextFits() = 0;
  ~IAdvTextWindow() override = default;
};

// The presenter's page wait as the game's windows reach it: through the interpreter's view
// (IKScenario::GetView), which the scene is. Ends the wait of the page now shown at its next pass.
struct IAdvPageControl {
  virtual HRESULT RequestAdvance() = 0;

 protected:
  ~IAdvPageControl() = default;
};

struct IAdvChoiceMenu : IKUISprite {
  virtual HRESULT RequestEffect(const char* name) = 0;
  virtual bool IsEffectRunning() = 0;
  // Builds the items of a menu node (lent; "menu_info/order", "menu_item/<id>/...") and clears
  // the decided flag. 0, or E_FAIL for a null node.
  virtual HRESULT Build(IKCDBNode* menuNode) = 0;
  // True once an item was picked ("result/id" written in the node); stays until the next Build.
  virtual bool IsDecided() = 0;
  ~IAdvChoiceMenu() override = default;
};
