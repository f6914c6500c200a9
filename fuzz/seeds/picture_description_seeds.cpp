// Seeds for the picture-description and sound-recipe reader: a few descriptions using every
// statement, and a recipe.
#include <string>

#include "fuzz/fuzz_support.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  // The first two seeds are picture descriptions and the third is a sound recipe. The first uses
  // cells, layers, an option and cell blocks for "*" and cell 1. The second sets a plain size and
  // draws shapes, effects, an image placed with the expression "(64-8)/2", and text.
  const std::string seeds[] = {
      "cells 40 20 3\nlayer %parts 0 0 0 40 20\noption %zoom 0 \"stretch;false\"\n"
      "gradient linear 0 0 0 20 0:2c4c94d8 0.5:163070e0 1:0c1c4ae8\ncell * {\nrrect 1 1 38 18 6\n}\n"
      "cell 1 {\ncolor ffd090ff\nframe 0 0 40 20 6 2\nglow 3 ffa040ff 2\n}\n",
      "size 64 48\ngradient radial 32 24 30 0:ffffffff 1:00000000\nrect 0 0 64 48\nellipse 32 24 10 8\n"
      "polygon 0 48 20 30 40 40 64 48\nstar 32 20 5 12 5 -90\nline 0 0 63 47 1.5\nnoise 0.05 7\nblur 2\n"
      "shadow 2 3 4 00000080\nimage pic/x.lyr 4 4 (64-8)/2 20\nfont \"MS Gothic\" 12 \"<font>\"\ntext 2 2 \"A\" center\n",
      "length 0.2\nenvelope 0.01 0.05 0.5 0.05\nlowpass 2000\npan -0.5\ntone sine 0 0.1 440 880 0.3\n"
      "notes square 0 0.05 0.1 \"C4 E4*2 - G4\"\nvoice 0 200 0.3 \"aiueo\"\nloop\n",
  };
  int n = 0;
  // Written as description_0 to description_2 in the output folder.
  for (const std::string& seed : seeds) fuzz::WriteFile(dir / ("description_" + std::to_string(n++)), seed);
  return 0;
}
