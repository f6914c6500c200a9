#pragma once
// YesNoDialog and ConfirmYesNo: a question drawn into the frame
// "pic/parts/common/cmn_window_yesno.lyr" (never narrower than the picture, lower than it when
// the question is lower than its "%text" area), with the buttons of
// "pic/parts/common/cmn_buttons.lyr" (parts 0 yes, parts 1 no) placed by "%yes" and "%no". A
// missing picture gives empty sprites; the cancel key still answers no.
#include <cstdint>
#include <string>

#include "engine/graphics/widgets/basic_button.h"
#include "engine/interfaces/sprite_bg.h"
#include "engine/runtime/object/ref_ptr.h"
#include "game/shell/common_window.h"

inline constexpr char kYesNoFramePath[] = "pic/parts/common/cmn_window_yesno.lyr";
// The scenario interpreter's logical cancel key (Escape, the right mouse button).
inline constexpr std::int32_t kScenarioCancelKey = 0x10000020;

class YesNoDialog final : public CommonWindow {
 public:
  YesNoDialog();
  ~YesNoDialog() override = default;

  // Builds the dialog when it enters the running tree.
  HRESULT OnAttach() override;
  // "open" eases in over 300 ms and forces the initial focus every frame; "close" holds 200 ms,
  // then eases out over 400 ms. Then the answer is tracked: "no" wins when both are on.
  void UpdateEffect(std::int32_t elapsedMs) override;

  void SetQuestion(const char* question) { question_ = question ? question : ""; }
  const std::string& Question() const { return question_; }
  // 1 yes, 0 no, -1 none.
  void SetInitialFocus(std::int32_t focus) { initialFocus_ = focus; }
  void SetFontSets(const GUID& main, const GUID& ruby) {
    mainSet_ = main;
    rubySet_ = ruby;
  }

  std::int32_t InitialFocus() const { return initialFocus_; }
  // 1 while yes has the focus, 0 while no has it, else -1 (after each frame).
  std::int32_t FocusedAnswer() const { return focused_; }
  // -1 until a button is on; then 1 yes, 0 no.
  std::int32_t Answer() const { return answer_; }
  KivoBasicButton* YesButton() const { return yes_.Get(); }
  KivoBasicButton* NoButton() const { return no_.Get(); }
  IKSpriteBg* Frame() const { return background_.Get(); }

 private:
  void Build();
  void TrackAnswer();

  std::int32_t initialFocus_ = -1;
  std::int32_t focused_ = -1;
  std::int32_t answer_ = -1;
  ref_ptr<IKSpriteBg> background_;
  ref_ptr<KivoBasicButton> yes_;
  ref_ptr<KivoBasicButton> no_;
  std::string question_;
  GUID mainSet_;
  GUID rubySet_;
};

// Asks the question modally in the root job at the priority; position (two ints) or null for
// the centre of the 800 x 600 screen, placed after the first frame (the dialog is built on
// attach). Any non-zero state of the cancel key answers no. The quit exception passes through,
// the dialog leaving the tree on the way. True for yes; false also without a root job.
bool ConfirmYesNo(const char* question, std::int32_t initialFocus, std::int32_t priority, const std::int32_t* position);
