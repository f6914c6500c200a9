/*
 * Turns a line-based text script into a flat list of Statement records, then plays that list a
 * batch at a time before each frame. ParseLine splits click, key and click-layer into several
 * records with a kNextFrame record between them, so each down and its matching up land on separate
 * frames. BeforeFrame walks statements_ from next_ until it reaches a wait, a frame boundary or a
 * condition that is not met yet. An unmet condition steps next_ back so it is checked again on the
 * next call. Any error is kept in error_, and every later call then fails.
 * ReadProgramScriptSettings reads the environment to decide whether the program plays a script at
 * all.
 */
#include "game/shell/input_script.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/interfaces/display.h"
#include "engine/interfaces/window.h"
#include "game/shell/common_window.h"
#include "game/shell/screen_mark.h"
#include "platform/clock.h"
#include "platform/event_injection.h"
#include "platform/message_box.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "platform/window_constants.h"
#include "platform/window_painter.h"

namespace {

// Cuts the line at its first "#" and splits what is left at whitespace. A line holding only a
// comment or blanks yields no words, and Parse skips it.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Reads an optional sign, then either decimal or "0x"/"0X" hex, and the whole string must be used.
// For example, "-0x10" gives -16. A bare "0x" is not treated as hex because it needs more than two
// characters, so from_chars reads only "0" and the leftover "x" makes the call fail.
bool ToInt(const std::string& s, std::int32_t* out) {
  int base = 10;
  const char* p = s.data();
  const char* end = p + s.size();
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    base = 16;
    p += 2;
  }
  long long v = 0;
  auto [rest, ec] = std::from_chars(p, end, v, base);
  // The magnitude is checked against INT32_MAX before the sign is applied, so "-2147483648" is
  // refused as well.
  if (ec != std::errc() || rest != end || p == end || v > INT32_MAX) return false;
  *out = static_cast<std::int32_t>(negative ? -v : v);
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Button index of the injection: 0 left, 1 right, 2 middle; -1 unknown.
int ButtonIndex(const std::string& name) {
  const std::string n = Lower(name);
  // Lowercasing first makes "Right" and "RIGHT" match too.
  return n == "left" ? 0 : n == "right" ? 1 : n == "middle" ? 2 : -1;
}

// Tries, in this order: a named key, then one letter or digit, then f1 to f12, then a plain number
// from 1 to 254. It returns -1 when none of these fits. Because the one-character rule comes
// first, "key 5" gives the digit key '5' (code 53), not key code 5; "0x5" reaches the number rule
// instead.
std::int32_t KeyCode(const std::string& word) {
  using namespace plat;
  static const struct {
    const char* name;
    std::int32_t vk;
  } kNames[] = {{"enter", VK_RETURN},  {"escape", VK_ESCAPE}, {"space", VK_SPACE},   {"tab", VK_TAB},
                {"backspace", VK_BACK}, {"up", VK_UP},        {"down", VK_DOWN},     {"left", VK_LEFT},
                {"right", VK_RIGHT},   {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT}, {"home", VK_HOME},
                {"end", VK_END},       {"insert", VK_INSERT}, {"delete", VK_DELETE}, {"shift", VK_SHIFT},
                {"control", VK_CONTROL}, {"alt", VK_MENU}};
  const std::string n = Lower(word);
  for (const auto& k : kNames)
    if (n == k.name) return k.vk;
  // Letters map to upper case, so "a" and "A" both give 65.
  if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0])))
    return std::toupper(static_cast<unsigned char>(n[0]));
  std::int32_t f = 0;
  // For example, "f5": ToInt("5") gives 5, and the result is VK_F1 + 4.
  if (n.size() >= 2 && n[0] == 'f' && ToInt(n.substr(1), &f) && f >= 1 && f <= 12) return VK_F1 + f - 1;
  std::int32_t vk = 0;
  if (ToInt(word, &vk) && vk >= 1 && vk <= 254) return vk;
  return -1;
}

