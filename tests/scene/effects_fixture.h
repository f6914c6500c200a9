#pragma once
// The effect tags' fixture: the scene kit with the scenario's script errors captured in a log,
// and effect lines built by hand the way the interpreter builds them.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/mem_stream.h"
#include "tests/scene/scene_fixture.h"

class EffectsTest : public SceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  using Params = std::initializer_list<std::pair<const char*, const char*>>;
  // An effect line: the String "command", the Strings of "param" and the Long "sys/lifetime".
  static ref_ptr<IKCDBNode> Line(const char* command, Params params, std::int32_t lifetime = 0);
  // Appends the line to the page's "effect/line".
  static void AddLine(IKCDBNode* page, const char* command, Params params);
  // The script errors reported since the last call, one a line.
  std::vector<std::string> TakeMessages();
  // What a shown page's end does to continual effects: the lines go, every entry ages.
  void EndPage();

  ref_ptr<KivoMemStream> log_;
};
