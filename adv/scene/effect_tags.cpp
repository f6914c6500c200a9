// The effect-tag table and the presenter's effect operations: the tag check and its actions,
// the run of a page's effect lines with the continual effects' jobs, and the two small parsers.
#include "adv/scene/effect_tags.h"

#include <algorithm>
#include <cstring>

#include "adv/scenario/number_text.h"
#include "adv/scene/adv_scene.h"
#include "adv/scene/se_effect_job.h"
#include "adv/scene/shake_effect_job.h"
#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"
#include "engine/runtime/app/app_manager.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/services/counter.h"
#include "platform/sjis.h"

namespace {

using Kind = EffectParamKind;

// A comma list holds at most this many values.
constexpr std::size_t kMaxListValues = 3;
// A macro takes nine values of at most this many bytes each.
constexpr int kMacroValues = 9;
// A value stops at this many bytes; the split then finds no comma after it and ends, so later
// values are dropped.
constexpr std::size_t kMacroValueBytes = 1023;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

IKScenario* ScenarioOf(const EffectTagCall& call) { return call.scene.Scenario(); }

// The "id" value, empty when absent.
std::string IdOf(const EffectTagCall& call) { return call.values.Text("id"); }

// Writes into the page node; a null page is skipped.
void SetLong(IKCDBNode* page, const char* path, std::int32_t value) {
  if (page) page->GetOrCreateLong(path)->Set(value);
}

void SetString(IKCDBNode* page, const char* path, const std::string& value) {
  if (page) page->GetOrCreateString(path)->Set(value.c_str());
}

HRESULT Stop(const EffectTagCall& call) {
  if (IKScenario* s = ScenarioOf(call)) s->RemoveContinualEffect(IdOf(call).c_str());
  return S_OK;
}

HRESULT Continue(const EffectTagCall& call) {
  if (IKScenario* s = ScenarioOf(call)) s->MarkContinualEffect(IdOf(call).c_str());
  return S_OK;
}

// Sets the fade-out only on an se or se_loop job found under the id, then removes the continual
// entry in any case; an empty id does nothing.
HRESULT SeStop(const EffectTagCall& call) {
  const std::string id = IdOf(call);
  if (id.empty()) return S_OK;
  if (AdvEffectJob* job = call.scene.FindEffectJob(id.c_str()))
    if (job->Command() == "se" || job->Command() == "se_loop")
      if (auto* se = dynamic_cast<SeEffectJob*>(job)) se->SetFadeOut(call.values.Number("fadeout"));
  // The job fades out when the entry is gone from the page.
  if (IKScenario* s = ScenarioOf(call)) s->RemoveContinualEffect(id.c_str());
  return S_OK;
}

HRESULT AddContinual(const EffectTagCall& call) {
  if (IKScenario* s = ScenarioOf(call)) s->AddContinualEffect(IdOf(call).c_str(), call.line);
  return S_OK;
}

// With an id the sound becomes a continual effect. Without one it plays once, and its volume is
// set only when Play succeeds with a handle.
HRESULT Se(const EffectTagCall& call) {
  if (!IdOf(call).empty()) return AddContinual(call);
  // Fast skipping plays no one-shot sounds.
  if (call.scene.EffectiveSkipLevel() >= 3) return S_OK;
  IKSeMng* se = GetSeMng();
  if (!se) return S_OK;
  const std::string path = "se/" + call.values.Text("file");
  std::int32_t handle = -1;
  if (se->Play(path.c_str(), 0, &handle) >= 0 && handle != -1) se->SetSoundLevel(handle, call.values.Number("vol"));
  return S_OK;
}

// Without an id, the job is attached under the scene's root sprite and frames are stepped until it
// detaches itself; if a frame throws, the job is detached before the exception goes on.
HRESULT Shake(const EffectTagCall& call) {
  if (!IdOf(call).empty()) return AddContinual(call);
  // Without an id the shake runs to its end before the page goes on.
  const ref_ptr<ShakeEffectJob> job(new ShakeEffectJob());
  job->Bind("shake", &call.scene);
  job->Setup(call.line, call.page);
  IKSprite* root = call.scene.GetRootSprite();
  // A line that asks for no end (only a restored one can) is not awaited.
  if (!root || !root->GetRoot() || job->Duration() == 0) return S_OK;
  root->AddChild(job.Get(), 0);
  try {
    while (job->HasParent()) StepFrame();
  } catch (...) {
    job->Detach();
    throw;
  }
  return S_OK;
}

// Writes the scene fade into the page's "page_setting/scene_fade" node. A parse error is reported,
// but the settings are still written along with the pairs parsed before the error. "nw" must be
// exactly "true", while Wait's skip ignores case.
HRESULT SceneFade(const EffectTagCall& call) {
  const EffectTagValues& v = call.values;
  std::map<std::string, std::string> pairs;
  const std::string& param = v.Text("param");
  if (FAILED(call.scene.ParseParamQuery(param.c_str(), &pairs)))
    ReportError("パラメータ解析エラー(%s :%s)", v.Text("name").c_str(), param.c_str());
  IKCDBNode* page = call.page;
  SetString(page, "page_setting/scene_fade/type", v.Text("type"));
  SetLong(page, "page_setting/scene_fade/time", v.Number("time"));
  SetLong(page, "page_setting/scene_fade/reload", 1);
  SetLong(page, "page_setting/scene_fade/nonwait", v.Text("nw") == "true" ? 1 : 0);
  for (const auto& [key, value] : pairs) SetString(page, ("page_setting/scene_fade/param/" + key).c_str(), value);
  return S_OK;
}

HRESULT TextEffect(const EffectTagCall& call) {
  SetString(call.page, "page_setting/text_effect/name", call.values.Text("type"));
  SetLong(call.page, "page_setting/text_effect/time", call.values.Number("time"));
  return S_OK;
}

HRESULT TextSpeed(const EffectTagCall& call) {
  SetLong(call.page, "page_setting/text_speed/time", call.values.Number("time"));
  return S_OK;
}

// Steps one frame, then keeps stepping until time milliseconds pass; when skip is "true" in any
// case, an interrupt skip level of 2 or more ends the wait early. A time of 0 or less waits only
// that first frame.
HRESULT Wait(const EffectTagCall& call) {
  const bool skippable = sjis::EqualsNoCase(call.values.Text("skip"), "true");
  const std::int32_t time = call.values.Number("time");
  StepFrame();
  KivoTimeCounter clock;
  clock.Set(0, 0);
  while (clock.Get() < time) {
    if (skippable && call.scene.InterruptSkipLevel() >= 2) break;
    StepFrame();
  }
  return S_OK;
}

HRESULT MusicFade(const EffectTagCall& call) {
  SetLong(call.page, "page_setting/music_fade/fadein_time", call.values.Number("fadein"));
  SetLong(call.page, "page_setting/music_fade/fadeout_time", call.values.Number("fadeout"));
  return S_OK;
}

HRESULT VoiceVolume(const EffectTagCall& call) {
  SetLong(call.page, "page_setting/voice_setting/volume", call.values.Number("vol"));
  return S_OK;
}

HRESULT Hide(const EffectTagCall& call) {
  SetLong(call.page, "page_setting/window/hide", 1);
  return S_OK;
}

// While the macro runs, the page holds the previous page's content; afterwards the previous page
// takes what the macro left, and this page is restored from the backup.
HRESULT Macro(const EffectTagCall& call) {
  IKScenario* s = ScenarioOf(call);
  if (!s) return S_OK;
  // The macro's pages show over the previous page; this page comes back afterwards.
  const ref_ptr<IKCDBNode> backup = CreateCDBNode();
  if (IKCDBNode* page = s->GetPageNode()) {
    backup->CopyFrom(page);
    if (IKCDBNode* previous = s->GetPrevPageNode()) page->CopyFrom(previous);
  }
  const std::vector<std::string> values = SplitMacroParams(call.values.Text("param").c_str());
  const char* args[kMacroValues];
  // Nine argument pointers into values, which outlives CallMacro; missing ones point to empty
  // strings.
  for (int i = 0; i < kMacroValues; ++i) args[i] = i < static_cast<int>(values.size()) ? values[i].c_str() : "";
  s->CallMacro(nullptr, call.values.Text("label").c_str(), args);
  // Nodes are fetched again: a run may replace them.
  IKCDBNode* page = s->GetPageNode();
  if (!page) return S_OK;
  if (IKCDBNode* previous = s->GetPrevPageNode()) previous->CopyFrom(page);
  page->CopyFrom(backup.Get());
  return S_OK;
}

// A required parameter has no fallback, and an optional one is filled with its fallback when
// absent; both default to text.
constexpr EffectTagParam Req(const char* key, Kind kind = Kind::kText) { return {key, true, kind, ""}; }
constexpr EffectTagParam Opt(const char* key, const char* fallback, Kind kind = Kind::kText) {
  return {key, false, kind, fallback};
}

// Tags are found by exact name, first match. Parameters are checked in the order listed; se_loop's
// id falls back to "env_se", so it always goes continual, and shake's lists may be empty.
const EffectTag kTags[] = {
    {"stop", {Req("id")}, &Stop},
    {"continue", {Req("id")}, &Continue},
    {"se_stop", {Req("id"), Opt("fadeout", "1000", Kind::kNumber)}, &SeStop},
    {"se",
     {Req("file"), Opt("vol", "0", Kind::kNumber), Opt("id", ""), Opt("fadein", "0", Kind::kNumber),
      Opt("fadeout", "700", Kind::kNumber)},
     &Se},
    {"se_loop",
     {Req("file"), Opt("vol", "0", Kind::kNumber), Opt("fadein", "0", Kind::kNumber),
      Opt("fadeout", "700", Kind::kNumber), Opt("id", "env_se")},
     &AddContinual},
    {"shake",
     {Opt("id", ""), Opt("target", "sc"), Opt("time", "", Kind::kList), Opt("x", "", Kind::kList),
      Opt("y", "", Kind::kList), Opt("edge", "0", Kind::kNumber)},
     &Shake},
    {"s_fade",
     {Opt("time", "700", Kind::kNumber), Opt("type", "cross"), Opt("param", ""), Opt("nw", "false")},
     &SceneFade},
    {"text_effect", {Opt("type", "fade"), Opt("time", "150", Kind::kNumber)}, &TextEffect},
    {"text_speed", {Req("time", Kind::kNumber)}, &TextSpeed},
    {"wait", {Req("time", Kind::kNumber), Opt("skip", "true")}, &Wait},
    {"m_fade", {Opt("fadein", "0", Kind::kNumber), Opt("fadeout", "700", Kind::kNumber)}, &MusicFade},
    {"voice_volume", {Opt("vol", "0", Kind::kNumber)}, &VoiceVolume},
    {"hide", {}, &Hide},
    {"macro", {Req("label"), Opt("param", "")}, &Macro},
};

// Looks only at the first character: "12abc" and "-" pass, while " 5" and "" fail.
bool StartsAsNumber(const std::string& value) {
  if (value.empty()) return false;
  const char c = value[0];
  return c == '-' || c == '+' || (c >= '0' && c <= '9');
}

}  // namespace

