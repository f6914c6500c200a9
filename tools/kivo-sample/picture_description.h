#pragma once
// Picture descriptions of the sample game (UTF-8, one statement a line, "#" starts a comment, a
// word in double quotes may hold spaces). Numbers may be small expressions without spaces
// ("W-8", "(H-20)/2"); colours are hex RRGGBB or RRGGBBAA.
//
//   size W H                        the picture's size (default: the strip of "cells")
//   cells W H N | layer NAME I x0 y0 x1 y1 | option NAME I "TEXT"
//                                   the layer information, as kivo-lyr reads it
//   color C                         paint shapes with one colour
//   gradient linear X0 Y0 X1 Y1 P:C P:C ...   paint with a gradient through stops (P from 0 to 1)
//   gradient radial CX CY R P:C P:C ...
//   rect X Y W H | rrect X Y W H R | frame X Y W H R T (a rounded ring T wide)
//   ellipse CX CY RX RY | polygon X Y X Y X Y ... | star CX CY N ROUTER RINNER [DEGREES]
//   line X0 Y0 X1 Y1 WIDTH
//   noise AMOUNT SEED | blur R | shadow DX DY R C | glow R C [STRENGTH]
//                                   work on the whole picture, or the cell being drawn
//   image PATH X Y [W H]            a picture made earlier in this run, by its game path
//   font FACE SIZE "DESCRIPTION"    the face and dress of later text (a font-set description)
//   text X Y "TEXT" [left|center|right]   X is the anchor, Y the top of the line
//   cell K {  ...  }                drawing moved into cell K of the strip and clipped to it
//   cell * {  ...  }                the same drawing in every cell
//   template NAME ARG...            the lines of templates/NAME.tpl with $1, $2 ... replaced
// Shapes are antialiased by 4 x 4 supersampling.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tools/kivo-sample/canvas.h"

namespace sample_gen {

struct TextRequest {
  std::string face;         // UTF-8
  int size = 0;
  std::string description;  // font-set description
  std::string text;         // UTF-8
  float x = 0, y = 0;
  int align = 0;            // 0 left, 1 centre, 2 right
};

struct PictureServices {
  std::filesystem::path templates;  // folder of NAME.tpl
  // Draws text on the canvas inside clip; false with a reason (bad CP932, missing glyph).
  std::function<bool(const TextRequest&, const Clip&, Canvas*, std::string*)> drawText;
  // A picture made earlier in this run, by game path; false when there is none.
  std::function<bool(const std::string&, int*, int*, std::vector<std::uint32_t>*)> loadImage;
};

struct Picture {
  std::unique_ptr<Canvas> canvas;
  std::string lyrText;  // cells / layer / option statements for BuildLyrInfo
  bool hasLyr = false;
};

// Reads and draws the description; false with "FILE:LINE: reason" in *error.
bool DrawPicture(const std::string& text, const std::string& fileName, const PictureServices& services, Picture* out,
                 std::string* error);

// A number or small expression (+ - * / and parentheses, no spaces) within +-1,000,000.
bool Expression(const std::string& word, double* out);

}  // namespace sample_gen
