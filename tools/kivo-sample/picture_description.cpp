/*
 * Reads a picture description one line at a time and draws it onto a Canvas, while the cells,
 * layer and option statements are gathered as plain text for the layer tool. DrawPicture gives a
 * Reader a local Picture. Run splits each line into words and hands it to Statement. Shapes go
 * through Shape into Canvas::FillShape, using the current paint, the clip and the cell offset. The
 * canvas is made lazily at the first drawing statement, so size and cells must come before it.
 * Templates and "cell * {" bodies run through nested Run calls that share the reader's state.
 */
#include "tools/kivo-sample/picture_description.h"

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "tools/common/description_words.h"

namespace sample_gen {

namespace {

// Caps each side given by size. For cells it caps the strip width (cell width times count) and the
// cell height.
constexpr int kMaxSide = 8192;
// The canvas holds 16 bytes a pixel; a shadow needs a second one.
constexpr long kMaxPixels = 1L << 22;
// Template refuses when depth reaches this. Every template call and every replay of a "cell * {"
// body runs one level deeper, so both count toward it.
constexpr int kMaxTemplateDepth = 4;
// Templates are a few lines; anything larger is a mistake.
constexpr std::size_t kMaxTemplateBytes = 1 << 20;

// A recursive-descent parser: Sum handles + and -, Product handles * and /, and Primary handles
// numbers, parentheses and unary minus. For "(30-20)/2", Primary sees '(' and calls Sum, which
// gives 30-20 = 10; the ')' is consumed; then Product sees '/' and divides by 2 to give 5.
struct ExprParser {
  const std::string& s;
  std::size_t i = 0;
  int depth = 0;
  bool ok = true;
  double Primary() {
    if (i < s.size() && s[i] == '(') {
      // Nesting of parentheses and unary minus is capped at 16 so that recursion stays bounded.
      if (++depth > 16) return ok = false, 0;
      ++i;
      const double v = Sum();
      if (i >= s.size() || s[i] != ')') return ok = false, 0;
      ++i;
      // Dropped after the closing parenthesis, so only nesting counts toward the cap and
      // parentheses side by side do not.
      --depth;
      return v;
    }
    if (i < s.size() && s[i] == '-') {
      if (++depth > 16) return ok = false, 0;
      ++i;
      const double v = -Primary();
      --depth;
      return v;
    }
    const std::size_t start = i;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
    // A word with no digit here, such as a letter or an empty word, fails.
    if (start == i) return ok = false, 0;
    const std::string digits = s.substr(start, i - start);
    char* end = nullptr;
    // Only the run of digits and dots is parsed. In "1.2.3", strtod stops at ".3", so end is not
    // at the terminator and the word fails; a lone "." fails the same way.
    const double v = std::strtod(digits.c_str(), &end);
    if (*end) ok = false;
    return v;
  }
  double Product() {
    double v = Primary();
    // The loop stops at the first error. The caller sees ok false and ignores the value.
    while (ok && i < s.size() && (s[i] == '*' || s[i] == '/')) {
      const char op = s[i++];
      const double r = Primary();
      // Division by zero fails the whole expression instead of giving infinity.
      if (op == '/' && r == 0) return ok = false, 0;
      v = op == '*' ? v * r : v / r;
    }
    return v;
  }
  double Sum() {
    double v = Product();
    while (ok && i < s.size() && (s[i] == '+' || s[i] == '-')) {
      const char op = s[i++];
      const double r = Product();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
};

// Packs 6 or 8 hex digits, either case, into an RRGGBBAA word. Six digits get alpha FF appended,
// so "FF8000" becomes 0xFF8000FF. Any other length or character fails.
bool Colour(const std::string& w, Rgba* out) {
  if (w.size() != 6 && w.size() != 8) return false;
  std::uint32_t v = 0;
  for (char c : w) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return false;
    v = v << 4 | static_cast<std::uint32_t>(d);
  }
  if (w.size() == 6) v = v << 8 | 0xFF;
  *out = FromRgbaWord(v);
  return true;
}

// Holds everything that persists from statement to statement: the file and line used in error
// messages, the picture size, the cell geometry, the cell being drawn, the current paint and font,
// and the layer instances seen so far.
class Reader {
 public:
  Reader(const PictureServices& services, Picture* out) : services_(services), out_(out) {}