// Answers a reference into the map, or to a shared empty string for a missing key; it stays valid
// while the values live.
const std::string& EffectTagValues::Text(const char* key) const {
  static const std::string kEmpty;
  const auto it = text.find(key);
  return it == text.end() ? kEmpty : it->second;
}

std::int32_t EffectTagValues::Number(const char* key) const { return scenario_text::LeadingInt(Text(key).c_str()); }

std::span<const EffectTag> EffectTags() { return kTags; }

const EffectTag* FindEffectTag(const char* name) {
  if (!name) return nullptr;
  for (const EffectTag& tag : kTags)
    if (std::strcmp(tag.name, name) == 0) return &tag;
  return nullptr;
}

// values->text starts as every given pair, unknown keys included, and gains the fallback of each
// absent parameter; the walk stops at the first parameter with a null key. Only a missing required
// parameter fails. A bad number or list is reported and the check still succeeds, and a faulty
// fallback list goes to ReportError instead of being reported as a script error.
HRESULT CheckEffectTag(AdvScene& scene, const EffectTag& tag, const std::map<std::string, std::string>& given,
                       EffectTagValues* values) {
  values->text = given;
  for (const EffectTagParam& p : tag.params) {
    if (!p.key) break;
    const auto it = given.find(p.key);
    const bool present = it != given.end();
    if (!present && p.required) {
      scene.ReportScriptError("パラメータ%sが指定されていません", p.key);
      return E_FAIL;
    }
    const std::string value = present ? it->second : std::string(p.fallback ? p.fallback : "");
    if (!present) values->text[p.key] = value;
    if (p.kind == Kind::kNumber && !StartsAsNumber(value)) {
      scene.ReportScriptError("パラメータは、数値である必要があります(%s=%s)", p.key, value.c_str());
    } else if (p.kind == Kind::kList) {
      std::vector<std::string> list;
      const bool parsed = SUCCEEDED(scene.ParseValueList(value.c_str(), &list));
      if (!present && (!parsed || list.size() > kMaxListValues))
        ReportError("デフォルト引数のの書式が異常です(%s=%s)", p.key, value.c_str());
      else if (!parsed)
        scene.ReportScriptError("パラメータの書式が異常です(%s=%s)", p.key, value.c_str());
      else if (list.size() > kMaxListValues)
        scene.ReportScriptError("パラメータの書式が異常です。要素が多すぎます(%s=%s)", p.key, value.c_str());
    }
  }
  return S_OK;
}

