#pragma once
// AdvScene: the page presenter, the view the scenario interpreter drives through a run. It owns
// the scene's sprite tree (a root sprite with named layers and the six planes, the text window
// and choice menu the game gives it), the voice player, the page-end mode of the page being
// shown and the input job. The game's scene derives from it and replaces some operations: the
// scene itself calls those through its virtual members, so a replacement runs there too.
//
// Contract
// - Program-only, main thread only; everything acts now. Open and Close step frames (so the
//   application's quit exception may pass through them).
// - Run answers: 1 go on, 2 stop. Nodes handed in are lent for the call.
// - Between BeginRun and EndRun the scene holds the interpreter, and the interpreter holds the
//   scene through the eight system actions registered under their names; EndRun drops both
//   holds, so a scene that is closed and ended is freed with its last reference.
// - Tables, page nodes and pictures are outside data: a picture that does not load gives an
//   empty picture sprite, a pageflag of any bytes parses within its caps.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "adv/scenario/scenario.h"
#include "adv/scenario/scenario_view.h"
#include "adv/scene/adv_effect_job.h"
#include "adv/scene/adv_input_job.h"
#include "adv/scene/adv_windows.h"
#include "adv/scene/cross_fade_layer_sprite.h"
#include "adv/scene/voice_player.h"
#include "engine/graphics/core/sprite.h"
#include "engine/interfaces/alpha_map.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/fader_plugin.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/services/output.h"

// Change mask bits of ComputePlaneChanges and RebuildPlanes.
enum : std::int32_t {
  kPlaneCg = 0x1,
  kPlaneBg = 0x2,
  kPlaneStand = 0x4,
  kPlaneWindow = 0x8,
  kPlaneOverlay = 0x10,
};

class AdvScene : public KivoRefObject<IKScenarioView>, public IAdvPageControl {
 public:
  // Stand slots a page may describe; only the first three have a layer.
  static constexpr std::int32_t kStandSlots = 10;

  AdvScene();
  ~AdvScene() override;

  // Builds the scene root (under the root job at 0) and the input job, registers the planes. 0.
  virtual HRESULT Open();
  // Takes the input job and the planes down and detaches the scene root (kept until the next
  // Open or the destructor). 0.
  virtual HRESULT Close();
  virtual bool IsOpen();
  // Lent; null before Open.
  virtual IKSprite* GetRootSprite();

  // The view's operations.
  HRESULT BeginRun(IKScenario* scenario) override;
  HRESULT EndRun() override;
  HRESULT WriteSaveInfo(IKCDBNode* info) override;
  std::int32_t ShowPage() override;
  std::int32_t ShowMenu(IKCDBNode* menu) override;
  HRESULT CheckPage(IKScenario* scenario, IKCDBNode* page, IKStream* log) override;
  std::int32_t OnScriptCommand(IKCDBNode* page) override;
  HRESULT OpenHistory(IKCDBNode* history, std::int32_t mode) override;

  // Every plane from the page, with no previous page and no transition; the change mask.
  virtual std::int32_t ApplyPlanes(IKCDBNode* page);
  // Lent; null until the game gives them.
  virtual IAdvTextWindow* GetFrameSprite();
  virtual IAdvChoiceMenu* GetAuxSprite();

  // Layers, in byte order of their names.
  virtual HRESULT CreateLayer(const char* name, std::int32_t priority);
  virtual HRESULT RemoveLayer(const char* name);
  virtual CrossFadeLayerSprite* FindLayer(const char* name);  // lent; null when absent
  virtual std::int32_t GetLayerCount();
  virtual const char* GetLayerName(std::int32_t index);                // lent; null out of range
  virtual CrossFadeLayerSprite* GetLayerSprite(std::int32_t index);    // lent; null out of range

  HRESULT OnConfigApplied() override;
  // The wait of the page now shown ends at its next pass.
  HRESULT RequestAdvance() override;