  // firstLine lets a replayed "cell *" body report the line numbers it had in its own file.
  bool Run(const std::string& text, const std::string& file, int depth, int firstLine = 1) {
    std::istringstream in(text);
    std::string line;
    int lineNo = firstLine - 1;
    std::string repeated;  // the body of "cell * {", drawn once in every cell
    int repeatLine = 0;
    bool repeating = false;
    while (std::getline(in, line)) {
      ++lineNo;
      // Reset on every line because a nested Run for a template or a cell body overwrites file_
      // and line_.
      file_ = file;
      line_ = lineNo;
      std::vector<std::string> w;
      if (!tool_cli::SplitWords(line, &w)) return Fail("unclosed quote");
      if (w.empty()) {
        // Blank lines are kept in the body so that line numbers still match when it is replayed.
        if (repeating) repeated += "\n";
        continue;
      }
      // While a body is being collected, every line except one that starts with "}" is stored raw.
      // It is checked only when replayed, so an inner "}" ends the collection early.
      if (repeating && w[0] != "}") {
        repeated += line + "\n";
        continue;
      }
      if (repeating) {
        repeating = false;
        // The body is replayed once per cell with inCell_ and cellIndex_ set. The closing "}" is
        // consumed here and never reaches Statement.
        for (int k = 0; k < cells_; ++k) {
          inCell_ = true;
          cellIndex_ = k;
          if (!Run(repeated, file, depth + 1, repeatLine)) return false;
          inCell_ = false;
        }
        file_ = file;
        line_ = lineNo;
        continue;
      }
      if (w[0] == "cell" && w.size() == 3 && w[1] == "*" && w[2] == "{") {
        if (inCell_) return Fail("cell blocks do not nest");
        if (cellW_ == 0) return Fail("cell * before cells");
        // The canvas is made before collection, which fixes the picture's size at this point.
        if (!Draw()) return false;
        repeating = true;
        repeated.clear();
        repeatLine = lineNo + 1;
        continue;
      }
      if (!Statement(w, depth)) return false;
    }
    file_ = file;
    if (repeating) return Fail("cell block not closed");
    // Checked only at the top level, so a template may open or close a "cell K {" block for its
    // caller.
    if (depth == 0 && inCell_) return Fail("cell block not closed");
    return true;
  }

  // A description with no drawing still gets a blank canvas, sized by size or cells.
  bool Finish() {
    if (!out_->canvas && !MakeCanvas()) return false;
    return true;
  }

  std::string error;

 private:
  // Uses the file and line current at the time of failure. In a template that is the template
  // file's line.
  bool Fail(const std::string& why) {
    error = file_ + ":" + std::to_string(line_) + ": " + why;
    return false;
  }

  bool Num(const std::string& w, double* v) {
    if (!Expression(w, v)) return Fail("bad number " + w);
    return true;
  }
  bool Nums(const std::vector<std::string>& w, std::size_t from, std::size_t count, double* v) {
    if (w.size() < from + count) return Fail("too few numbers for " + w[0]);
    for (std::size_t k = 0; k < count; ++k)
      if (!Num(w[from + k], &v[k])) return false;
    return true;
  }
  // Expression already bounds the value to ±1e6, so the cast to int fits once fractions are
  // refused.
  bool Int(const std::string& w, int* v) {
    double d = 0;
    if (!Num(w, &d)) return false;
    if (d != std::floor(d)) return Fail("not a whole number: " + w);
    *v = static_cast<int>(d);
    return true;
  }
  // The count includes the keyword itself.
  bool Count(const std::vector<std::string>& w, std::size_t n) {
    if (w.size() != n) return Fail("wrong number of words for " + w[0]);
    return true;
  }

  // Without size, the picture is the strip of cells in one row: "cells 64 32 4" gives 256 x 32.
  // The limit of 1<<22 pixels admits 2048 x 2048 but refuses 4096 x 2048.
  bool MakeCanvas() {
    if (width_ == 0) {
      if (cellW_ == 0) return Fail("the picture has no size (size or cells first)");
      width_ = cellW_ * cells_;
      height_ = cellH_;
    }
    if (static_cast<long>(width_) * height_ > kMaxPixels) return Fail("the picture is too large");
    out_->canvas = std::make_unique<Canvas>(width_, height_);
    return true;
  }

