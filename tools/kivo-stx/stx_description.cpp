/*
 * Parses a line-by-line text description into a tree of settings and a list of picture parts to
 * pack. Each statement is split into words, checked, and written to the tree at once under
 * LayerInfo or StxInfo, while maps kept beside the loop catch repeated names and unknown layers.
 * Layers must come before the cloth and faceset lines that name them, because those look the name
 * up in the layer map as they are read. Facesets are only recorded during the loop and are checked
 * afterwards against their face's base and, through FaceFits, against every costume of that base.
 * Last, the character rectangle is written, taken from a rect line or from the box around all
 * layers.
 */
#include "tools/kivo-stx/stx_description.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "engine/graphics/stand/stx_budget.h"
#include "platform/files.h"
#include "platform/png_file.h"
#include "platform/text_codec.h"
#include "tools/common/description_words.h"

namespace {

using tool_cli::Number;
using tool_cli::SplitWords;

// A name as the game stores it; false when it is not valid text or would break a tree path.
bool Name(const std::string& utf8, std::string* out) {
  // Slashes of either kind are refused because the name becomes one segment of tree paths such as
  // "LayerInfo/NAME/0" and of the member name "layer/NAME.png".
  if (utf8.empty() || utf8.find_first_of("/\\") != std::string::npos) return false;
  *out = plat::Utf8ToCp932(utf8);
  // The input is not empty here, so an empty conversion is taken as text that could not be
  // converted.
  return !out->empty();
}

// Writes X0 Y0 X1 Y1 into slots 0 to 3 of the node's "rect" long array, creating the array when it
// is absent; r must point to four values.
void SetRect(IKCDBNode* node, const std::int32_t* r) {
  IKCDBDataLongArray* rect = node->GetOrCreateLongArray("rect");
  for (int i = 0; i < 4; ++i) rect->Set(r[i], i);
}

// Kept for each layer so that facesets can be checked against the budget, and the default
// rectangle worked out, after the loop.
struct Layer {
  std::int32_t rect[4];  // the picture's size at its place
};

// A faceset line held back until every statement is read; line lets a failure found later name the
// statement that caused it.
struct Faceset {
  int line;
  std::int32_t base;
  std::int32_t face;
  std::vector<std::string> layers;
};

// What the game spends composing the face with the costume (StxFaceBudget, as KivoStxFile::GetData
// counts it): the costume picture, each layer's picture and frame, and the costume's copy when the
// face has one layer.
bool FaceFits(const Layer& cloth, const std::vector<const Layer*>& face) {
  // Width and height are taken in 64 bits so that X1 - X0 cannot overflow for coordinates near the
  // int32 limits.
  auto w = [](const Layer& l) { return std::int64_t{l.rect[2]} - l.rect[0]; };
  auto h = [](const Layer& l) { return std::int64_t{l.rect[3]} - l.rect[1]; };
  StxFaceBudget budget;
  bool ok = budget.Add(w(cloth), h(cloth));
  // Each face layer is added twice, once for its picture and once for its frame; && stops adding
  // after the first refusal.
  for (const Layer* l : face) ok = ok && budget.Add(w(*l), h(*l)) && budget.Add(w(*l), h(*l));
  // A one-layer face adds the costume, the layer twice and the costume again, four Adds in all; a
  // two-layer face adds 1 + 2 x 2 = 5.
  return ok && (face.size() != 1 || budget.Add(w(cloth), h(cloth)));
}

}  // namespace

