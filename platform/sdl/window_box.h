#pragma once
// The message box asked inside a window of ours, for when the system's box cannot be shown
// (message_box.h), and the button rules both boxes share.
#include <string>

#include "platform/message_box.h"

namespace plat {

struct BoxButton {
  int id;             // IDOK, IDCANCEL, ...
  const char* label;  // CP932
};
// The buttons of a box type, left to right; answers their count (1 or 2).
int BoxButtons(unsigned type, BoxButton out[2]);
// The button Enter presses at first.
int DefaultButton(unsigned type);
// The answer that changes nothing: Cancel, No, or OK for a plain notice (also Escape's).
int HarmlessButton(unsigned type);
// The label (CP932) of a button of the type; empty for one it does not have.
const char* ButtonLabel(unsigned type, int id);

// Asks in the window (restored first when minimised) and puts the button chosen in *answer. False,
// with *why, when the box cannot be shown there (no window, no font). A termination request ends
// it with HarmlessButton, says so in *why and is left pending. probe: the test's (null in a player's run).
bool AskInWindow(HWND window, const char* text, const char* caption, unsigned type, const WindowBoxProbe* probe,
                 int* answer, std::string* why);

}  // namespace plat