// How long a screen statement waits for its mark, in frame time.
constexpr std::uint32_t kScreenWaitMs = 60000;
// The longest real-time hold.
constexpr std::int32_t kHoldMaxMs = 10000;

// A shot name stays inside the shot folder.
bool SafeShotName(const std::string& name) {
  // Only letters, digits, "_", "-" and "." are allowed, so no path separator can appear. Refusing
  // a leading "." also rules out "." and "..". The length limit is 100 characters.
  if (name.empty() || name.size() > 100 || name[0] == '.') return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

}  // namespace

// Appends the statements for one non-empty line, where w[0] is the keyword. Most keywords fill in
// s and append it at the end. Click, key and click-layer push their own sequence and return early.
// Every failure path returns before anything is pushed.
bool InputScript::ParseLine(const std::vector<std::string>& w, int line, std::string* reason) {
  const std::string& op = w[0];
  // The counts include the keyword itself, so "move 10 20" is three words.
  auto need = [&](std::size_t lo, std::size_t hi) {
    if (w.size() >= lo && w.size() <= hi) return true;
    *reason = "wrong number of words for \"" + op + "\"";
    return false;
  };
  auto number = [&](std::size_t i, std::int32_t* out) {
    if (ToInt(w[i], out)) return true;
    *reason = "\"" + w[i] + "\" is not a number";
    return false;
  };
  // The defaults are a zero wait with a = b = 0; each branch below overwrites kind.
  Statement s{Statement::kWait, line, 0, 0, false, {}};
  if (op == "wait") {
    if (!need(2, 2) || !number(1, &s.a)) return false;
    if (s.a < 0) {
      *reason = "a wait cannot be negative";
      return false;
    }
  } else if (op == "move") {
    if (!need(3, 3) || !number(1, &s.a) || !number(2, &s.b)) return false;
    s.kind = Statement::kMove;
  } else if (op == "press" || op == "release") {
    if (!need(1, 2)) return false;
    s.kind = Statement::kButton;
    // With no button word the button is 0, the left one.
    s.a = w.size() == 2 ? ButtonIndex(w[1]) : 0;
    s.down = op == "press";
    if (s.a < 0) {
      *reason = "unknown button \"" + w[1] + "\"";
      return false;
    }
  } else if (op == "click") {
    if (!need(3, 4) || !number(1, &s.a) || !number(2, &s.b)) return false;
    const int button = w.size() == 4 ? ButtonIndex(w[3]) : 0;
    // ButtonIndex gives 0 for "left", so "click 1 2 left" is refused just like an unknown name.
    // Only right or middle may be named; left comes from leaving the fourth word out.
    if (button < 1 && w.size() == 4) {
      *reason = "a click takes right or middle";
      return false;
    }
    // Expands into move, press, a frame boundary, then release, so the press is played on one
    // frame and the release on the next.
    s.kind = Statement::kMove;
    statements_.push_back(s);
    statements_.push_back(Statement{Statement::kButton, line, button, 0, true, {}});
    statements_.push_back(Statement{Statement::kNextFrame, line, 0, 0, false, {}});
    statements_.push_back(Statement{Statement::kButton, line, button, 0, false, {}});
    return true;
  } else if (op == "key") {
    if (!need(2, 2)) return false;
    const std::int32_t vk = KeyCode(w[1]);
    if (vk < 0) {
      *reason = "unknown key \"" + w[1] + "\"";
      return false;
    }
    // Key down, a frame boundary, then key up, on the same pattern as click.
    statements_.push_back(Statement{Statement::kKey, line, vk, 0, true, {}});
    statements_.push_back(Statement{Statement::kNextFrame, line, 0, 0, false, {}});
    statements_.push_back(Statement{Statement::kKey, line, vk, 0, false, {}});
    return true;
  } else if (op == "wheel") {
    if (!need(2, 2) || !number(1, &s.a)) return false;
    s.kind = Statement::kWheel;
  } else if (op == "focus") {
    if (!need(2, 2)) return false;
    if (w[1] != "in" && w[1] != "out") {
      *reason = "focus takes in or out";
      return false;
    }
    s.kind = Statement::kFocus;
    // For focus, down carries in (true) or out (false).
    s.down = w[1] == "in";
  } else if (op == "shot") {
    if (!need(2, 2)) return false;
    if (!SafeShotName(w[1])) {
      *reason = "bad shot name \"" + w[1] + "\"";
      return false;
    }
    s.kind = Statement::kShot;
    s.name = w[1];
  } else if (op == "hold") {
    if (!need(2, 2) || !number(1, &s.a)) return false;
    if (s.a < 0 || s.a > kHoldMaxMs) {
      *reason = "a hold lasts 0 to " + std::to_string(kHoldMaxMs) + " ms";
      return false;
    }
    s.kind = Statement::kHold;
  } else if (op == "close") {
    if (!need(1, 1)) return false;
    s.kind = Statement::kClose;
  } else if (op == "screen") {
    if (!need(2, 2)) return false;
    s.kind = Statement::kScreen;
    // The screen name is not checked here; any single word is accepted and compared with marks
    // during play.
    s.name = w[1];
  } else if (op == "click-layer") {
    // Takes the instance number from the fourth word: name holds the picture and layer holds the
    // layer. The statement expands like a left click, with kLayerMove in place of kMove.
    if (!need(4, 4) || !number(3, &s.a)) return false;
    if (s.a < 0) {
      *reason = "a layer index cannot be negative";
      return false;
    }
    s.kind = Statement::kLayerMove;
    s.name = w[1];
    s.layer = w[2];
    statements_.push_back(s);
    statements_.push_back(Statement{Statement::kButton, line, 0, 0, true, {}, {}});
    statements_.push_back(Statement{Statement::kNextFrame, line, 0, 0, false, {}, {}});
    statements_.push_back(Statement{Statement::kButton, line, 0, 0, false, {}, {}});
    return true;
  } else if (op == "at-page") {
    if (!need(2, 2) || !number(1, &s.a)) return false;
    if (s.a < 1) {
      *reason = "pages count from 1";
      return false;
    }
    s.kind = Statement::kAtPage;
  } else if (op == "when-idle") {
    if (!need(1, 1)) return false;
    s.kind = Statement::kWhenIdle;
  } else {
    *reason = "unknown statement \"" + op + "\"";
    return false;
  }
  statements_.push_back(s);
  return true;
}