  Canvas* Draw() {
    if (!out_->canvas && !MakeCanvas()) return nullptr;
    return out_->canvas.get();
  }

  // Inside cell K, drawing is clipped to x from K*cellW to (K+1)*cellW and y from 0 to cellH. For
  // example, cellW 64 and K 2 give 128..192.
  Clip CurrentClip() const {
    Clip c{0, 0, out_->canvas->Width(), out_->canvas->Height()};
    if (inCell_) c = {cellIndex_ * cellW_, 0, (cellIndex_ + 1) * cellW_, cellH_};
    return c;
  }
  // Only x is shifted, because the cells lie side by side in a single row.
  float Ox() const { return inCell_ ? static_cast<float>(cellIndex_ * cellW_) : 0; }

  // Rewrites the statement with every number evaluated to a whole number and the name and text
  // words quoted, with inner quotes doubled. "layer face 0 0 0 (32*2) 32" becomes `layer "face" 0
  // 0 0 64 32`. A word that fails to evaluate refuses the statement before its word count is
  // checked.
  bool Lyr(const std::vector<std::string>& w) {
    // Numbers are worked out here so that kivo-lyr sees plain whole numbers.
    std::string line = w[0];
    for (std::size_t k = 1; k < w.size(); ++k) {
      const bool isNumber = !(w[0] == "option" && k == 3) && !((w[0] == "layer" || w[0] == "option") && k == 1);
      if (isNumber) {
        int v = 0;
        if (!Int(w[k], &v)) return false;
        line += " " + std::to_string(v);
      } else {
        std::string q = "\"";
        for (char c : w[k]) q += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += " " + q + "\"";
      }
    }
    if (w[0] == "cells") {
      if (!Count(w, 4)) return false;
      if (out_->canvas) return Fail("cells must come before drawing");
      int v[3] = {};
      for (int k = 0; k < 3; ++k)
        if (!Int(w[1 + k], &v[k])) return false;
      // The strip width, cell width times count, is computed in long so that the product cannot
      // overflow before it is compared.
      if (v[0] < 1 || v[1] < 1 || v[2] < 1 || v[0] * static_cast<long>(v[2]) > kMaxSide || v[1] > kMaxSide)
        return Fail("bad cells");
      cellW_ = v[0], cellH_ = v[1], cells_ = v[2];
    } else if (w[0] == "layer") {
      if (!Count(w, 7)) return false;
      int inst = 0;
      if (!Int(w[2], &inst)) return false;
      // Each layer name keeps its own set, so instance 0 may appear under different names but only
      // once under each.
      auto& seen = instances_[w[1]];
      if (inst < 0 || seen.count(inst)) return Fail("layer " + w[1] + " instance " + w[2] + " given twice or negative");
      seen.insert(inst);
    } else if (!Count(w, 4)) {
      return false;
    }
    out_->lyrText += line + "\n";
    out_->hasLyr = true;
    return true;
  }

  // Callers pass bounds and an inside test in the description's coordinates. Shape moves the
  // bounds and the gradient's x0 and x1 right by the cell offset, then moves each test point back,
  // so the test never sees the offset.
  bool Shape(float x0, float y0, float x1, float y1, const std::function<bool(float, float)>& inside) {
    Canvas* c = Draw();
    if (!c) return false;
    const float ox = Ox();
    Paint p = paint_;
    p.x0 += ox, p.x1 += ox;
    c->FillShape(x0 + ox, y0, x1 + ox, y1, CurrentClip(), [&](float x, float y) { return inside(x - ox, y); }, p);
    return true;
  }

