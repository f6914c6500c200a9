#include "game/shell/role_texts.h"

// Indexed by character * 4 + episode * 28 + step; an empty text is no role.
namespace {

constexpr const char* kRoleTexts[kRoleTextCount] = {
    // Episode 0.
    "転入予定の少年", "", "", "",  // jorin
    "寮の監督生", "", "", "",  // ravela
    "星好きの少女", "", "", "",  // lumiko
    "", "", "", "",  // fenne
    "", "", "", "",  // bodan
    "", "", "", "",  // ezri
    "図書室の主", "", "", "",  // gisa
    // Episode 1.
    "新入生", "星を見上げる者", "扉を探す者", "鍵をにぎる者",  // jorin
    "寮の監督生", "厳しい先輩", "見守る先輩", "頼れる味方",  // ravela
    "屋上の案内人", "秘密の共有者", "星座の語り手", "旅の道連れ",  // lumiko
    "通りすがりの同級生", "傘の持ち主", "気になる隣人", "雨宿りの友",  // fenne
    "無口な上級生", "屋上の番人", "不器用な協力者", "力強い盾",  // bodan
    "噂好きの同級生", "情報通", "いたずらの共犯者", "陽気な仲間",  // ezri
    "図書室の主", "記録を読む者", "扉を知る者", "謎めいた導き手",  // gisa
    // Episode 2.
    "居眠りの常習犯", "雨の日の相棒", "課題の挑戦者", "仲間の中心",  // jorin
    "規則の番人", "叱り役", "本音を隠す人", "心を開いた先輩",  // ravela
    "星の友だち", "心配性の友", "励まし役", "大切な友だち",  // lumiko
    "傘を貸した人", "放課後の話し相手", "料理上手な同級生", "雨の日の約束",  // fenne
    "中庭の庭師", "頼まれ役", "黙って手伝う人", "見えない支え",  // bodan
    "鐘を鳴らす係", "噂の発信源", "秘密の運び屋", "口の堅い友",  // ezri
    "古い記録の読み手", "遠くから見る人", "警告する人", "扉の証人",  // gisa
    // Episode 3.
    "記録係", "", "", "",  // jorin
    "相談役", "", "", "",  // ravela
    "同行者", "", "", "",  // lumiko
    "見張り役", "", "", "",  // fenne
    "荷物持ち", "", "", "",  // bodan
    "案内役", "", "", "",  // ezri
    "書き手", "", "", "",  // gisa
    // Episode 4.
    "夜更かし仲間", "", "", "",  // jorin
    "寮長代理", "", "", "",  // ravela
    "星読み", "", "", "",  // lumiko
    "夜食係", "", "", "",  // fenne
    "門番", "", "", "",  // bodan
    "伝令", "", "", "",  // ezri
    "夜の語り手", "", "", "",  // gisa
    // Episode 5.
    "扉の探索者", "", "", "",  // jorin
    "後方の守り", "", "", "",  // ravela
    "道しるべ", "", "", "",  // lumiko
    "灯り持ち", "", "", "",  // fenne
    "先頭の盾", "", "", "",  // bodan
    "合図係", "", "", "",  // ezri
    "鍵の番人", "", "", "",  // gisa
    // Episode 6.
    "祭りの主役", "", "", "",  // jorin
    "実行委員長", "", "", "",  // ravela
    "星の歌い手", "", "", "",  // lumiko
    "飾りつけ係", "", "", "",  // fenne
    "やぐらの番", "", "", "",  // bodan
    "鐘の打ち手", "", "", "",  // ezri
    "祭りの語り部", "", "", "祭りを見届ける者",  // gisa
};

constexpr const char* kThemes[6] = {
    "星の降る学院", "雨の中庭", "図書室の記録", "眠れない寮の夜", "扉の向こう", "最後の星祭り",
};

}  // namespace

const char* RoleText(std::int32_t index) {
  return index >= 0 && index < kRoleTextCount ? kRoleTexts[index] : "";
}

const char* EpisodeTheme(std::int32_t episode) {
  return episode >= 1 && episode <= 6 ? kThemes[episode - 1] : "";
}