// Splits up to nine comma-separated values, and an empty value ends the split: "a,b,,c" gives "a"
// and "b". The ninth value skips leading blanks, ends at the first blank and may hold commas;
// earlier values keep their blanks.
std::vector<std::string> SplitMacroParams(const char* text) {
  std::vector<std::string> out;
  const char* p = text ? text : "";
  for (int i = 0; i < kMacroValues; ++i) {
    if (i > 0) {
      if (*p != ',') break;
      ++p;
    }
    const bool last = i == kMacroValues - 1;
    if (last)
      while (IsBlank(*p)) ++p;
    std::size_t n = 0;
    while (p[n] && n < kMacroValueBytes && (last ? !IsBlank(p[n]) : p[n] != ',')) ++n;
    if (n == 0) break;
    out.emplace_back(p, n);
    p += n;
  }
  return out;
}

// A line with no command or an unknown one is ignored with S_OK, and only string data under
// "param" is collected. With checkOnly the values are checked but no action runs; otherwise the
// action's answer is returned.
HRESULT AdvScene::ExecPageSetting(IKCDBNode* line, IKCDBNode* page, bool checkOnly) {
  const std::string command = AdvEffectJob::LineCommand(line);
  if (command.empty()) return S_OK;
  const EffectTag* tag = FindEffectTag(command.c_str());
  if (!tag) return S_OK;
  std::map<std::string, std::string> given;
  if (IKCDBNode* param = line->GetNode("param")) {
    KivoCDBCursor* cursor = param->BeginData();
    while (IKCDBData* data = param->NextData(cursor))
      if (data->GetType() == KIVO_CDB_STRING && data->GetName()) {
        const char* value = static_cast<IKCDBDataString*>(data)->Get();
        given[data->GetName()] = value ? value : "";
      }
    param->EndData(cursor);
  }
  EffectTagValues values;
  if (FAILED(CheckEffectTag(*this, *tag, given, &values))) return E_FAIL;
  if (checkOnly) return S_OK;
  return tag->action(EffectTagCall{*this, line, page, values});
}

