#pragma once
// Runs of the configuration screen through the menu kit, driven by a list of steps that a frame
// hook plays one after another: clicks on sprites found in the tree (at their centres, once they
// have been there for some frames), keys, waits, and checks made between frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/core/sprite.h"
#include "game/screens/config_choice_row.h"
#include "game/screens/config_screen.h"
#include "game/screens/config_slider.h"
#include "game/shell/select_window.h"
#include "game/shell/yes_no_dialog.h"
#include "tests/support/menu_test.h"

class ConfigRunTest : public MenuScreenTest {
 protected:
  // A step answers true once it is done; the next one starts on the next frame.
  using Step = std::function<bool()>;
  using Finder = std::function<IKSprite*()>;

  // Plays the steps from the hook of the next runs; each (also after the steps) calls perFrame.
  void Play(std::vector<Step> steps, std::function<void()> perFrame = {});
  bool StepsDone() const { return next_ >= steps_.size(); }
  std::size_t StepReached() const { return next_; }

  // Runs a page alone ("" or "volume").
  ScreenRun RunPage(const char* page, std::vector<Step> steps, std::function<void()> perFrame = {});
  // Runs the title, picks its pop-up item (0 "環境設定", 1 "音量設定"), then opens what the main
  // loop opens for the answer, after its 600 ms fade.
  ScreenRun RunFromTitle(int item, std::vector<Step> steps, std::function<void()> perFrame = {});

  // Steps.
  Step Click(Finder find, int settleFrames = 10, int button = 0);
  static Step Key(int vk);
  static Step Wait(int frames);
  static Step WaitFor(std::function<bool()> condition);
  static Step Do(std::function<void()> action);
  static Step MoveTo(int x, int y);
  static Step Button(int button, bool down);
  // Waits until the configuration screen takes input.
  Step ScreenUp();

  // Finders (null while the sprite is not there).
  IKSprite* ConfigWindow();
  CommonButton* WindowButton(int index);  // 0 restore, 1 OK, 2 cancel
  template <class T>
  std::vector<T*> RowsOf() {
    std::vector<T*> rows;
    IKSprite* window = ConfigWindow();
    if (!window) return rows;
    KivoJobEnum* it = window->BeginChildren();
    while (IKJob* job = window->NextChild(it))
      if (T* t = dynamic_cast<T*>(job)) rows.push_back(t);
    window->EndChildren(it);
    return rows;
  }
  ConfigChoiceRow* ChoiceRow(std::size_t i);
  ConfigSlider* SliderRow(std::size_t i);
  // The yes/no dialog once it has opened (null while it opens or closes).
  YesNoDialog* Dialog();
  bool DialogInTree();
  // The screen position of a point of a sprite (its own coordinates).
  KivoPoint OnScreen(IKSprite* sprite, std::int32_t x, std::int32_t y);
  // Where the pointer lets a slider row's knob centre rest at a value.
  KivoPoint SliderPoint(ConfigSlider* row, std::int32_t value);

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::function<void()> perFrame_;
  std::uint64_t marksAtStart_ = 0;
};
