#include "platform/message_box.h"

#include <SDL.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/debug_output.h"
#include "platform/sdl/window_box.h"
#include "platform/sdl/window_internal.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

std::mutex g_hookLock;
MessageBoxHook g_hook;
WindowBoxProbe g_probe;

// SDL's X11 box calls setlocale(LC_ALL, "") (in a child process) and picks its X font set by
// the character type that gives: outside a UTF-8 one, Japanese comes out as a lone glyph and
// "?". So while the box is up, an environment that names no UTF-8 character type names
// C.UTF-8 for everything (LC_ALL: an invalid LANG would otherwise make setlocale fail whole).
class Utf8CharacterTypeForBox {
 public:
  Utf8CharacterTypeForBox() {
    if (IsUtf8("") || !IsUtf8("C.UTF-8")) return;
    if (const char* old = std::getenv("LC_ALL")) {
      had_ = true;
      old_ = old;
    }
    set_ = setenv("LC_ALL", "C.UTF-8", 1) == 0;
  }
  ~Utf8CharacterTypeForBox() {
    if (!set_) return;
    if (had_)
      setenv("LC_ALL", old_.c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  Utf8CharacterTypeForBox(const Utf8CharacterTypeForBox&) = delete;
  Utf8CharacterTypeForBox& operator=(const Utf8CharacterTypeForBox&) = delete;

 private:
  // name "" is the one the environment gives.
  static bool IsUtf8(const char* name) {
    locale_t loc = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
    if (!loc) return false;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") == 0;
    freelocale(loc);
    return utf8;
  }

  bool set_ = false;
  bool had_ = false;
  std::string old_;
};

// The system's box; false when it cannot be shown.
bool ShowSystemBox(HWND owner, const char* text, const char* caption, unsigned type, int* answer) {
  const std::string utext = Cp932ToUtf8(text);
  const std::string ucaption = Cp932ToUtf8(caption);
  BoxButton buttons[2];
  const int count = BoxButtons(type, buttons);
  std::string labels[2];
  SDL_MessageBoxButtonData data[2] = {};
  for (int i = 0; i < count; ++i) {
    labels[i] = Cp932ToUtf8(buttons[i].label);
    data[i].buttonid = buttons[i].id;
    data[i].text = labels[i].c_str();
    if (buttons[i].id == DefaultButton(type)) data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (buttons[i].id == HarmlessButton(type)) data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  SDL_MessageBoxData box{};
  box.window = SdlWindowOf(owner);
  box.flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  box.title = ucaption.c_str();
  box.message = utext.c_str();
  box.numbuttons = count;
  box.buttons = data;
  int pressed = -1;
  {
    Utf8CharacterTypeForBox utf8;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return false;
  }
  // Closed without a button: what Escape would have answered.
  *answer = pressed < 0 ? HarmlessButton(type) : pressed;
  return true;
}

void LogBox(const char* text, const char* caption, const std::string& note) {
  DebugWrite((std::string("[") + caption + "] " + text + "\n" + note).c_str());
}

}  // namespace

bool IsHeadless() {
  if (const char* h = std::getenv("KIVO_HEADLESS"); h && std::strcmp(h, "1") == 0) return true;
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return true;
  return false;
}

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  g_hook = std::move(hook);
}

void SetSystemBoxFailureForTests(WindowBoxProbe probe) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  g_probe = std::move(probe);
}

int MessageBox(HWND owner, const char* text, const char* caption, unsigned type) {
  text = text ? text : "";
  caption = caption ? caption : "";
  WindowBoxProbe probe;
  {
    std::lock_guard<std::mutex> guard(g_hookLock);
    if (g_hook) return g_hook(text, caption, type);
    probe = g_probe;
  }
  std::string failure = "made to fail by a test";
  if (!probe) {
    if (IsHeadless()) {
      LogBox(text, caption, "");
      return DefaultButton(type);
    }
    int answer = 0;
    if (ShowSystemBox(owner, text, caption, type, &answer)) return answer;
    failure = Utf8ToCp932(SDL_GetError());
    DebugWrite(("message box: the system's box cannot be shown (" + failure + "): asking in the window\n").c_str());
  }
  // A failure is never the player's answer: ask in the game's window, and when even that cannot
  // be, answer what changes nothing.
  HWND window = IsWindow(owner) ? owner : GetActiveWindow();
  int answer = 0;
  std::string why;
  if (AskInWindow(window, text, caption, type, probe ? &probe : nullptr, &answer, &why)) {
    if (!why.empty()) LogBox(text, caption, "message box: " + why + ": answered " + ButtonLabel(type, answer) + "\n");
    return answer;
  }
  const int harmless = HarmlessButton(type);
  LogBox(text, caption,
         "message box: no box can be shown (" + failure + "; in the window: " + why + "): answered " +
             ButtonLabel(type, harmless) + "\n");
  return harmless;
}

}  // namespace plat
