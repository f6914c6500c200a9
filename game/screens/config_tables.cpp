/*
 * Holds the configuration pages' rows as constant data. Each table accessor builds its vector
 * once, on the first call, in a function-local static, and hands out a reference that stays valid
 * for the rest of the program. FindConfigTestSound searches a fixed array of static storage, so
 * the pointers it returns stay valid as well.
 */
#include "game/screens/config_tables.h"

namespace {

// Builds a fresh vector on each call; its contents are shared by the three enable/disable rows of
// the options table.
std::vector<ConfigChoiceEntry> EnableDisable() { return {{"enable", "有効★"}, {"disable", "無効"}}; }

std::vector<ConfigVolumeEntry> MakeVolumeTable() {
  std::vector<ConfigVolumeEntry> rows = {
      {"音楽ボリューム", "/config/volume/bgm", "bgm", -5},
      {"効果音ボリューム", "/config/volume/se", "se", -2},
      {"音声ボリューム", "/config/volume/voice", "voice", -2},
  };
  const struct {
    const char* caption;
    const char* test;
  } speakers[] = {{"ラヴェラ", "ravela"}, {"ルミコ", "lumiko"}, {"フェンネ", "fenne"}, {"ボダン", "bodan"},
                  {"エズリ", "ezri"},     {"ギサ", "gisa"},     {"コッブ", "cobb"},     {"その他", "other"}};
  // Each speaker row uses its caption both as the shown text and as the tail of its key, and
  // defaults to 0, the top of the volume range.
  for (const auto& s : speakers)
    rows.push_back(ConfigVolumeEntry{s.caption, std::string("/config/volume/name/") + s.caption, s.test, 0});
  return rows;
}

// Looked up by category: bgm plays nothing, se plays a sound effect, and every other entry plays a
// voice file with the speaker it is heard as. The voice entry's speaker is the one named by
// kConfigMasterSpeakerKey.
const ConfigTestSound kTestSounds[] = {
    {"bgm", nullptr, nullptr, nullptr},
    {"se", "se/collision.wav", nullptr, nullptr},
    {"voice", nullptr, "07cbb048_026.wav", "マスターボリューム"},
    {"ravela", nullptr, "01rvl002_001.wav", "ラヴェラ"},
    {"lumiko", nullptr, "02lmk002_006.wav", "ルミコ"},
    {"fenne", nullptr, "03fnn002_015.wav", "フェンネ"},
    {"bodan", nullptr, "04bdn002_006.wav", "ボダン"},
    {"ezri", nullptr, "05ezr002_004.wav", "エズリ"},
    {"gisa", nullptr, "06gisa002_008.wav", "ギサ"},
    {"cobb", nullptr, "07cbb002_001.wav", "コッブ"},
    {"other", nullptr, "15stc002_001.wav", "その他"},
};

}  // namespace

const std::vector<ConfigOptionEntry>& ConfigOptionTable() {
  // Every default value matches one of its row's choice values, and the label of that choice is
  // the one carrying a ★. Numeric settings such as the window opacity and the CPU share are kept
  // as text values like "-1".
  static const std::vector<ConfigOptionEntry> rows = {
      {"ディスプレーモード", "/config/screen/screen",
       {{"window", "ウインドウモード★"}, {"full16", "フルスクリーンモード(16bit)"}, {"full32", "フルスクリーンモード(32bit)"}},
       "window"},
      {"文字速度", "/config/screen/text_speed", {{"high", "高速"}, {"normal", "通常★"}}, "normal"},
      {"画面演出", "/config/screen/screen_effect", {{"high", "高速"}, {"normal", "通常★"}}, "normal"},
      {"テキストウィンドウ濃度", "/config/screen/textwindow_alpha", {{"0", "濃い★"}, {"-1", "通常"}, {"-2", "薄い"}}, "0"},
      {"音声再生時の音楽音量", "/config/avg/music_over_voice",
       {{"down_more", "大幅に下げる"}, {"down", "少し下げる"}, {"disable", "下げない★"}},
       "disable"},
      {"マウスカーソル自動移動", "/config/screen/mouse_move", {{"enable", "有り"}, {"disable", "無し★"}}, "disable"},
      {"マウスカーソル自動消去", "/config/screen/mouse_hide",
       {{"2sec", "２秒"}, {"5sec", "５秒★"}, {"10sec", "１０秒"}, {"disable", "無し"}},
       "5sec"},
      {"メッセージスキップ", "/config/avg/message_skip", {{"readonly", "既読メッセージのみ★"}, {"all", "すべて"}}, "readonly"},
      {"履歴表示時、画面表示も変更する", "/config/history/screen_replay", EnableDisable(), "enable"},
      {"履歴表示時、音声を自動再生する", "/config/history/voice_auto_replay", EnableDisable(), "enable"},
      {"ＣＰＵ使用率", "/config/system/cpu_share",
       {{"-2", "低い"}, {"-1", "低め"}, {"0", "通常★"}, {"1", "高め"}, {"2", "高い"}, {"max", "制御無し"}},
       "0"},
      {"マウス右ボタンカスタマイズ", "/config/key_config/right_button",
       {{"message_skip", "メッセージスキップ"},
        {"system_menu", "システムメニュー★"},
        {"window_hide", "ウインドウ消去"},
        {"skip_to_menu", "次の選択肢へ飛ばす"},
        {"autoplay", "オートプレイ"},
        {"mute_switch", "ミュート切り替え"}},
       "system_menu"},
      {"マウス中ボタンカスタマイズ", "/config/key_config/middle_button",
       {{"message_skip", "メッセージスキップ"},
        {"system_menu", "システムメニュー"},
        {"window_hide", "ウインドウ消去"},
        {"skip_to_menu", "次の選択肢へ飛ばす"},
        {"autoplay", "オートプレイ★"},
        {"mute_switch", "ミュート切り替え"}},
       "autoplay"},
      {"配役一覧ウィンドウを表示する", "/config/torivane/show_rolelist", EnableDisable(), "enable"},
  };
  return rows;
}

const std::vector<ConfigVolumeEntry>& ConfigVolumeTable() {
  // Built by MakeVolumeTable once; later calls return the same eleven rows.
  static const std::vector<ConfigVolumeEntry> rows = MakeVolumeTable();
  return rows;
}

const ConfigTestSound* FindConfigTestSound(const std::string& category) {
  // Exact, case-sensitive match; the first matching entry wins, and an unknown category gives
  // null.
  for (const ConfigTestSound& t : kTestSounds)
    if (category == t.category) return &t;
  return nullptr;
}
