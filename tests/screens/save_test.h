#pragma once
// The save and load screen's fixture: the menu kit under TZ=UTC, saves written by the real
// interpreter after a page the game showed, file times set by hand, the screen's parts found in
// the tree, and the yes/no question answered as a player would.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/interfaces/job.h"
#include "game/app/game_scene.h"
#include "game/screens/save_slot_list.h"
#include "tests/support/menu_test.h"

class SaveScreenTest : public MenuScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Plays the game from the label until the page whose text holds marker has settled, then
  // runs beforeSave, saves it into each path and writes an automatic save of each group; the run then ends.
  void SaveAt(const char* label, const char* marker, const std::vector<std::string>& paths,
              const std::vector<const char*>& groups = {}, const std::function<void()>& beforeSave = nullptr);
  // False: SaveAt leaves the interpreter at the saved page (its save snapshot kept).
  bool resetAfterSave_ = true;
  // The file's last write, in UTC, in 2005.
  static void SetTime(const std::string& path, int month, int day, int hour, int minute);
  // The group saves in "savestream/", in the order they were made (by name).
  static std::vector<std::string> StreamFiles();

  // A job of type T anywhere under the root (the first in tree order), or null.
  template <class T>
  T* Find() {
    std::vector<T*> all = FindAll<T>();
    return all.empty() ? nullptr : all.front();
  }
  template <class T>
  std::vector<T*> FindAll() {
    std::vector<T*> out;
    Walk(Root(), [&](IKJob* job) {
      if (T* t = dynamic_cast<T*>(job)) out.push_back(t);
    });
    return out;
  }
  // The visible page's slot list, or null.
  SaveSlotList* ShownList();
  // The centre of slot i (0-9) of a page, in screen coordinates.
  KivoPoint SlotCentre(int i);

  // What onFrame does with each yes/no question, in turn: nothing, or answer it 30 frames after
  // it appears (yes by a click on its button, no by Escape); none left: nothing. Each question
  // asked is recorded.
  enum class Answer { kNone, kYes, kNo };
  std::deque<Answer> answers_;
  std::vector<std::string> questions_;
  // Call from onFrame.
  void AnswerQuestions(int frame);

  // Call from onFrame until it answers true: asks for the save screen once the page holding
  // pageText has stood for 120 frames.
  bool RequestSaveOnPage(const char* pageText, int* settled);

  // Runs the script over the game scene playing from the page (the scene opened for the run and
  // closed after it).
  ScreenRun RunFromPage(GameScene* scene, const char* page, const std::string& script, int maxFrames);

  // Frames run since the latest screen mark appeared (-1 before one).
  int SinceMark(int frame);

 private:
  static void Walk(IKJob* job, const std::function<void(IKJob*)>& visit);
  std::string savedTz_;
  bool hadTz_ = false;
  int questionSeen_ = -1;
  Answer answer_ = Answer::kNone;
  std::uint64_t markNumber_ = 0;
  int markFrame_ = -1;
};