// Statements write into tree and parts as soon as they are read, so after a false return both may
// already hold part of the output.
bool BuildStxInfo(const std::string& text, const std::filesystem::path& folder, IKCDBNode* tree,
                  std::vector<StxPart>* parts, std::string* error) {
  std::map<std::string, Layer> layers;                // by Shift-JIS name
  std::map<std::int32_t, std::int32_t> faceBases;     // face number -> base
  std::vector<Faceset> facesets;
  std::set<std::pair<std::int32_t, std::int32_t>> faces;  // (base, face) given by a faceset
  // (base, Shift-JIS name) -> (name as written, layer)
  std::map<std::pair<std::int32_t, std::string>, std::pair<std::string, std::string>> cloths;
  // Stays false unless a rect line was given; a later rect line replaces an earlier one.
  bool haveRect = false;
  std::int32_t rect[4] = {};
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // fail reports whatever lineNo holds, which is why the checks after the loop set lineNo before
  // calling it.
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<std::string> w;
    if (!SplitWords(line, &w)) return fail("unclosed quote");
    if (w.empty()) continue;
    const std::string& op = w[0];
    if (op == "rect" || op == "set") {
      std::int32_t r[4];
      if (w.size() != 5 || !Number(w[1], &r[0]) || !Number(w[2], &r[1]) || !Number(w[3], &r[2]) ||
          !Number(w[4], &r[3]))
        return fail("expected: " + op + " X0 Y0 X1 Y1");
      if (op == "rect") {
        std::copy(r, r + 4, rect);
        haveRect = true;
      } else {
        // Written at once under the reserved name "%%set", and a repeated set line overwrites it;
        // this is why a layer may not be called "%%set".
        SetRect(tree->GetOrCreateNode("LayerInfo/%%set/0"), r);
      }
    } else if (op == "layer") {
      std::string name;
      std::int32_t x = 0, y = 0;
      if ((w.size() != 5 && w.size() != 6) || !Number(w[3], &x) || !Number(w[4], &y))
        return fail("expected: layer NAME FILE X Y [OPTION]");
      if (!Name(w[1], &name) || name == "%%set") return fail("bad layer name " + w[1]);
      if (layers.count(name)) return fail("layer " + w[1] + " is declared twice");
      const std::filesystem::path file = folder / w[2];
      std::string bytes;
      // The read is capped at kMaxStxSourceBytes.
      if (plat::ReadNativeFile(file.string(), kMaxStxSourceBytes, &bytes) != plat::ReadResult::Ok)
        return fail("cannot read " + w[2]);
      StxPart stored;
      // The file's bytes are stored unchanged; decoding only serves to check the picture and
      // measure its size.
      stored.bytes.assign(bytes.begin(), bytes.end());
      plat::PngPicture picture;
      if (!plat::DecodePng(stored.bytes.data(), stored.bytes.size(), &picture))
        return fail(w[2] + " is not a readable PNG or .lyr picture");
      // The comparison is exact, so any other extension, ".LYR" included, is stored as ".png".
      const std::string ext = file.extension().string() == ".lyr" ? ".lyr" : ".png";
      stored.member = "layer/" + name + ext;
      // Checks the picture on its own against the side limit before it is combined with any other.
      if (!StxFaceBudget().Fits(picture.width, picture.height))
        return fail(w[2] + " is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                    "; a layer picture is at most " + std::to_string(StxFaceBudget::kMaxSide) + " a side");
      // A 300 x 500 picture placed at (100, 20) gives the rectangle {100, 20, 400, 520}.
      Layer l = {{x, y, x + picture.width, y + picture.height}};
      IKCDBNode* node = tree->GetOrCreateNode(("LayerInfo/" + name + "/0").c_str());
      node->GetOrCreateString("filename")->Set(stored.member.c_str());
      SetRect(node, l.rect);
      if (w.size() == 6) node->GetOrCreateString("option")->Set(plat::Utf8ToCp932(w[5]).c_str());
      // Recorded so that later cloth and faceset lines can find the layer by its Shift-JIS name.
      layers[name] = l;
      parts->push_back(std::move(stored));
    } else if (op == "face") {
      std::int32_t n = 0, base = 0;
      if (w.size() != 3 || !Number(w[1], &n) || !Number(w[2], &base)) return fail("expected: face N BASE");
      // The game keeps one base a face; a second base would silently replace the first.
      const auto [known, added] = faceBases.insert({n, base});
      // Repeating a face with the same base is accepted and writes the same value again.
      if (!added && known->second != base) return fail("face " + std::to_string(n) + " is declared twice");
      tree->GetOrCreateLong(("StxInfo/face/" + std::to_string(n)).c_str())->Set(base);
    } else if (op == "cloth") {
      std::int32_t base = 0;
      std::string name, layer;
      if (w.size() != 4 || !Number(w[1], &base)) return fail("expected: cloth BASE NAME LAYER");
      if (!Name(w[2], &name)) return fail("bad cloth name " + w[2]);
      if (!Name(w[3], &layer) || !layers.count(layer)) return fail("unknown layer " + w[3]);
      // The game keeps one layer a costume: the second line would store over the first, while
      // the first's picture stayed packed and in the budget check.
      if (!cloths.insert({{base, name}, {w[2], layer}}).second)
        return fail("cloth " + w[2] + " of base " + std::to_string(base) + " is declared twice");
      const std::string path = "StxInfo/base/" + std::to_string(base) + "/cloth/" + name;
      // The costume's layer goes into slot 0 of a string array kept under its base.
      tree->GetOrCreateStringArray(path.c_str())->Set(layer.c_str(), 0);
    } else if (op == "faceset") {
      std::int32_t base = 0, n = 0;
      if (w.size() < 4 || !Number(w[1], &base) || !Number(w[2], &n)) return fail("expected: faceset BASE N LAYER...");
      // w.size() - 3 is the number of layers; the size is at least 4 here, so there is always at
      // least one.
      if (w.size() - 3 > static_cast<std::size_t>(StxFaceBudget::kMaxFaceLayers))
        return fail("a face holds at most " + std::to_string(StxFaceBudget::kMaxFaceLayers) + " layers");
      // A second line would overwrite the first one's layers only as far as it reaches, leaving a
      // face that neither line gave.
      if (!faces.insert({base, n}).second)
        return fail("face " + std::to_string(n) + " of base " + std::to_string(base) + " is declared twice");
      const std::string path = "StxInfo/base/" + std::to_string(base) + "/face/" + std::to_string(n);
      IKCDBDataStringArray* names = tree->GetOrCreateStringArray(path.c_str());
      Faceset set = {lineNo, base, n, {}};
      for (std::size_t i = 3; i < w.size(); ++i) {
        std::string layer;
        if (!Name(w[i], &layer) || !layers.count(layer)) return fail("unknown layer " + w[i]);
        // The slot is i - 3, so the first layer word goes to frame 0 and the order is kept.
        names->Set(layer.c_str(), static_cast<std::int32_t>(i - 3));
        set.layers.push_back(layer);
      }
      facesets.push_back(std::move(set));
    } else {
      return fail("unknown statement " + op);
    }
  }
  // Checked only after the loop, so face and cloth lines may come after the faceset they concern.
  for (const Faceset& set : facesets) {
    lineNo = set.line;
    const auto found = faceBases.find(set.face);
    // The bases must agree: "face 3 1" together with "faceset 2 3 ..." fails.
    if (found == faceBases.end() || found->second != set.base)
      return fail("face " + std::to_string(set.face) + " has no \"face " + std::to_string(set.face) + " " +
                  std::to_string(set.base) + "\" statement");
    std::vector<const Layer*> face;
    for (const std::string& name : set.layers) face.push_back(&layers.at(name));
    // The map orders by base and then by name, so an empty name finds this base's first costume,
    // and the loop stops at the next base.
    for (auto c = cloths.lower_bound({set.base, std::string()}); c != cloths.end() && c->first.first == set.base; ++c) {
      if (!FaceFits(layers.at(c->second.second), face))
        return fail("face " + std::to_string(set.face) + " with costume " + c->second.first +
                    " makes pictures of more than " + std::to_string(StxFaceBudget::kMaxSide) + " x " +
                    std::to_string(StxFaceBudget::kMaxSide) + " pixels together; the game refuses it");
    }
  }
  if (layers.empty()) {
    // Zero marks an error that belongs to no single line.
    lineNo = 0;
    return fail("no layer");
  }
  if (!haveRect) {
    // Starts from the opposite extremes so that the first layer sets all four sides; layers is not
    // empty at this point.
    rect[0] = rect[1] = INT32_MAX;
    rect[2] = rect[3] = INT32_MIN;
    for (const auto& [name, l] : layers) {
      rect[0] = std::min(rect[0], l.rect[0]);
      rect[1] = std::min(rect[1], l.rect[1]);
      rect[2] = std::max(rect[2], l.rect[2]);
      rect[3] = std::max(rect[3], l.rect[3]);
    }
  }
  SetRect(tree->GetOrCreateNode("StxInfo"), rect);
  return true;
}