// Resets all play state, so a newly parsed script starts at statement 0 and takes a fresh snapshot
// of the latest screen mark on its first BeforeFrame. Lines are counted from 1, blank and comment
// lines included, so an error names the line as it stands in the text.
bool InputScript::Parse(const std::string& text, std::string* error) {
  statements_.clear();
  next_ = 0;
  waiting_ = false;
  sceneWaiting_ = false;
  error_.clear();
  started_ = false;
  screenWaiting_ = false;
  std::istringstream in(text);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    // Drops the carriage return of CRLF text so it does not stick to the last word of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    std::string reason;
    if (!ParseLine(words, n, &reason)) {
      // Parsing is all or nothing: statements from earlier good lines are discarded too.
      statements_.clear();
      if (error) *error = "line " + std::to_string(n) + ": " + reason;
      return false;
    }
  }
  return true;
}

// Copies the display's current frame into an 800 x 600 bg and writes it to NAME.png in folder, or
// in "." when folder is empty. With real windows it also reads the window's pixels back into
// NAME.window.png. It returns false at the first step that fails, and BeforeFrame turns that into
// a script error.
bool InputScript::Shot(const Statement& s, IKDisplay* display, const std::string& folder) {
  if (!display) return false;
  ref_ptr<IKBg> frame = CreateBg(800, 600, 0, 0);
  if (!frame || display->CopyFrame(frame.Get()) < 0) return false;
  std::int32_t w = 0, h = 0;
  frame->GetSize(&w, &h);
  const std::string base = (folder.empty() ? std::string(".") : folder) + "/" + s.name;
  // Passes the first row's pointer together with the frame's pitch as the row stride.
  if (!plat::WritePng((base + ".png").c_str(), frame->GetRowTable()[0], w, h, frame->GetPitch(), false)) return false;
  if (!plat::ShowsRealWindows()) return true;
  // What the window itself shows after the last present, read back from the screen side.
  IKWindow* window = display->GetWindow();
  std::vector<std::uint32_t> pixels;
  int ww = 0, wh = 0;
  if (!window || !plat::ReadWindowPixels(window->GetHWND(), &pixels, &ww, &wh)) return false;
  // The read-back pixels are 32-bit values packed row after row, so the stride is ww * 4 bytes.
  return plat::WritePng((base + ".window.png").c_str(), pixels.data(), ww, wh, ww * 4, false);
}