  // A point is inside when it lies in the rectangle and within r of the nearest point of the
  // rectangle shrunk by r. r is capped at half the shorter side. For 0 0 10 10 with r 3, (0.5,
  // 0.5) clamps to (3, 3), where the squared distance 12.5 exceeds 9, so it is outside; (5, 0.5)
  // clamps to (5, 3), giving 6.25, so it is inside.
  static bool InRRect(float x, float y, double rx, double ry, double rw, double rh, double r) {
    if (x < rx || y < ry || x >= rx + rw || y >= ry + rh) return false;
    r = std::min(r, std::min(rw, rh) / 2);
    const double cx = std::clamp(static_cast<double>(x), rx + r, rx + rw - r);
    const double cy = std::clamp(static_cast<double>(y), ry + r, ry + rh - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  }

  // Even-odd ray casting to the right. j trails i, so the first pass tests the closing edge from
  // the last point back to the first.
  static bool InPolygon(float x, float y, const std::vector<double>& pts) {
    bool in = false;
    const std::size_t n = pts.size() / 2;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const double xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  }

  bool PolygonShape(const std::vector<double>& pts) {
    // The sentinels are replaced by the first point, so the bounds become the points' own extent.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (std::size_t k = 0; k + 1 < pts.size(); k += 2) {
      x0 = std::min(x0, pts[k]), x1 = std::max(x1, pts[k]);
      y0 = std::min(y0, pts[k + 1]), y1 = std::max(y1, pts[k + 1]);
    }
    return Shape(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1),
                 [&](float x, float y) { return InPolygon(x, y, pts); });
  }

  // The stops are "P:C" words after the coordinates. P is an expression from 0 to 1, equal
  // positions may repeat but may not descend, and at least two stops are needed. For example,
  // "gradient linear 0 0 0 100 0:000000 1:FFFFFF". The coordinates stay in description space;
  // Shape adds the cell offset.
  bool Gradient(const std::vector<std::string>& w) {
    if (w.size() < 2) return Fail("gradient needs linear or radial");
    Paint p;
    std::size_t first;
    double v[4];
    if (w[1] == "linear") {
      if (!Nums(w, 2, 4, v)) return false;
      p.kind = Paint::Kind::Linear;
      p.x0 = static_cast<float>(v[0]), p.y0 = static_cast<float>(v[1]), p.x1 = static_cast<float>(v[2]),
      p.y1 = static_cast<float>(v[3]);
      first = 6;
    } else if (w[1] == "radial") {
      if (!Nums(w, 2, 3, v)) return false;
      p.kind = Paint::Kind::Radial;
      p.x0 = static_cast<float>(v[0]), p.y0 = static_cast<float>(v[1]), p.radius = static_cast<float>(v[2]);
      first = 5;
    } else {
      return Fail("gradient needs linear or radial");
    }
    for (std::size_t k = first; k < w.size(); ++k) {
      const std::size_t colon = w[k].find(':');
      double pos;
      Rgba c;
      if (colon == std::string::npos || !Expression(w[k].substr(0, colon), &pos) || pos < 0 || pos > 1 ||
          !Colour(w[k].substr(colon + 1), &c))
        return Fail("bad gradient stop " + w[k]);
      if (!p.stops.empty() && pos < p.stops.back().first) return Fail("gradient stops must ascend");
      p.stops.push_back({static_cast<float>(pos), c});
    }
    if (p.stops.size() < 2) return Fail("a gradient needs two stops");
    // Replaces the whole paint, so a later color statement discards the gradient.
    paint_ = p;
    return true;
  }

  bool Template(const std::vector<std::string>& w, int depth) {
    if (w.size() < 2) return Fail("template needs a name");
    if (depth >= kMaxTemplateDepth) return Fail("templates nested too deep");
    // Only letters, digits and underscore are allowed, so the name cannot hold a path separator or
    // a dot.
    for (char c : w[1])
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return Fail("unknown template " + w[1]);
    std::string body;
    const plat::ReadResult read =
        plat::ReadNativeFile((services_.templates / (w[1] + ".tpl")).string(), kMaxTemplateBytes, &body);
    if (read == plat::ReadResult::Missing) return Fail("unknown template " + w[1]);
    if (read != plat::ReadResult::Ok) return Fail("cannot read templates/" + w[1] + ".tpl");
    std::string text;
    for (std::size_t i = 0; i < body.size(); ++i) {
      // "$1" to "$9" take the words after the name, w[2] to w[10], inserted as they are and
      // without quotes. With the body "rect $1 $2 50 20", "template button 10 20" gives "rect 10
      // 20 50 20". A '$' before any other character stays unchanged.
      if (body[i] == '$' && i + 1 < body.size() && body[i + 1] >= '1' && body[i + 1] <= '9') {
        const std::size_t k = static_cast<std::size_t>(body[i + 1] - '0') + 1;
        if (k >= w.size()) return Fail("template " + w[1] + " needs argument $" + std::string(1, body[i + 1]));
        text += w[k];
        ++i;
      } else {
        text += body[i];
      }
    }
    // The nested Run leaves the template's file and line behind, so the caller's are saved here
    // and restored afterwards.
    const std::string file = file_;
    const int line = line_;
    if (!Run(text, "templates/" + w[1] + ".tpl", depth + 1)) return false;
    file_ = file, line_ = line;
    return true;
  }

