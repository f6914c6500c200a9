#pragma once
// The save and load screen: a modal loop over pages of save slots. Save mode (0) has five pages
// of ten numbered slots ("save/data001.sav" to "save/data050.sav"); load mode (1) adds the
// automatic saves of the groups "history" (page 5) and "autosave" (page 6), newest first, with
// a scroll slider and scroll buttons.
//
// Saving asks first ("上書きセーブしてもよろしいですか？" when a file is there, else
// "セーブしてもよろしいですか？"), writes through the interpreter, and after the first good save of
// a visit writes one automatic save of the group "history". Loading asks
// "ロードしてもよろしいですか？" and hands the file's stream to the interpreter as its pending
// load. The global data is saved on leaving. Escape (or the right button) leaves unless a focus
// lock is held. A quit raised inside passes through with the screen's sprites out of the tree.
#include <cstdint>

// The screen mark each mode sets as its loop starts.
inline constexpr char kSaveScreenMark[] = "save";
inline constexpr char kLoadScreenMark[] = "load";

// True when the player left the screen (also after saves); false when a load was handed to the
// interpreter's pending load, for the caller's loop to restart the run from.
bool OpenSaveLoadScreen(std::int32_t mode);
