#pragma once
// The dialogs over the game test kit: small frame and button pictures written with kivo-lyr, the
// game's text styles, the scenario's cancel key mapped as its key configuration maps it, and
// modal runs driven by a per-frame script inside an application of their own.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/interfaces/job.h"
#include "engine/interfaces/sprite.h"
#include "tests/support/game_test.h"

class DialogTest : public GameTest {
 protected:
  void SetUp() override;

  // The four pictures (frame, buttons, yes/no frame, select frame) under the data folder.
  void WritePictures();

  // Runs body as the application's main routine; before each of its frames, onFrame(n) (n from
  // 0) may inject input or look at the windows. Answers true when a quit ended the routine.
  bool RunModal(const std::function<void()>& body, const std::function<void(int)>& onFrame,
                std::uint32_t frameMs = 16);

  // The first job of type W directly under the root, or null.
  template <class W>
  W* Find() {
    IKRootJob* root = Root();
    KivoJobEnum* it = root->BeginChildren();
    W* found = nullptr;
    while (IKJob* job = root->NextChild(it))
      if (!found) found = dynamic_cast<W*>(job);
    root->EndChildren(it);
    return found;
  }
  // The windows directly under the root.
  int RootChildren();

  // The pointer to the centre of a window's child (of the window itself for null).
  static void PointAt(IKSprite* window, IKSprite* child);

  // A close button press on the window, asked "終了してもよろしいですか？" as the program asks.
  void EnableCloseToQuit();

  TempDir data_;
};