  bool Statement(const std::vector<std::string>& w, int depth) {
    const std::string& s = w[0];
    double v[8];
    // Closes only a "cell K {" block. The closing brace of a "cell *" block is consumed by Run.
    if (s == "}") {
      if (!inCell_) return Fail("} without a cell block");
      inCell_ = false;
      return true;
    }
    if (s == "cell") {
      if (!Count(w, 3) || !Int(w[1], &cellIndex_)) return false;
      if (w[2] != "{") return Fail("expected: cell K {");
      if (inCell_) return Fail("cell blocks do not nest");
      if (cellW_ == 0 || cellIndex_ < 0 || cellIndex_ >= cells_) return Fail("no cell " + w[1]);
      // Drawing in a cell fixes the canvas size, as any drawing does.
      if (!Draw()) return false;
      inCell_ = true;
      return true;
    }
    if (s == "size") {
      int a = 0, b = 0;
      if (!Count(w, 3) || !Int(w[1], &a) || !Int(w[2], &b)) return false;
      if (a < 1 || b < 1 || a > kMaxSide || b > kMaxSide) return Fail("bad size");
      // Refused once any drawing has made the canvas, because its size can no longer change.
      if (out_->canvas) return Fail("size must come first");
      width_ = a, height_ = b;
      return true;
    }
    if (s == "cells" || s == "layer" || s == "option") return Lyr(w);
    if (s == "template") return Template(w, depth);
    if (s == "color") {
      if (!Count(w, 2)) return false;
      Rgba c;
      if (!Colour(w[1], &c)) return Fail("bad colour " + w[1]);
      paint_ = Paint{};
      paint_.colour = c;
      return true;
    }
    if (s == "gradient") return Gradient(w);
    if (s == "rect") {
      if (!Count(w, 5) || !Nums(w, 1, 4, v)) return false;
      return Shape(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[0] + v[2]),
                   static_cast<float>(v[1] + v[3]),
                   [&](float x, float y) { return x >= v[0] && y >= v[1] && x < v[0] + v[2] && y < v[1] + v[3]; });
    }
    if (s == "rrect" || s == "frame") {
      const bool ring = s == "frame";
      if (!Count(w, ring ? 7 : 6) || !Nums(w, 1, ring ? 6 : 5, v)) return false;
      const double t = ring ? v[5] : 0;
      return Shape(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[0] + v[2]),
                   static_cast<float>(v[1] + v[3]), [&](float x, float y) {
                     if (!InRRect(x, y, v[0], v[1], v[2], v[3], v[4])) return false;
                     // The ring removes an inner rounded rectangle inset by T whose radius is R-T,
                     // never below 0. "frame 0 0 100 50 8 2" keeps the outer shape of radius 8
                     // minus the shape at 2,2 of 96 x 46 with radius 6.
                     return !ring || !InRRect(x, y, v[0] + t, v[1] + t, v[2] - 2 * t, v[3] - 2 * t, std::max(0.0, v[4] - t));
                   });
    }
    if (s == "ellipse") {
      if (!Count(w, 5) || !Nums(w, 1, 4, v)) return false;
      if (v[2] <= 0 || v[3] <= 0) return Fail("an ellipse needs positive radii");
      return Shape(static_cast<float>(v[0] - v[2]), static_cast<float>(v[1] - v[3]), static_cast<float>(v[0] + v[2]),
                   static_cast<float>(v[1] + v[3]), [&](float x, float y) {
                     const double dx = (x - v[0]) / v[2], dy = (y - v[1]) / v[3];
                     return dx * dx + dy * dy <= 1;
                   });
    }
    if (s == "polygon") {
      // w.size() must be odd, so the coordinates come in pairs, with at least six of them.
      if (w.size() < 7 || (w.size() - 1) % 2) return Fail("a polygon needs three or more points");
      std::vector<double> pts(w.size() - 1);
      for (std::size_t k = 1; k < w.size(); ++k)
        if (!Num(w[k], &pts[k - 1])) return false;
      return PolygonShape(pts);
    }
    if (s == "star") {
      if ((w.size() != 6 && w.size() != 7) || !Nums(w, 1, w.size() - 1, v)) return false;
      // The point count is truncated, so 5.9 gives 5.
      const int n = static_cast<int>(v[2]);
      if (n < 3 || n > 64) return Fail("a star has 3 to 64 points");
      // The default of -90 degrees puts the first outer point at (CX, CY-ROUTER).
      const double rot = (w.size() == 7 ? v[5] : -90) * M_PI / 180;
      std::vector<double> pts;
      // The 2N vertices alternate between outer (even k) and inner radii, each 180/N degrees
      // apart.
      for (int k = 0; k < 2 * n; ++k) {
        const double r = k % 2 ? v[4] : v[3];
        const double a = rot + M_PI * k / n;
        pts.push_back(v[0] + r * std::cos(a));
        pts.push_back(v[1] + r * std::sin(a));
      }
      return PolygonShape(pts);
    }
    if (s == "line") {
      if (!Count(w, 6) || !Nums(w, 1, 5, v)) return false;
      const double dx = v[2] - v[0], dy = v[3] - v[1], len = std::hypot(dx, dy), hw = v[4] / 2;
      if (len <= 0 || v[4] <= 0) return Fail("a line needs a length and a width");
      const double nx = -dy / len * hw, ny = dx / len * hw;
      return PolygonShape({v[0] + nx, v[1] + ny, v[2] + nx, v[3] + ny, v[2] - nx, v[3] - ny, v[0] - nx, v[1] - ny});
    }
    if (s == "noise") {
      if (!Count(w, 3) || !Nums(w, 1, 2, v)) return false;
      Canvas* c = Draw();
      if (!c) return false;
      c->Noise(CurrentClip(), static_cast<float>(v[0]), static_cast<std::uint32_t>(v[1]));
      return true;
    }
    if (s == "blur") {
      int r;
      if (!Count(w, 2) || !Int(w[1], &r)) return false;
      if (r < 0 || r > 64) return Fail("blur radius from 0 to 64");
      Canvas* c = Draw();
      if (!c) return false;
      c->Blur(CurrentClip(), r);
      return true;
    }
    if (s == "shadow" || s == "glow") {
      const bool glow = s == "glow";
      const std::size_t n = glow ? 1 : 3;
      if (w.size() < n + 2 || w.size() > n + 3 || !Nums(w, 1, n, v)) return false;
      Rgba c;
      if (!Colour(w[n + 1], &c)) return Fail("bad colour " + w[n + 1]);
      // The strength defaults to 1 for shadow and 2 for glow. A glow has no offset, so R is v[0]
      // for glow and v[2] for shadow.
      double strength = glow ? 2 : 1;
      if (w.size() == n + 3 && !Num(w[n + 2], &strength)) return false;
      const int r = static_cast<int>(v[n - 1]);
      if (r < 0 || r > 64) return Fail("radius from 0 to 64");
      Canvas* canvas = Draw();
      if (!canvas) return false;
      canvas->ShadowBehind(CurrentClip(), glow ? 0 : static_cast<float>(v[0]), glow ? 0 : static_cast<float>(v[1]),
                           r, c, static_cast<float>(strength));
      return true;
    }
    // Places an earlier picture with nearest sampling taken at pixel centres, clipped to the
    // current clip. When W is twice the source width, destination columns 0, 1 and 2 read source
    // columns 0, 0 and 1.
    if (s == "image") {
      if (w.size() != 4 && w.size() != 6) return Fail("expected: image PATH X Y [W H]");
      if (!Nums(w, 2, w.size() - 2, v)) return false;
      int iw = 0, ih = 0;
      std::vector<std::uint32_t> px;
      if (!services_.loadImage || !services_.loadImage(w[1], &iw, &ih, &px)) return Fail("no picture " + w[1]);
      Canvas* c = Draw();
      if (!c) return false;
      const double dw = w.size() == 6 ? v[2] : iw, dh = w.size() == 6 ? v[3] : ih;
      if (dw < 1 || dh < 1 || iw < 1 || ih < 1) return Fail("an image needs a size of at least 1");
      const Clip clip = CurrentClip();
      const double ox = v[0] + Ox();
      for (int y = std::max(clip.y0, static_cast<int>(v[1])); y < std::min<double>(clip.y1, v[1] + dh); ++y)
        for (int x = std::max(clip.x0, static_cast<int>(ox)); x < std::min<double>(clip.x1, ox + dw); ++x) {
          const int sx = std::clamp(static_cast<int>((x - ox + 0.5) * iw / dw), 0, iw - 1);
          const int sy = std::clamp(static_cast<int>((y - v[1] + 0.5) * ih / dh), 0, ih - 1);
          const std::uint32_t p = px[static_cast<std::size_t>(sy) * iw + sx];
          // Rotates the stored ARGB word into RRGGBBAA for FromRgbaWord.
          c->Over(x, y, FromRgbaWord((p << 8) | (p >> 24)), 1);
        }
      return true;
    }
    if (s == "font") {
      int size;
      if (!Count(w, 4) || !Int(w[2], &size)) return false;
      if (size < 6 || size > 200) return Fail("font size from 6 to 200");
      // Later text statements copy these values, so a font change does not affect text already
      // drawn.
      text_.face = w[1], text_.size = size, text_.description = w[3];
      return true;
    }
    if (s == "text") {
      if (w.size() != 4 && w.size() != 5) return Fail("expected: text X Y \"TEXT\" [left|center|right]");
      if (!Nums(w, 1, 2, v)) return false;
      if (text_.size == 0) return Fail("text before any font statement");
      // The copy starts with text_'s alignment, which is 0 (left), unless the fifth word sets it.
      TextRequest r = text_;
      r.x = static_cast<float>(v[0] + Ox()), r.y = static_cast<float>(v[1]), r.text = w[3];
      if (w.size() == 5) {
        if (w[4] == "left") r.align = 0;
        else if (w[4] == "center") r.align = 1;
        else if (w[4] == "right") r.align = 2;
        else return Fail("alignment is left, center or right");
      }
      Canvas* c = Draw();
      if (!c) return false;
      std::string why;
      if (!services_.drawText || !services_.drawText(r, CurrentClip(), c, &why)) return Fail(why);
      return true;
    }
    return Fail("unknown statement " + s);
  }

