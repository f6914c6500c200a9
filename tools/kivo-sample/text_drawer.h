#pragma once
// Text for the picture generator: UTF-8 turned into the engine's CP932, each glyph dressed by the
// font maker from a font-set description and laid over the canvas.
#include <map>
#include <string>
#include <utility>

#include "engine/interfaces/font.h"
#include "engine/runtime/object/ref_ptr.h"
#include "tools/kivo-sample/canvas.h"
#include "tools/kivo-sample/picture_description.h"

namespace sample_gen {

class TextDrawer final {
 public:
  // False with a reason for text that is not CP932, a face that does not load, a bad
  // description or a character the face lacks.
  bool Draw(const TextRequest& request, const Clip& clip, Canvas* canvas, std::string* why);

 private:
  IKFont* FontFor(const std::string& faceCp932, int size);
  ref_ptr<IKFontMaker> maker_;
  std::map<std::pair<std::string, int>, ref_ptr<IKFont>> fonts_;
};

}  // namespace sample_gen
