// The run: the row loop over the current frame, the three ways a run starts (the game's play, a
// recollection run of one label, a macro run with arguments) and the page built from a text row.
//
// Runs nest: a command or the view's page wait may start another run while one is going. A nested
// run keeps the caller's frames, view and snapshot flag and puts them back however it ends. The
// application's quit exception passes through every run; on its way out only the view's EndRun
// (for the run that began it) and the global data saves of the outermost play happen.
#include <string>
#include <utility>
#include <vector>

#include "adv/scenario/command_line.h"
#include "adv/scenario/kivo_scenario.h"
#include "adv/scenario/number_text.h"
#include "engine/data/cdb_node.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/exception.h"
#include "platform/sjis.h"

namespace {

// Play sets this to 0, a recollection label run sets it to 1 and another label run to 2. A label
// run that ends normally sets it back to 0, and a macro run leaves it alone.
constexpr const char* kMemory = "%memory%";
// When this local Long reads 1, a page whose view wait returns 2 stops the music instead of ending
// the run.
constexpr const char* kQuitToDigest = "/torivane/system/demo/quit_to_digest";
constexpr std::int32_t kDigestMusicFadeMs = 3000;
constexpr int kMacroArgs = 9;

// Called only at the start and end of the outermost run, so both states read 0 whenever an
// outermost run begins or finishes normally.
void ClearRunStates(IKCDBNode* system) {
  if (!system) return;
  system->GetOrCreateLong("avg/auto_play/state")->Set(0);
  system->GetOrCreateLong("avg/skip_to_menu/state")->Set(0);
}

// A non-null args must hold nine entries. A null entry, or a null args as passed after the macro,
// writes an empty string.
void SetMacroArgs(IKCDBNode* local, const char* const* args) {
  if (!local) return;
  for (int k = 1; k <= kMacroArgs; ++k) {
    const char* value = args ? args[k - 1] : nullptr;
    local->GetOrCreateString(("define/arg" + std::to_string(k)).c_str())->Set(value ? value : "");
  }
}

}  // namespace

// Steps one Shift JIS character at a time, so only a single-byte comma splits. "a,,b" gives "a",
// "" and "b"; empty text gives one empty piece.
std::vector<std::string> SplitComma(std::string_view text) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = sjis::CharLenAt(text, i);
    if (n == 1 && text[i] == ',')
      pieces.emplace_back();
    else
      pieces.back().append(text.substr(i, n));
    i += n;
  }
  return pieces;
}

// What a nested run puts back when it ends, by its end or by an exception: the caller's frames,
// view and snapshot flag.
class KivoScenario::NestedRunScope {
 public:
  // The caller's frames are moved out, so the nested run starts on an empty stack.
  explicit NestedRunScope(KivoScenario* s)
      : s_(s), view_(s->view_), stack_(std::move(s->stack_)), snapshotEnabled_(s->snapshotEnabled_) {
    s_->stack_.clear();
  }
  ~NestedRunScope() {
    s_->stack_ = std::move(stack_);
    s_->snapshotEnabled_ = snapshotEnabled_;
    s_->view_ = std::move(view_);
  }
  NestedRunScope(const NestedRunScope&) = delete;
  NestedRunScope& operator=(const NestedRunScope&) = delete;

 private:
  KivoScenario* s_;
  ref_ptr<IKScenarioView> view_;
  std::vector<ExecutionFrame> stack_;
  bool snapshotEnabled_;
};

HRESULT KivoScenario::Play(IKScenarioView* view) {
  if (!view) {
    SystemError("%s", "KivoScenario::Play: ビューがありません");
    return E_FAIL;
  }
  if (initFailed_) return E_FAIL;
  SetVariable(kMemory, 0);
  SaveGlobalData();
  StepFrame();
  // The view that receives BeginRun is the one that gets EndRun, whatever is attached later.
  ref_ptr<IKScenarioView> running(view);
  try {
    SetView(view);
    running->BeginRun(this);
    StepFrame();
    Run();
    StepFrame();
    running->EndRun();
    SetView(nullptr);
    SaveGlobalData();
  } catch (const KivoAppQuitException&) {
    // On quit, the global data is saved both before and after the view's EndRun, and then the
    // exception goes on.
    SaveGlobalData();
    running->EndRun();
    SetView(nullptr);
    SaveGlobalData();
    throw;
  }
  return S_OK;
}