  // Effect operations (tags, effect jobs, scene fades).
  // The whole-screen transition of a page whose planes changed (mask of ComputePlaneChanges),
  // chosen by the page's "page_setting/scene_fade/..." and the player's screen effect; waits
  // for it unless the page says nonwait. Steps frames. 0.
  virtual HRESULT StartSceneFade(IKCDBNode* page, std::int32_t mask);
  // One effect tag (line: "command" and node "param"): its parameters checked and reported
  // through ReportScriptError, then, unless checkOnly, its action on the page (settings, sounds,
  // waits, a macro run). checkOnly changes no node and calls nothing. 0, or E_FAIL when a
  // required parameter is missing.
  virtual HRESULT ExecPageSetting(IKCDBNode* line, IKCDBNode* page, bool checkOnly);
  // Every tag of the page's "effect/line", then the jobs of its "effect/continual" started,
  // refreshed or stopped. 0.
  virtual HRESULT RunEffectLines(IKCDBNode* page);
  // A new job for the line's command ("se", "se_loop": a sound; "shake"); empty for others.
  virtual ref_ptr<AdvEffectJob> CreateEffectJob(IKCDBNode* line);

  // Picture sprites from the table node. Empty only when no sprite can be made (or, for a
  // stand, when its character file does not open).
  virtual ref_ptr<IKSprite> GetBgSprite(std::int32_t number);
  virtual ref_ptr<IKSprite> GetCgSprite(std::int32_t number, bool markSeen);
  virtual ref_ptr<IKSprite> GetStandSprite(const char* id, const char* cloth, std::int32_t face);
  // The six planes: "bg" 0, "st0" 1, "st1" 2, "st2" 3, "cg" 12, "ov" 15.
  virtual HRESULT RegisterPlanes();
  virtual HRESULT UnregisterPlanes();