namespace {

// The children of a node, each held: the walk must not keep a cursor over tags that step frames.
std::vector<ref_ptr<IKCDBNode>> Children(IKCDBNode* node) {
  std::vector<ref_ptr<IKCDBNode>> out;
  if (!node) return out;
  KivoCDBCursor* cursor = node->BeginChildren();
  while (IKCDBNode* child = node->NextChild(cursor)) out.emplace_back(child);
  node->EndChildren(cursor);
  return out;
}

}  // namespace

// Works in three passes: the page's effect lines run; each continual entry keeps, restarts or
// creates its job in effectJobs_ and marks it seen; then every job not seen on this page is
// stopped and dropped, and the seen flags are cleared for the next page.
HRESULT AdvScene::RunEffectLines(IKCDBNode* pageIn) {
  if (!pageIn) return S_OK;
  const ref_ptr<IKCDBNode> page(pageIn);
  // A macro tag copies other pages over this one: the lines run from a copy of their own.
  if (IKCDBNode* lines = page->GetNode("effect/line")) {
    const ref_ptr<IKCDBNode> copy = CreateCDBNode();
    copy->CopyFrom(lines);
    for (const ref_ptr<IKCDBNode>& line : Children(copy.Get())) ExecPageSetting(line.Get(), page.Get(), false);
  }

  for (const ref_ptr<IKCDBNode>& entry : Children(page->GetNode("effect/continual"))) {
    const std::string id = entry->GetName() ? entry->GetName() : "";
    const auto it = effectJobs_.find(id);
    if (it != effectJobs_.end() && it->second.job) {
      // A nonzero "sys/lifetime" keeps the running job and gives it the new entry.
      if (AdvEffectJob::LineLong(entry.Get(), "sys/lifetime") != 0) {
        it->second.job->Setup(entry.Get(), page.Get());
        it->second.seen = 1;
        continue;
      }
      // Started again on this page: the old one stops and a new one takes its place.
      const ref_ptr<AdvEffectJob> old = it->second.job;
      effectJobs_.erase(it);
      // The job is held in old so that erasing its entry does not drop it before Setup; a null
      // line is the stop call used throughout this function.
      old->Setup(nullptr, page.Get());
    }
    const ref_ptr<AdvEffectJob> job = CreateEffectJob(entry.Get());
    // An unknown command gets no job, and any job it replaced has already been stopped.
    if (!job) continue;
    job->Bind(AdvEffectJob::LineCommand(entry.Get()).c_str(), this);
    job->Setup(entry.Get(), page.Get());
    // The job is attached under the scene root when there is one; the map keeps its own reference
    // either way.
    if (sceneRoot_) sceneRoot_->AddChild(job.Get(), 0);
    effectJobs_[id] = EffectJobEntry{1, job};
  }

  for (auto it = effectJobs_.begin(); it != effectJobs_.end();) {
    if (it->second.seen) {
      it->second.seen = 0;
      ++it;
      continue;
    }
    const ref_ptr<AdvEffectJob> job = it->second.job;
    it = effectJobs_.erase(it);
    if (job) job->Setup(nullptr, page.Get());
  }
  return S_OK;
}