HRESULT KivoScenario::RunLabel(IKScenarioView* view, const char* label, bool recollection) {
  // A recollection run sets %memory% to 1 and another label run sets it to 2; the negative value
  // that CallMacro passes selects the macro path instead.
  return RunNested(view, label, recollection ? 1 : 2, nullptr);
}

HRESULT KivoScenario::CallMacro(IKScenarioView* view, const char* label, const char* const* args) {
  return RunNested(view, label, -1, args);
}

HRESULT KivoScenario::RunNested(IKScenarioView* view, const char* label, std::int32_t memory,
                                const char* const* args) {
  const bool macro = memory < 0;
  // Read before the scope is made. The scope leaves view_ attached, so without a view argument the
  // nested run uses the caller's view.
  const bool hadView = view_.IsValid();
  NestedRunScope scope(this);
  if (view) SetView(view);
  // A label that cannot be reached returns S_OK having run nothing, and the scope still puts back
  // the caller's state, including the view set just above.
  if (FAILED(GoLabel(label))) return S_OK;

  if (macro) SetMacroArgs(GetLocalCDB(), args);
  // Disabled so that TakeSaveSnapshot keeps the caller's snapshot through the nested run; the
  // scope restores the flag.
  snapshotEnabled_ = false;
  if (!macro) SetVariable(kMemory, memory);
  // A run without a view attached before it is a run of its own for the view.
  ref_ptr<IKScenarioView> began;
  // Stays null when a view was already attached, and also when view_ is still empty, in which case
  // the run has no view at all.
  if (!hadView) began = view_;
  try {
    if (began) {
      began->BeginRun(this);
      StepFrame();
    }
    Run();
    if (began) {
      StepFrame();
      began->EndRun();
    }
  } catch (const KivoAppQuitException&) {
    // On quit, neither the macro arguments nor %memory% are reset; only the frames, view and
    // snapshot flag come back, through the scope.
    if (began) began->EndRun();
    throw;
  }
  if (macro)
    SetMacroArgs(GetLocalCDB(), nullptr);
  else
    SetVariable(kMemory, 0);
  return S_OK;
}

HRESULT KivoScenario::Run() {
  DepthScope depth(this);
  // Judged after the DepthScope is made; nested runs skip the state clearing and the redraw of the
  // restored page.
  const bool outermost = runDepth_ == 1;
  if (outermost) {
    ClearRunStates(GetSystemCDB());
    RedrawRestoredPage();
  }
  // ClassifyLine chooses the handling: 0 is passed over, 1 is a marker row, 2 is a command, and
  // anything else is a text row.
  while (!IsEnded()) {
    const std::int32_t kind = ClassifyLine();
    if (kind == 0) {
      if (Advance() == 2) break;
      continue;
    }
    if (kind == 1) {
      HandleMarkerLine();
      if (Advance() == 2) break;
      continue;
    }
    if (kind == 2) {
      const ScenarioFileRecord* file = CurrentFrame()->file.Get();
      const std::int32_t row = CurrentFrame()->row;
      if (ExecuteCommand(false) == 2) {
        Exit(nullptr);
        break;
      }
      if (IsEnded()) break;
      // A command that moved the frame (a jump, a return, a skip, a menu) already chose the row
      // that runs next.
      const ExecutionFrame* after = CurrentFrame();
      // Example: a command on row 12 that jumps leaves the frame elsewhere, so the jump's target
      // row runs next without an Advance.
      if (after->file.Get() == file && after->row == row && Advance() == 2) break;
      continue;
    }
    if (!RunTextRow()) break;
    if (Advance() == 2) break;
  }
  if (outermost) ClearRunStates(GetSystemCDB());
  return S_OK;
}

