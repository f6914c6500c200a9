#pragma once
// Input scripts: device events and screenshots for runs without a person (the program under
// KIVO_INPUT_SCRIPT when headless, and the game test kit in-process). One statement a line, "#"
// starts a comment, words split at blanks:
//   wait MS                 the next statements run once MS ms of frame time have passed
//   move X Y                pointer to (X, Y) in 800 x 600 client coordinates (outside allowed)
//   press [B] / release [B] button B: left (default), right, middle
//   click X Y [right|middle]  move and press, release on the next frame
//   key NAME|VK             key down, up on the next frame (names: enter, escape, space, tab,
//                           backspace, up, down, left, right, pageup, pagedown, home, end,
//                           insert, delete, shift, control, alt, f1-f12, one letter or digit;
//                           or a virtual-key number, decimal or 0x hex, 1-254)
//   wheel N                 N notches (positive away from the user)
//   focus in|out            the window gains or loses the focus
//   shot NAME               the back buffer to <shot folder>/NAME.png (NAME: letters, digits,
//                           "_", "-", ".", not starting with ".")
//                           (with a real window also NAME.window.png: the window read back)
//   hold MS                 sleeps MS ms of real time (0-10000) without a frame, so that an outside
//                           tool can look at the window meanwhile
//   close                   the window's close button
//   screen NAME             waits until the menu screen NAME takes input (game/shell/screen_mark.h:
//                           a mark of that name newer than the last one a screen statement took);
//                           more than 60 s of frame time fails the script at this line
//   click-layer PICTURE LAYER I  clicks the centre of instance I of the picture's layer (as click)
//   at-page N               waits until the scene shows its N-th page (from 1, the run's redraw not
//                           counted); fails once the scene is past it
//   when-idle               waits until the scene is idle: no picture in a transition
// The two page statements need a probe (SetProbe) from the run that shows the pages; a wait of
// theirs past 60 s of frame time fails the script.
// Events go through the platform's injection and the real pump: they are seen on the frame after
// the one that played them.
#include <cstdint>
#include <string>
#include <vector>

struct IKDisplay;

// What a run of the scene tells the page statements of its script.
class InputScriptProbe {
 public:
  virtual ~InputScriptProbe() = default;
  virtual std::int32_t PagesShown() = 0;
  virtual bool SceneIdle() = 0;
};

class InputScript final {
 public:
  enum class Status { kRunning, kDone, kFailed };

  // False with *error "line N: reason" for the first bad line; nothing is kept then.
  bool Parse(const std::string& text, std::string* error);

  // Plays what is due before a frame at time nowMs: statements up to the next pending wait. A
  // statement that cannot be done (a shot that cannot be written) fails the script with Error().
  Status BeforeFrame(std::uint32_t nowMs, IKDisplay* display, const std::string& shotFolder);

  const std::string& Error() const { return error_; }
  bool Empty() const { return statements_.empty(); }
  // Lent for the length of the play; null: the page statements fail.
  void SetProbe(InputScriptProbe* probe) { probe_ = probe; }

 private:
  struct Statement {
    enum Kind {
      kWait, kNextFrame, kMove, kButton, kKey, kWheel, kFocus, kShot, kHold, kClose, kScreen, kLayerMove, kAtPage, kWhenIdle
    } kind;
    int line = 0;
    std::int32_t a = 0, b = 0;
    bool down = false;
    std::string name;
    std::string layer = {};  // click-layer: the layer name
  };
  bool ParseLine(const std::vector<std::string>& words, int line, std::string* reason);
  bool Shot(const Statement& s, IKDisplay* display, const std::string& folder);
  // A screen statement: true once its mark has come; false (with error_ set past the limit) while
  // it waits.
  bool ScreenReached(const Statement& s, std::uint32_t nowMs);
  // The page statements: Status::kDone when the scene is there, kRunning while it is not yet.
  Status AwaitScene(const Statement& s, std::uint32_t nowMs);

  std::vector<Statement> statements_;
  std::size_t next_ = 0;
  bool waiting_ = false;
  std::uint32_t waitUntil_ = 0;
  std::string error_;
  // Screen marks: the number the last screen statement took (the latest mark when the script
  // started playing), and since when the current one waits.
  bool started_ = false;
  std::uint64_t markTaken_ = 0;
  bool screenWaiting_ = false;
  std::uint32_t screenWaitSince_ = 0;
  InputScriptProbe* probe_ = nullptr;
  bool sceneWaiting_ = false;
  std::uint32_t sceneWaitSince_ = 0;
};

// The script the program plays: only when headless and KIVO_INPUT_SCRIPT names a file.
// KIVO_FRAME_MS (default 16, 1-1000) is the fake-clock step per frame, KIVO_SHOT_DIR the shot
// folder (default: the working folder).
struct ProgramScriptSettings {
  bool enabled = false;
  std::string scriptPath;
  std::uint32_t frameMs = 16;
  std::string shotFolder = ".";
};
ProgramScriptSettings ReadProgramScriptSettings();
