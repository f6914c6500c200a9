#include "platform/message_box.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/debug_output.h"
#include "platform/sdl/window_internal.h"
#include "platform/text_codec.h"

namespace plat {
namespace {

std::mutex g_hookLock;
MessageBoxHook g_hook;

int DefaultButton(unsigned type) {
  const unsigned kind = type & 0xF;
  const bool second = (type & MB_DEFBUTTON2) != 0;
  if (kind == MB_OKCANCEL) return second ? IDCANCEL : IDOK;
  if (kind == MB_YESNO) return second ? IDNO : IDYES;
  return IDOK;
}

// SDL wants UTF-8; narrow literals here are CP932, so button labels are u8 literals.
const char* Utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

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

int MessageBox(HWND owner, const char* text, const char* caption, unsigned type) {
  text = text ? text : "";
  caption = caption ? caption : "";
  {
    std::lock_guard<std::mutex> guard(g_hookLock);
    if (g_hook) return g_hook(text, caption, type);
  }
  if (IsHeadless()) {
    std::string line = std::string("[") + caption + "] " + text + "\n";
    DebugWrite(line.c_str());
    return DefaultButton(type);
  }
  const std::string utext = Cp932ToUtf8(text);
  const std::string ucaption = Cp932ToUtf8(caption);
  SDL_MessageBoxButtonData buttons[2];
  int count = 0;
  const unsigned kind = type & 0xF;
  const int def = DefaultButton(type);
  auto add = [&](int id, const char* label) {
    buttons[count].buttonid = id;
    buttons[count].text = label;
    buttons[count].flags = 0;
    if (id == def) buttons[count].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (id == IDCANCEL || id == IDNO) buttons[count].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    ++count;
  };
  if (kind == MB_OKCANCEL) {
    add(IDOK, "OK");
    add(IDCANCEL, Utf8(u8"キャンセル"));
  } else if (kind == MB_YESNO) {
    add(IDYES, Utf8(u8"はい"));
    add(IDNO, Utf8(u8"いいえ"));
  } else {
    add(IDOK, "OK");
  }
  SDL_MessageBoxData data{};
  data.window = SdlWindowOf(owner);
  data.flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  data.title = ucaption.c_str();
  data.message = utext.c_str();
  data.numbuttons = count;
  data.buttons = buttons;
  int pressed = def;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    std::string line = std::string("[") + caption + "] " + text + "\n";
    DebugWrite(line.c_str());
    return def;
  }
  return pressed < 0 ? (kind == MB_OK ? IDOK : IDCANCEL) : pressed;
}

}  // namespace plat