ref_ptr<AdvEffectJob> AdvScene::CreateEffectJob(IKCDBNode* line) {
  const std::string command = AdvEffectJob::LineCommand(line);
  if (command == "se" || command == "se_loop") return ref_ptr<AdvEffectJob>(new SeEffectJob());
  if (command == "shake") return ref_ptr<AdvEffectJob>(new ShakeEffectJob());
  return ref_ptr<AdvEffectJob>();
}

// A null id looks up the empty name.
AdvEffectJob* AdvScene::FindEffectJob(const char* id) {
  const auto it = effectJobs_.find(id ? id : "");
  return it == effectJobs_.end() ? nullptr : it->second.job.Get();
}

// Parses "a=1&b=2" into a=1 and b=2; a value may hold '=', and a later key replaces an earlier
// one. A segment without '=' is reported and answers E_FAIL, keeping the pairs already written,
// and empty text gives no pairs.
HRESULT AdvScene::ParseParamQuery(const char* text, std::map<std::string, std::string>* pairs) {
  const std::string s = text ? text : "";
  std::size_t at = 0;
  while (at < s.size()) {
    const std::size_t eq = s.find('=', at);
    if (eq == std::string::npos) {
      ReportScriptError("%s", "パラメータ解析エラー");
      return E_FAIL;
    }
    std::size_t end = s.find('&', eq + 1);
    if (end == std::string::npos) end = s.size();
    (*pairs)[s.substr(at, eq - at)] = s.substr(eq + 1, end - eq - 1);
    at = end < s.size() ? end + 1 : end;
  }
  return S_OK;
}

// Leading blanks are skipped and unquoted values keep trailing blanks. A quoted value is taken
// from between its quotes, and any text after it up to the next comma is ignored. `1, "a b" ,3`
// gives "1", "a b", "3"; "1," gives "1" and an empty value; blank text gives none; an unclosed
// quote answers E_FAIL.
HRESULT AdvScene::ParseValueList(const char* text, std::vector<std::string>* values) {
  const std::string s = text ? text : "";
  std::size_t at = 0;
  while (at < s.size() && IsBlank(s[at])) ++at;
  if (at == s.size()) return S_OK;
  for (;;) {
    while (at < s.size() && IsBlank(s[at])) ++at;
    if (at < s.size() && s[at] == '"') {
      const std::size_t close = s.find('"', at + 1);
      if (close == std::string::npos) {
        ReportScriptError("%s", "書式エラー");
        return E_FAIL;
      }
      values->push_back(s.substr(at + 1, close - at - 1));
      at = s.find(',', close + 1);
      if (at == std::string::npos) return S_OK;
    } else {
      const std::size_t comma = s.find(',', at);
      values->push_back(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) return S_OK;
      at = comma;
    }
    ++at;  // past the comma
  }
}
