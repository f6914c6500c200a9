// Effect tags: every tag's checks with their exact messages and the page settings it writes, the
// two small parsers, the macro split, and check-only mode changing nothing.
#include <gtest/gtest.h>

#include <climits>

#include "adv/scene/effect_tags.h"
#include "engine/data/cdb_node.h"
#include "engine/data/cdb_values.h"
#include "engine/interfaces/buffer.h"
#include "tests/scene/effects_fixture.h"
#include "tests/support/recording_sound.h"

namespace {

using Values = std::vector<std::string>;

// The page's bytes in the database's own form.
std::string Bytes(IKCDBNode* node) {
  // SaveToBuffer hands over a reference that Adopt takes over without adding another. A null
  // buffer gives an empty string.
  IKBuffer* raw = nullptr;
  node->SaveToBuffer(&raw);
  const ref_ptr<IKBuffer> buffer = ref_ptr<IKBuffer>::Adopt(raw);
  if (!buffer) return {};
  return std::string(static_cast<const char*>(buffer->GetData()), buffer->GetSize());
}

}  // namespace

using AdvEffectTags = EffectsTest;

// Each row runs a single tag, then takes the log. A missing required parameter makes the result
// E_FAIL; in these rows its message is the only one, even beside a bad fadeout. A bad number only
// logs a message and keeps S_OK.
TEST_F(AdvEffectTags, ChecksReportWithTheExactMessagesAndMissingRequiredStopsTheTag) {
  struct Row {
    const char* what;
    const char* command;
    Params params;
    HRESULT result;
    Values messages;
  };
  // Shakes run in check-only mode here: without an id they would block the test's frames.
  const Row rows[] = {
      {"se without file", "se", {{"vol", "1"}}, E_FAIL, {"パラメータfileが指定されていません"}},
      {"se_loop without file", "se_loop", {}, E_FAIL, {"パラメータfileが指定されていません"}},
      {"stop without id", "stop", {}, E_FAIL, {"パラメータidが指定されていません"}},
      {"continue without id", "continue", {}, E_FAIL, {"パラメータidが指定されていません"}},
      {"se_stop without id", "se_stop", {{"fadeout", "x"}}, E_FAIL, {"パラメータidが指定されていません"}},
      {"text_speed without time", "text_speed", {}, E_FAIL, {"パラメータtimeが指定されていません"}},
      {"wait without time", "wait", {{"skip", "false"}}, E_FAIL, {"パラメータtimeが指定されていません"}},
      {"macro without label", "macro", {{"param", "a"}}, E_FAIL, {"パラメータlabelが指定されていません"}},
      {"a number checked by its first character", "se", {{"file", "a.wav"}, {"vol", "abc"}}, S_OK,
       {"パラメータは、数値である必要があります(vol=abc)"}},
      {"an empty number", "s_fade", {{"time", ""}}, S_OK, {"パラメータは、数値である必要があります(time=)"}},
      {"signs and digits pass", "se_loop", {{"file", "a"}, {"vol", "-5"}, {"fadein", "+3"}, {"fadeout", "7x"}}, S_OK,
       {}},
      {"checks before a missing required one still report", "se_stop", {{"fadeout", "q"}}, E_FAIL,
       {"パラメータidが指定されていません"}},
      {"every bad number of a tag", "m_fade", {{"fadein", "a"}, {"fadeout", " 1"}}, S_OK,
       {"パラメータは、数値である必要があります(fadein=a)", "パラメータは、数値である必要があります(fadeout= 1)"}},
      {"four values", "shake", {{"x", "1,2,3,4"}}, S_OK, {"パラメータの書式が異常です。要素が多すぎます(x=1,2,3,4)"}},
      {"an open quote", "shake", {{"x", "\"1"}}, S_OK, {"書式エラー", "パラメータの書式が異常です(x=\"1)"}},
      {"lists and edge in order", "shake", {{"time", "1,2,3,4"}, {"y", "\"a"}, {"edge", "e"}}, S_OK,
       {"パラメータの書式が異常です。要素が多すぎます(time=1,2,3,4)", "書式エラー",
        "パラメータの書式が異常です(y=\"a)", "パラメータは、数値である必要があります(edge=e)"}},
      {"quoted values count as one", "shake", {{"x", "\"1,2\",3,4"}}, S_OK, {}},
      {"an unknown tag", "flash", {{"x", "1,2,3,4"}}, S_OK, {}},
      {"no command", "", {{"file", ""}}, S_OK, {}},
  };
  // One page node is shared by all rows; only the result and the messages are checked here, not
  // what the tags write.
  const ref_ptr<IKCDBNode> page = CreateCDBNode();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Shake and wait run check-only so that a blocking shake or a long wait cannot hold the test.
    const bool checkOnly = std::string(r.command) == "shake" || std::string(r.command) == "wait";
    EXPECT_EQ(scene_->ExecPageSetting(Line(r.command, r.params).Get(), page.Get(), checkOnly), r.result);
    EXPECT_EQ(TakeMessages(), r.messages);
  }
}