  // A reference, so the services given to DrawPicture must outlive the Reader.
  const PictureServices& services_;
  Picture* out_;
  std::string file_;
  int line_ = 0;
  int width_ = 0, height_ = 0, cellW_ = 0, cellH_ = 0, cells_ = 1;
  bool inCell_ = false;
  int cellIndex_ = 0;
  Paint paint_;
  TextRequest text_;
  // Per layer name, the instance numbers already given, used to refuse repeats.
  std::map<std::string, std::set<int>> instances_;
};

}  // namespace

// The whole word must be consumed, so "2)" and "1e3" fail where the parser stops. The value must
// also be finite and within ±1e6.
bool Expression(const std::string& word, double* out) {
  ExprParser p{word};
  const double v = p.Sum();
  if (!p.ok || p.i != word.size() || !std::isfinite(v) || v < -1e6 || v > 1e6) return false;
  *out = v;
  return true;
}

bool DrawPicture(const std::string& text, const std::string& fileName, const PictureServices& services, Picture* out,
                 std::string* error) {
  // Drawing goes into a local picture, so *out is left untouched on failure.
  Picture local;
  Reader reader(services, &local);
  if (!reader.Run(text, fileName, 0) || !reader.Finish()) {
    // Every refusal names the file, even one that left no reason of its own.
    *error = reader.error.empty() ? fileName + ": the description cannot be drawn" : reader.error;
    return false;
  }
  *out = std::move(local);
  return true;
}

}  // namespace sample_gen