bool KivoScenario::RunTextRow() {
  const bool read = IsLabelRead();
  {
    const ExecutionFrame* frame = CurrentFrame();
    // Only a page's first row takes a snapshot, and it does so before BuildPage writes that row.
    if (!IsContinuationRow(*frame, frame->row)) TakeSaveSnapshot();
  }
  BuildPage();
  if (read && GetPageNode()) GetPageNode()->GetOrCreateLong("page_setting/page_skip/readflag")->Set(1);
  if (ShowPageInView() == 2) {
    IKCDBNode* local = GetLocalCDB();
    const bool digest = local && local->GetOrCreateLong(kQuitToDigest)->Get() == 1;
    if (!digest) {
      Exit(nullptr);
      return false;
    }
    // With the digest flag the row carries on: the music fades over three seconds and the page's
    // effects are still aged.
    if (IKMusicMng* music = GetMusicMng()) music->Stop(kDigestMusicFadeMs);
  }
  // The view may have replaced the page node meanwhile: fetched again.
  if (IKCDBNode* continual = GetPageNode() ? GetPageNode()->GetNode("effect/continual") : nullptr) {
    KivoCDBCursor* cursor = continual->BeginChildren();
    while (IKCDBNode* effect = continual->NextChild(cursor)) {
      IKCDBDataLong* lifetime = effect->GetOrCreateLong("sys/lifetime");
      // Each continual effect ages by one for each text row shown. The addition is done unsigned,
      // so the top value wraps rather than overflowing a signed int.
      lifetime->Set(static_cast<std::int32_t>(static_cast<std::uint32_t>(lifetime->Get()) + 1u));
    }
    continual->EndChildren(cursor);
  }
  return !IsEnded();
}

// Shows the current page once with its text, effect and page_setting branches removed, then puts
// the full page back.
void KivoScenario::RedrawRestoredPage() {
  ref_ptr<IKCDBNode> copy = CreateCDBNode();
  if (IKCDBNode* page = GetPageNode()) copy->CopyFrom(page);
  for (const char* path : {"text", "effect", "page_setting"}) copy->DeleteNode(path);
  // The page goes back however the view's wait ends.
  struct PageBack {
    PageState& state;
    // Members initialise in order, so page holds what SwapPage handed back: the page that was
    // current before the copy went in.
    ref_ptr<IKCDBNode> page;
    ~PageBack() { state.SwapPage(std::move(page)); }
  } back{page_, page_.SwapPage(copy)};
  ShowPageInView();
}