// Each row gets a fresh page and checks only the listed keys. Unknown values fall back to the
// defaults, e.g. s_fade time 700 and type "cross".
TEST_F(AdvEffectTags, EachTagWritesItsPageSettings) {
  struct Row {
    const char* what;
    const char* command;
    Params params;
    std::vector<std::pair<const char*, std::int32_t>> longs;
    std::vector<std::pair<const char*, const char*>> strings;
  };
  const Row rows[] = {
      {"s_fade defaults", "s_fade", {},
       {{"page_setting/scene_fade/time", 700}, {"page_setting/scene_fade/nonwait", 0}, {"page_setting/scene_fade/reload", 1}},
       {{"page_setting/scene_fade/type", "cross"}}},
      {"s_fade with its parameters", "s_fade", {{"type", "panel"}, {"time", "900"}, {"nw", "true"}, {"param", "file=a&range=-3"}},
       {{"page_setting/scene_fade/time", 900}, {"page_setting/scene_fade/nonwait", 1}},
       {{"page_setting/scene_fade/type", "panel"}, {"page_setting/scene_fade/param/file", "a"},
        {"page_setting/scene_fade/param/range", "-3"}}},
      {"nw is compared exactly", "s_fade", {{"nw", "TRUE"}}, {{"page_setting/scene_fade/nonwait", 0}}, {}},
      {"a bad number reads 0", "s_fade", {{"time", "abc"}}, {{"page_setting/scene_fade/time", 0}}, {}},
      {"forty digits saturate", "voice_volume", {{"vol", "1234567890123456789012345678901234567890"}},
       {{"page_setting/voice_setting/volume", INT32_MAX}}, {}},
      {"voice_volume", "voice_volume", {{"vol", "-1000"}}, {{"page_setting/voice_setting/volume", -1000}}, {}},
      {"voice_volume default", "voice_volume", {}, {{"page_setting/voice_setting/volume", 0}}, {}},
      {"text_effect defaults", "text_effect", {}, {{"page_setting/text_effect/time", 150}},
       {{"page_setting/text_effect/name", "fade"}}},
      {"text_effect", "text_effect", {{"type", "slide"}, {"time", "40"}}, {{"page_setting/text_effect/time", 40}},
       {{"page_setting/text_effect/name", "slide"}}},
      {"text_speed", "text_speed", {{"time", "30"}}, {{"page_setting/text_speed/time", 30}}, {}},
      {"m_fade defaults", "m_fade", {},
       {{"page_setting/music_fade/fadein_time", 0}, {"page_setting/music_fade/fadeout_time", 700}}, {}},
      {"m_fade", "m_fade", {{"fadein", "500"}, {"fadeout", "1500"}},
       {{"page_setting/music_fade/fadein_time", 500}, {"page_setting/music_fade/fadeout_time", 1500}}, {}},
      {"hide", "hide", {}, {{"page_setting/window/hide", 1}}, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const ref_ptr<IKCDBNode> page = CreateCDBNode();
    EXPECT_EQ(scene_->ExecPageSetting(Line(r.command, r.params).Get(), page.Get(), false), S_OK);
    for (const auto& [path, value] : r.longs) {
      IKCDBDataLong* d = GetLongData(page.Get(), path);
      ASSERT_TRUE(d) << path;
      EXPECT_EQ(d->Get(), value) << path;
    }
    for (const auto& [path, value] : r.strings) EXPECT_STREQ(CdbString(page.Get(), path, "(none)"), value) << path;
  }
  // Discards the messages that some rows log, so that nothing is left for later checks.
  TakeMessages();
}

// An unparsable s_fade param logs a parse error and shows a box naming the tag's "name". The type
// and the default time are still written. The pairs read before the fault, such as file=r, are
// kept.
TEST_F(AdvEffectTags, SceneFadeParamThatDoesNotParseShowsTheBoxAndStillWritesTheSettings) {
  const ref_ptr<IKCDBNode> page = CreateCDBNode();
  EXPECT_EQ(scene_->ExecPageSetting(Line("s_fade", {{"param", "abc"}, {"type", "rotate"}}).Get(), page.Get(), false), S_OK);
  EXPECT_EQ(TakeMessages(), Values{"パラメータ解析エラー"});
  EXPECT_TRUE(HasBox("パラメータ解析エラー( :abc)"));
  EXPECT_STREQ(CdbString(page.Get(), "page_setting/scene_fade/type"), "rotate");
  EXPECT_EQ(CdbLong(page.Get(), "page_setting/scene_fade/time", -1), 700);
  // The tag's "name" fills the box's first place; the pairs read before the fault are kept.
  EXPECT_EQ(scene_->ExecPageSetting(Line("s_fade", {{"param", "file=r&oops"}, {"name", "nm"}}).Get(), page.Get(), false),
            S_OK);
  EXPECT_TRUE(HasBox("パラメータ解析エラー(nm :file=r&oops)"));
  EXPECT_STREQ(CdbString(page.Get(), "page_setting/scene_fade/param/file"), "r");
}

// Pairs split on "&" and at the first "="; a later key overwrites an earlier one, and a trailing
// "&" is ignored. A segment with no "=" fails but keeps the pairs before it, and logs a parse
// error.
TEST_F(AdvEffectTags, ParamQueryRows) {
  struct Row {
    const char* text;
    HRESULT result;
    std::map<std::string, std::string> pairs;
  };
  const Row rows[] = {
      {"", S_OK, {}},
      {"file=a", S_OK, {{"file", "a"}}},
      {"file=a&range=-3&trans=4", S_OK, {{"file", "a"}, {"range", "-3"}, {"trans", "4"}}},
      {"a=", S_OK, {{"a", ""}}},
      {"=x", S_OK, {{"", "x"}}},
      {"a=b=c", S_OK, {{"a", "b=c"}}},
      {"a=1&", S_OK, {{"a", "1"}}},
      {"a=1&a=2", S_OK, {{"a", "2"}}},
      {"abc", E_FAIL, {}},
      {"a=1&b", E_FAIL, {{"a", "1"}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    std::map<std::string, std::string> pairs;
    EXPECT_EQ(scene_->ParseParamQuery(r.text, &pairs), r.result);
    EXPECT_EQ(pairs, r.pairs);
    EXPECT_EQ(TakeMessages(), r.result == S_OK ? Values{} : Values{"パラメータ解析エラー"});
  }
}

// Leading blanks are dropped but trailing ones are kept ("8 ,60" gives "8 "). Quotes hold commas
// inside one value. An unclosed quote fails, keeps the values before it and logs a format error.
// The parser itself does not limit the count; "1,2,3,4" gives four.
TEST_F(AdvEffectTags, ValueListRows) {
  struct Row {
    const char* text;
    HRESULT result;
    Values values;
  };
  const Row rows[] = {
      {"", S_OK, {}},
      {"  ", S_OK, {}},
      {"8", S_OK, {"8"}},
      {"500,300,1", S_OK, {"500", "300", "1"}},
      {" 8, 60", S_OK, {"8", "60"}},
      {"8 ,60", S_OK, {"8 ", "60"}},
      {"\"a,b\",c", S_OK, {"a,b", "c"}},
      {" \"q\" ,r", S_OK, {"q", "r"}},
      {"1,", S_OK, {"1", ""}},
      {",", S_OK, {"", ""}},
      {"1,2,3,4", S_OK, {"1", "2", "3", "4"}},
      {"\"1", E_FAIL, {}},
      {"1,\"2", E_FAIL, {"1"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    Values values;
    EXPECT_EQ(scene_->ParseValueList(r.text, &values), r.result);
    EXPECT_EQ(values, r.values);
    EXPECT_EQ(TakeMessages(), r.result == S_OK ? Values{} : Values{"書式エラー"});
  }
}

// At most nine values come back. An empty field ends the split, so "a,,c" gives just "a" and ",a"
// gives none. A single value is cut to 1023 characters.
TEST_F(AdvEffectTags, MacroParametersSplitAsTheScanPatternReadsThem) {
  const std::string long1100(1100, 'x');
  struct Row {
    std::string text;
    Values values;
  };
  const Row rows[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a,,c", {"a"}},
      {"", {}},
      {",a", {}},
      {" a,b", {" a", "b"}},
      {"1,2,3,4,5,6,7,8,  9 tail,10", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"1,2,3,4,5,6,7,8, ", {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {long1100 + ",b", {std::string(1023, 'x')}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.substr(0, 40));
    EXPECT_EQ(SplitMacroParams(r.text.c_str()), r.values);
  }
}

// A tag's default list that fails to parse, or that has too many values, is shown in a box rather
// than logged. The raw default text is still kept as the value.
TEST_F(AdvEffectTags, ADefaultListThatDoesNotParseIsShownInABox) {
  const EffectTag bad{"bad", {{"x", false, EffectParamKind::kList, "\"1"}, {"y", false, EffectParamKind::kList, "1,2,3,4"}},
                      nullptr};
  EffectTagValues values;
  EXPECT_EQ(CheckEffectTag(*scene_, bad, {}, &values), S_OK);
  EXPECT_TRUE(HasBox("デフォルト引数のの書式が異常です(x=\"1)"));
  EXPECT_TRUE(HasBox("デフォルト引数のの書式が異常です(y=1,2,3,4)"));
  EXPECT_EQ(values.Text("y"), "1,2,3,4");
  // The parser's own report still goes to the script log.
  EXPECT_EQ(TakeMessages(), Values{"書式エラー"});
}

// Every kind of tag runs check-only over the page's own lines. The page's bytes, the frame count,
// the sound calls, the jobs and the boxes must all stay unchanged. Only two messages are logged:
// the bad vol and the missing label.
TEST_F(AdvEffectTags, CheckOnlyChangesNoNodeAndCallsNothing) {
  RecordingSound sound;
  sound.Install();
  IKCDBNode* page = s_->GetPageNode();
  AddLine(page, "se", {{"file", "door.wav"}, {"vol", "x"}});
  AddLine(page, "se", {{"file", "door.wav"}, {"id", "d"}});
  AddLine(page, "se_loop", {{"file", "rain.wav"}});
  AddLine(page, "shake", {{"target", "st0"}, {"x", "6,80"}});
  AddLine(page, "shake", {{"id", "q"}, {"target", "st0"}});
  AddLine(page, "s_fade", {{"param", "abc"}});
  AddLine(page, "wait", {{"time", "100000"}});
  AddLine(page, "macro", {});
  AddLine(page, "macro", {{"label", "*nowhere"}});
  for (const char* tag : {"stop", "continue", "se_stop", "text_effect", "text_speed", "m_fade", "voice_volume", "hide"})
    AddLine(page, tag, {{"id", "d"}, {"time", "1"}});
  const std::string before = Bytes(page);
  const int frames = FrameCount();
  IKCDBNode* lines = page->GetNode("effect/line");
  KivoCDBCursor* cursor = lines->BeginChildren();
  while (IKCDBNode* line = lines->NextChild(cursor)) scene_->ExecPageSetting(line, page, true);
  lines->EndChildren(cursor);
  EXPECT_EQ(Bytes(page), before);
  EXPECT_EQ(FrameCount(), frames);
  EXPECT_TRUE(sound.Calls().empty());
  EXPECT_EQ(scene_->FindEffectJob("d"), nullptr);
  EXPECT_FALSE(HasBox("パラメータ解析エラー"));
  EXPECT_EQ(TakeMessages(), (Values{"パラメータは、数値である必要があります(vol=x)", "パラメータlabelが指定されていません"}));
}

// A vol that does not read as a number sets level 0. Each play gets the next handle, 1 and then 2.
TEST_F(AdvEffectTags, OneShotSoundPlaysOnceAtItsLevel) {
  RecordingSound sound;
  sound.Install();
  const ref_ptr<IKCDBNode> page = CreateCDBNode();
  EXPECT_EQ(scene_->ExecPageSetting(Line("se", {{"file", "door.wav"}, {"vol", "-500"}}).Get(), page.Get(), false), S_OK);
  EXPECT_EQ(scene_->ExecPageSetting(Line("se", {{"file", "door.wav"}, {"vol", "abc"}}).Get(), page.Get(), false), S_OK);
  EXPECT_EQ(sound.Texts("se."), (Values{"se.Play se/door.wav 0", "se.SetSoundLevel 1 -500", "se.Play se/door.wav 0",
                                        "se.SetSoundLevel 2 0"}));
  TakeMessages();
}