// Accepts only a mark newer than markTaken_ that also carries this statement's name. For example,
// with markTaken_ 4 and latest mark 5 "menu", "screen menu" passes and markTaken_ becomes 5, so a
// second "screen menu" needs mark 6. A newer mark with another name leaves markTaken_ as it is.
// Only the latest mark is compared.
bool InputScript::ScreenReached(const Statement& s, std::uint32_t nowMs) {
  const ScreenMark mark = LatestScreenMark();
  if (mark.number > markTaken_ && mark.name == s.name) {
    markTaken_ = mark.number;
    screenWaiting_ = false;
    return true;
  }
  // The first miss starts the timer. Once more than kScreenWaitMs of nowMs has passed, error_ is
  // set while the function still returns false, and BeforeFrame reports that as failed.
  if (!screenWaiting_) {
    screenWaiting_ = true;
    screenWaitSince_ = nowMs;
  } else if (nowMs - screenWaitSince_ > kScreenWaitMs) {
    error_ = "line " + std::to_string(s.line) + ": the screen \"" + s.name + "\" did not take input within 60 s";
  }
  return false;
}

// Example for "at-page 3": 2 pages shown gives kRunning, 3 gives kDone, and 4 fails at once.
// When-idle checks only SceneIdle. Both kinds share the 60 s limit, measured from the first check
// that returned kRunning.
InputScript::Status InputScript::AwaitScene(const Statement& s, std::uint32_t nowMs) {
  const std::string line = "line " + std::to_string(s.line) + ": ";
  if (!probe_) {
    error_ = line + "no scene shows pages in this run";
    return Status::kFailed;
  }
  const std::int32_t pages = probe_->PagesShown();
  if (s.kind == Statement::kAtPage && pages > s.a) {
    error_ = line + "the scene is past page " + std::to_string(s.a) + " (page " + std::to_string(pages) + ")";
    return Status::kFailed;
  }
  // At-page is done at exactly N pages; when-idle is done once the probe reports the scene idle.
  if (s.kind == Statement::kAtPage ? pages == s.a : probe_->SceneIdle()) {
    sceneWaiting_ = false;
    return Status::kDone;
  }
  if (!sceneWaiting_) {
    sceneWaiting_ = true;
    sceneWaitSince_ = nowMs;
  } else if (nowMs - sceneWaitSince_ > kScreenWaitMs) {
    error_ = line + "the scene did not get there within 60 s";
    return Status::kFailed;
  }
  return Status::kRunning;
}