  // System actions (command, parameter, interpreter): run answers.
  virtual std::int32_t WinHide(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t Quit(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t SkipToMenu(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t AutoPlayBegin(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t AutoPlayEnd(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t AutoPlay(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t History(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t Mute(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t SaveTest(const char* command, const char* param, IKScenario* scenario);
  virtual std::int32_t LoadTest(const char* command, const char* param, IKScenario* scenario);

  // The text window (added under the scene root at 100) and the choice menu (held, attached by
  // the choice display); null lets the kept one go. 0.
  HRESULT SetFrameSprite(IAdvTextWindow* sprite);
  HRESULT SetAuxSprite(IAdvChoiceMenu* sprite);

  // Layers and planes.
  HRESULT SetLayer(const char* name, CrossFadeLayerSprite* sprite, std::int32_t priority);
  bool AnyLayerBusy();
  void FinishLayerTransitions();
  ref_ptr<IKBg> LoadBgImage(std::int32_t number);
  ref_ptr<IKBg> LoadCgImage(std::int32_t number, bool markSeen);
  std::int32_t ComputePlaneChanges(IKCDBNode* page, IKCDBNode* previous);
  std::int32_t RebuildPlanes(IKCDBNode* page, IKCDBNode* previous, std::int32_t ms);

  // Page display. The text window fades out (hide) or in over ms with quadratic curves; 0 acts
  // at once; without a window nothing happens.
  void SetWindowHidden(bool hide, std::int32_t ms);
  // The page's music against the previous page's (null: none, which stops what plays unless the
  // page names a piece). 0.
  HRESULT StartMusic(IKCDBNode* page, IKCDBNode* previous);

  // How the last page shown ended.
  enum class PageEnd : std::uint8_t { kNone, kEmpty, kClick, kAdvance, kSkip, kAuto, kRequest };
  PageEnd LastPageEnd() const { return lastPageEnd_; }
  // True while the text window sits above the scene fader for a transition that does not wait.
  bool IsWindowLifted() const { return windowLifted_; }

  // Page-end modes.
  void SetPageEndMode(IKCDBNode* page);
  std::int32_t GetAutoPlayWait(const char* text);
  std::int32_t EffectiveSkipLevel();
  std::int32_t InterruptSkipLevel();

  // Effect tags and scene fades.
  // "k=v&k=v" into map entries (a repeated key keeps the last value); "" gives none. E_FAIL
  // (reported) when a key has no "=".
  HRESULT ParseParamQuery(const char* text, std::map<std::string, std::string>* pairs);
  // Comma-separated values, blanks before each skipped, a value in double quotes taken whole
  // without them; "" gives none. E_FAIL (reported) for a quote left open.
  HRESULT ParseValueList(const char* text, std::vector<std::string>* values);
  // A frame, the fader starts the transition, a frame; the transition runs on.
  void StartSceneFadeNoWait(IKFaderPlugin* plugin, std::int32_t ms);
  // The "AMAP" rule at path through the stream manager; empty when it does not open or load.
  static ref_ptr<IKAlphaMap> OpenAlphaMap(const char* path);
  // The cross fade through the rule at path (an "AMAP" alpha map, else a picture's luminance; a
  // smaller rule is tiled from (0, 0)); empty when the rule opens as neither. fade-demo previews
  // rules through this too.
  static ref_ptr<IKFaderPlugin> OpenRuleFade(const char* path, std::int32_t vagueness, bool reverse,
                                             std::int32_t curve);
  // A cross fade's curve ("trans") and a rule's signed soft edge ("range") when the page gives none.
  static constexpr std::int32_t kDefaultFadeCurve = 1;
  static constexpr std::int32_t kDefaultRuleRange = 32;
  // The continual effect's job under id (lent); null when none runs.
  AdvEffectJob* FindEffectJob(const char* id);

  // Formats the message and hands the text to the interpreter's error sink.
  void ReportScriptError(const char* format, ...) KIVO_PRINTF(2, 3);

  IKScenario* Scenario() { return scenario_.Get(); }
  VoicePlayer* Voices() { return voicePlayer_.Get(); }
  AdvInputJob* InputJob() { return inputJob_.Get(); }

  // The page-end fields of the page being shown.
  struct PageEndMode {
    std::uint8_t interruptible = 1;
    std::int32_t skipLimit = 6;
    std::uint8_t automatic = 0;
    std::int32_t automaticWait = 0;
    std::uint8_t closesHistoryEntry = 1;
    std::uint8_t acceptsClicks = 1;
  };
  const PageEndMode& EndMode() const { return endMode_; }
  bool AdvanceRequested() const { return advanceRequested_ != 0; }

 protected:
  std::uint8_t advanceRequested_ = 0;
  ref_ptr<VoicePlayer> voicePlayer_;
  // The running continual effects by id; seen marks the ones the page still lists.
  struct EffectJobEntry {
    std::uint8_t seen = 0;
    ref_ptr<AdvEffectJob> job;
  };
  std::map<std::string, EffectJobEntry> effectJobs_;
  std::uint8_t open_ = 0;
  KivoTimeCounter pageClock_;
  ref_ptr<IKSprite> sceneRoot_;
  ref_ptr<IKScenario> scenario_;
  std::map<std::string, ref_ptr<CrossFadeLayerSprite>> layers_;
  ref_ptr<IAdvTextWindow> frameSprite_;
  ref_ptr<IAdvChoiceMenu> auxSprite_;
  ref_ptr<AdvInputJob> inputJob_;
  PageEndMode endMode_;

  // Hands a scene-fade transition to the display's fader: waiting (RunSceneFade) or not.
  virtual void PlaySceneFade(IKFaderPlugin* plugin, std::int32_t ms, bool wait);

 protected:
  // Called once the wait of a page has ended, before the page is taken down: the frame on
  // screen still shows the whole page. Views that record pages use it; the scene does nothing.
  virtual void OnPageWaitEnded(PageEnd /*how*/) {}

 private:
  // The page wait of ShowPage: 1 or 2, and how it ended.
  std::int32_t WaitForPage(const std::string& text, PageEnd* how);
  void EndPage();
  // Puts a lifted text window back under the scene root at 100, once.
  void LowerWindow();

  bool planesRegistered_ = false;
  bool windowLifted_ = false;
  PageEnd lastPageEnd_ = PageEnd::kNone;
};

// A pageflag cell split as the pattern "%[^,],...,%[^,],%s" (ten bracket fields and a last word)
// reads it: a field ends at a comma, an empty field ends the split, the last field skips leading
// white space and ends at white space; a field holds at most 127 bytes, and a longer one ends the
// split after its first 127.
std::vector<std::string> SplitPageFlag(const char* text);
