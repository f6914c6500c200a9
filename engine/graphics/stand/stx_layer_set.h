#pragma once
// What a standing-character file composes for one costume and face: the costume picture with its
// place, and the face frames (each already laid over the costume). Copies share the pictures.
#include <string>
#include <vector>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/geometry.h"
#include "engine/runtime/object/ref_ptr.h"

struct StxLayer {
  ref_ptr<IKBg> image;
  KivoRect rect = {0, 0, 0, 0};  // on the character, in screen coordinates
};

struct StxLayerSet {
  KivoRect fileRect = {0, 0, 0, 0};
  KivoRect clothRect = {0, 0, 0, 0};
  ref_ptr<IKBg> clothImage;
  std::vector<StxLayer> frames;
  std::string option;  // of the face's first layer; "eye" makes it blink
};