InputScript::Status InputScript::BeforeFrame(std::uint32_t nowMs, IKDisplay* display, const std::string& shotFolder) {
  // An error stays set until the next Parse, so every later frame fails at once.
  if (!error_.empty()) return Status::kFailed;
  if (!started_) {
    // Marks made before the script began are not waited for.
    started_ = true;
    // A mark made before play began cannot satisfy a screen statement.
    markTaken_ = LatestScreenMark().number;
  }
  if (waiting_) {
    // The signed difference keeps the comparison right across a uint32 wrap. For example, with
    // waitUntil_ 5 and nowMs 0xFFFFFFF0, the difference is negative, so the wait is still running.
    if (static_cast<std::int32_t>(nowMs - waitUntil_) < 0) return Status::kRunning;
    waiting_ = false;
  }
  while (next_ < statements_.size()) {
    // next_ is advanced before the statement is played, so a break moves on to the following
    // statement in the same batch.
    const Statement& s = statements_[next_++];
    switch (s.kind) {
      case Statement::kWait:
        // A zero wait is skipped without ending this frame's batch.
        if (s.a == 0) break;
        waiting_ = true;
        // The statements after a wait play on the first frame whose nowMs has reached waitUntil_.
        waitUntil_ = nowMs + static_cast<std::uint32_t>(s.a);
        return Status::kRunning;
      case Statement::kNextFrame:
        // This ends the frame's batch; the next call resumes with the statement after the
        // boundary.
        return Status::kRunning;
      case Statement::kMove:
        plat::InjectMouseMove(s.a, s.b);
        break;
      case Statement::kButton:
        plat::InjectButton(s.a, s.down);
        break;
      case Statement::kKey:
        plat::InjectKey(s.a, s.down);
        break;
      case Statement::kWheel:
        plat::InjectWheel(s.a);
        break;
      case Statement::kFocus:
        plat::InjectFocus(s.down);
        break;
      case Statement::kShot:
        if (!Shot(s, display, shotFolder)) {
          error_ = "line " + std::to_string(s.line) + ": the shot \"" + s.name + "\" could not be written";
          return Status::kFailed;
        }
        break;
      case Statement::kHold:
        // Blocks this thread for real time; frame time does not move during the hold.
        plat::Sleep(static_cast<std::uint32_t>(s.a));
        break;
      case Statement::kClose:
        plat::InjectClose();
        break;
      case Statement::kScreen:
        if (!ScreenReached(s, nowMs)) {
          --next_;  // asked again before the next frame
          return error_.empty() ? Status::kRunning : Status::kFailed;
        }
        break;
      case Statement::kLayerMove: {
        KivoPoint centre{0, 0};
        if (!LayerCentre(s.name.c_str(), s.layer.c_str(), s.a, &centre)) {
          error_ = "line " + std::to_string(s.line) + ": no layer \"" + s.layer + "\" " + std::to_string(s.a) +
                   " in \"" + s.name + "\"";
          return Status::kFailed;
        }
        plat::InjectMouseMove(centre.x, centre.y);
        break;
      }
      case Statement::kAtPage:
      case Statement::kWhenIdle: {
        const Status scene = AwaitScene(s, nowMs);
        if (scene == Status::kDone) break;
        // kDone falls through to the next statement in the same batch. kFailed returns without
        // stepping back, and error_ is already set.
        if (scene == Status::kRunning) --next_;  // asked again before the next frame
        return scene;
      }
    }
  }
  // Once all statements have played, every later call also returns kDone.
  return Status::kDone;
}

// Scripts are enabled only when the program is headless and KIVO_INPUT_SCRIPT is non-empty.
// Otherwise the other variables are not read at all.
ProgramScriptSettings ReadProgramScriptSettings() {
  ProgramScriptSettings s;
  s.scriptPath = plat::GetEnvironment("KIVO_INPUT_SCRIPT");
  s.enabled = plat::IsHeadless() && !s.scriptPath.empty();
  if (!s.enabled) return s;
  std::int32_t ms = 0;
  // frameMs is replaced only by a value that parses and lies from 1 to 1000, so "0x10" gives 16. A
  // missing or bad value keeps the default.
  if (ToInt(plat::GetEnvironment("KIVO_FRAME_MS"), &ms) && ms >= 1 && ms <= 1000) s.frameMs = static_cast<std::uint32_t>(ms);
  const std::string dir = plat::GetEnvironment("KIVO_SHOT_DIR");
  if (!dir.empty()) s.shotFolder = dir;
  return s;
}