HRESULT KivoScenario::BuildPage() {
  ExecutionFrame* frame = CurrentFrame();
  IKCDBNode* page = GetPageNode();
  if (!frame || !page) {
    SystemError("%s", "KivoScenario::BuildPage: 実行フレームまたはページがありません");
    return E_FAIL;
  }
  ResetPage();
  const ExecutionFrame& f = *frame;
  const std::int32_t row = f.row;
  // A column counts as present when the file maps it to an index of 0 or more. Cells come back
  // with defines replaced.
  auto has = [&](std::int32_t column) { return f.file.Get() && f.file->columns[column] >= 0; };
  auto cell = [&](std::int32_t column) {
    return ReplaceDefines(FrameCell(f, static_cast<ScenarioColumn>(column), row).c_str());
  };

  IKCDBNode* plane = page->GetOrCreateNode("plane");
  if (has(kColBg))
    if (const std::string bg = cell(kColBg); !bg.empty())
      plane->GetOrCreateLong("bg/no")->Set(scenario_text::LeadingInt(bg.c_str()));
  if (has(kColCg))
    if (const std::string cg = cell(kColCg); !cg.empty())
      plane->GetOrCreateLong("cg/no")->Set(scenario_text::LeadingInt(cg.c_str()));

  for (std::int32_t i = 0; i < 10; ++i) {
    if (!has(kColStandName0 + i)) continue;
    IKCDBNode* stand = plane->GetOrCreateNode(("stand/" + std::to_string(i)).c_str());
    const std::string name = cell(kColStandName0 + i);
    std::string id;
    if (!name.empty()) {
      // Example: a cell "a,b c" gives id "a" and records cloth "b" under cloth_info/a. A cell with
      // no comma is all id and records no cloth.
      const std::size_t comma = name.find(',');
      id = name.substr(0, comma);
      stand->GetOrCreateString("name")->Set(id.c_str());
      if (has(kColStandFace0 + i))
        if (const std::string face = cell(kColStandFace0 + i); !face.empty())
          stand->GetOrCreateLong("face")->Set(scenario_text::LeadingInt(face.c_str()));
      if (comma != std::string::npos && !id.empty()) {
        const std::string rest = name.substr(comma + 1);
        const std::string cloth = rest.substr(0, rest.find_first_of(" \t"));
        if (!cloth.empty()) page->GetOrCreateString(("cloth_info/" + id).c_str())->Set(cloth.c_str());
      }
    }
    std::string cloth;
    // Cloth is read back from cloth_info/<id>, so a row without a cloth part reuses any string
    // stored for that id; otherwise, or for an empty name, it is "default".
    if (!id.empty())
      if (IKCDBData* d = page->GetData(("cloth_info/" + id).c_str()); d && d->GetType() == KIVO_CDB_STRING)
        cloth = static_cast<IKCDBDataString*>(d)->Get();
    stand->GetOrCreateString("cloth")->Set(cloth.empty() ? "default" : cloth.c_str());
  }

  if (has(kColOv))
    if (const std::string ov = cell(kColOv); !ov.empty()) plane->GetOrCreateString("overlap/name")->Set(ov.c_str());

  if (has(kColEffect)) BuildEffectLines(cell(kColEffect));

  if (has(kColMusic)) {
    // Example: "12,80,3" sets no to 12, volume to 80 and from to 3. Pieces past the third are
    // ignored, and an empty piece leaves its key unset.
    const std::vector<std::string> music = SplitComma(cell(kColMusic));
    const char* keys[] = {"music/no", "music/volume", "music/from"};
    for (std::size_t n = 0; n < music.size() && n < 3; ++n)
      if (!music[n].empty()) page->GetOrCreateLong(keys[n])->Set(scenario_text::LeadingInt(music[n].c_str()));
  }

  const std::pair<ScenarioColumn, const char*> texts[] = {
      {kColPageFlag, "page_setting/page_skip/pageflag"},
      {kColText, "text/text"},
      {kColName, "text/name"},
      {kColTrueName, "text/true_name"},
      {kColVoice, "text/voice"},
      {kColComment, "text/comment"},
  };
  for (const auto& [column, path] : texts)
    if (has(column)) page->GetOrCreateString(path)->Set(cell(column).c_str());

  page->GetOrCreateString("exec_ptr/label")->Set(f.label.full.c_str());
  page->GetOrCreateLong("exec_ptr/lineno")->Set(f.line);
  return S_OK;
}

// Example: a counter of 5 and three tags give uids 5, 6 and 7 and leave the counter at 8. A parse
// failure or no tags leaves the page untouched.
void KivoScenario::BuildEffectLines(const std::string& text) {
  std::vector<ParsedTag> tags;
  if (FAILED(ParseEffectTags(text.c_str(), &tags)) || tags.empty()) return;
  IKCDBNode* page = GetPageNode();
  const ExecutionFrame* frame = CurrentFrame();
  IKCDBDataLong* counter = page->GetOrCreateLong("effect/setting/uid_count");
  std::uint32_t uid = static_cast<std::uint32_t>(counter->Get());
  for (std::size_t n = 0; n < tags.size(); ++n) {
    IKCDBNode* line = page->GetOrCreateNode(("effect/line/" + std::to_string(n)).c_str());
    line->GetOrCreateLong("uid")->Set(static_cast<std::int32_t>(uid++));
    line->GetOrCreateString("command")->Set(tags[n].name.c_str());
    IKCDBNode* param = line->GetOrCreateNode("param");
    for (const auto& [key, value] : tags[n].attributes) param->GetOrCreateString(key.c_str())->Set(value.c_str());
    line->GetOrCreateString("sys/label")->Set(frame->label.top.c_str());
    line->GetOrCreateLong("sys/lifetime")->Set(0);
    line->GetOrCreateLong("sys/stack_level")->Set(static_cast<std::int32_t>(stack_.size()));
  }
  page->GetOrCreateLong("effect/setting/uid_count")->Set(static_cast<std::int32_t>(uid));
}
