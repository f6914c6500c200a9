/*
 * Builds the endurance scenario as CSV text. A Writer collects rows under the fixed header,
 * numbering each row in the line column and quoting cells that hold a comma or a double quote.
 * ScenarioCsv first writes three command rows, then one row per page whose cells come from the
 * page number through modular arithmetic over small tables. It adds a save request and its
 * processing command after every kPagesPerSave pages and ends with an exit row. ProjectCsv returns
 * a fixed two-row list.
 */
#include "tools/soak/soak_scenario.h"

#include <array>
#include <vector>

namespace soak {
namespace {

constexpr int kColumns = 19;
// The enumerators index each row's cell array in header order, so kColumns must stay equal to
// their count, which is 19.
enum Column { kLine, kSeq, kBg, kCg, kOv, kSt0, kFace0, kSt1, kFace1, kSt2, kFace2, kMusic, kVoice, kEffect, kFlag,
              kTrueName, kName, kText, kComment };

constexpr char kHeader[] =
    "%line%,%seq%,%bg%,%cg%,%ov%,%st0_name%,%st0_face%,%st1_name%,%st1_face%,%st2_name%,%st2_face%,%music%,"
    "%voice%,%effect%,%pageflag%,%truename%,%name%,%text%,%comment%";

struct Voice {
  const char* file;
  const char* name;
};
constexpr Voice kVoices[] = {
    {"01rvl002_001.wav", "ラヴェラ"}, {"02lmk002_006.wav", "ルミコ"},
    {"03fnn002_015.wav", "フェンネ"},  {"04bdn002_006.wav", "ボダン"},
    {"07cbb002_001.wav", "コッブ"},     {"06gisa002_008.wav", "ギサ"},
};
constexpr const char* kTexts[] = {
    "廊下の窓から、月の光が斜めに差しこんでいる。",
    "新入生のジョリンね。わたしはラヴェラ、この寮の監督生よ。",
    "消灯の前に、ひとつだけ案内してあげる。",
    "長い廊下の先に、小さな明かりが揺れている。",
    "星がきれいな夜だった。",
    "明日からの毎日が、少しだけ楽しみだ。",
};
constexpr int kBackgrounds[] = {1, 2, 3, 7};
constexpr int kPieces[] = {1, 3, 4, 5, 6, 7, 9, 11, 90};

// A cell without a comma or quote passes through unchanged; otherwise it is wrapped in quotes with
// each inner quote doubled, so a"b becomes "a""b".
std::string Quote(const std::string& cell) {
  if (cell.find_first_of(",\"") == std::string::npos) return cell;
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

class Writer {
 public:
  std::string text = std::string(kHeader) + "\r\n";
  // Cells are taken by value so the line column can be overwritten. Any caller value there is
  // replaced, and numbering starts at 1 because the header is not counted.
  void Row(std::array<std::string, kColumns> cells) {
    cells[kLine] = std::to_string(++line_);
    for (int c = 0; c < kColumns; ++c) text += (c ? "," : "") + Quote(cells[c]);
    text += "\r\n";
  }
  void Command(const std::string& seq) {
    std::array<std::string, kColumns> cells;
    cells[kSeq] = seq;
    Row(cells);
  }

 private:
  int line_ = 0;
};

}  // namespace

std::string ScenarioCsv(int pages) {
  Writer w;
  w.Command("@00_01");
  w.Command("$request autoplay_begin");
  w.Command("$request_proc");
  int background = kBackgrounds[0];
  for (int page = 1; page <= pages; ++page) {
    std::array<std::string, kColumns> cells;
    // A new background every 20 pages, through a cross fade and a rule fade in turn.
    if (page > 1 && page % 20 == 1) {
      // Page 21 gives 21/20=1, so background kBackgrounds[1]=2 with the plain cross fade. Page 41
      // gives 3 with the rule fade, and page 81 wraps to kBackgrounds[0]. The page > 1 test keeps
      // page 1 without a fade.
      background = kBackgrounds[(page / 20) % 4];
      cells[kEffect] = (page / 20) % 2 ? "<s_fade type=cross time=500>"
                                       : "<s_fade type=cross time=500 param=\"file=rule/rule01.amap&range=-16&trans=4\">";
    }
    // The current background is written on every page row, not only when it changes.
    cells[kBg] = std::to_string(background);
    // An event picture for three pages of every 25 (all three seen by page 62).
    if (page % 25 >= 10 && page % 25 < 13) cells[kCg] = std::to_string(1 + (page / 25) % 3);
    cells[kSt0] = (page / 40) % 2 ? "lumiko" : "jorin";
    cells[kFace0] = std::to_string(1 + page % 3);
    // Page values 0 to 3 modulo 7 give the second character on four pages of every seven.
    if (page % 7 < 4) {
      cells[kSt1] = "ravela";
      cells[kFace1] = page % 2 ? "1" : "3";
    }
    // Music changes on pages 1, 201, 401 and so on; page 201 picks kPieces[1]=3, and the nine
    // pieces repeat every 1800 pages.
    if (page % 200 == 1) cells[kMusic] = std::to_string(kPieces[(page / 200) % std::size(kPieces)]);
    // A voice every 25 pages: it plays in real time even on the fake clock, and automatic
    // reading waits for its end.
    if (page % 25 == 5) {
      // Page 5 takes kVoices[0] and page 30 takes kVoices[1]; the six voices repeat every 150
      // pages.
      const Voice& v = kVoices[(page / 25) % std::size(kVoices)];
      cells[kVoice] = v.file;
      cells[kName] = v.name;
    }
    cells[kText] = kTexts[page % std::size(kTexts)];
    w.Row(cells);
    if (page % kPagesPerSave == 0) {
      w.Command("$request qsave");
      w.Command("$request_proc");
    }
  }
  // The exit row comes after the last page and after any save that page triggered.
  w.Command("$exit");
  return w.text;
}

std::string ProjectCsv() { return "%filename%,%macro%\r\nmain,false\r\n"; }

}  // namespace soak
