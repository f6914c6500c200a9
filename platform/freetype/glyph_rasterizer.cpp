// Face names to faces: our alias table first, then fontconfig, whose answer is checked (it
// substitutes rather than fail: without the table "ＭＳ ゴシック" comes back as DejaVu Sans).
#include "platform/glyph_rasterizer.h"

#include <map>
#include <mutex>
#include <set>

#include "platform/debug_output.h"
#include "platform/freetype/face_match.h"
#include "platform/freetype/ft_face.h"

namespace plat {

GlyphFace::~GlyphFace() = default;

namespace {

constexpr const char* kDefaultFamily = "IPAGothic";
constexpr const char* kDefaultPackage = "fonts-ipafont-gothic";

struct State {
  std::mutex lock;
  FakeGlyphSource* fake = nullptr;
  std::map<std::string, ft::FaceFile> matched;  // family -> file (found families only)
  std::set<std::string> reported;               // missing families already reported
  std::set<std::string> logged;                 // unknown names already logged
};

State& S() {
  static auto* s = new State();
  return *s;
}

// GDI's rules over the fake's glyphs.
class FakeFace final : public GlyphFace {
 public:
  explicit FakeFace(const FakeGlyphSource* source) : source_(source) {}
  const GlyphFaceMetrics& Metrics() const override { return source_->metrics; }
  const std::string& Family() const override { return family_; }
  std::uint32_t Render(std::uint32_t code, GlyphBitmapMetrics* metrics, std::uint32_t bufferSize,
                       void* buffer) override {
    auto found = source_->glyphs.find(code);
    if (found == source_->glyphs.end()) return kGlyphError;
    const FakeGlyph& g = found->second;
    if (metrics) *metrics = g.metrics;
    if (g.bits.empty()) return 0;
    const std::uint64_t size = std::uint64_t{(g.metrics.blackBoxX + 31) / 32 * 4} * g.metrics.blackBoxY;
    if (g.bits.size() != size) return kGlyphError;
    if (!buffer) return static_cast<std::uint32_t>(size);
    if (bufferSize < size) return kGlyphError;
    std::copy(g.bits.begin(), g.bits.end(), static_cast<std::uint8_t*>(buffer));
    return static_cast<std::uint32_t>(size);
  }

 private:
  const FakeGlyphSource* source_;
  std::string family_ = "Fake";
};

// The file of a family, remembering what was found.
bool FindFamily(State& s, const std::string& family, ft::FaceFile* out) {
  auto found = s.matched.find(family);
  if (found != s.matched.end()) {
    *out = found->second;
    return true;
  }
  if (!ft::MatchFamily(family, out)) return false;
  s.matched[family] = *out;
  return true;
}

void ReportMissing(State& s, const char* family, const char* package, MissingGlyphFamily* missing) {
  if (!missing) return;
  missing->family = family;
  missing->package = package;
  missing->first = s.reported.insert(family).second;
}

}  // namespace

std::unique_ptr<GlyphFace> OpenGlyphFace(const char* cp932Name, std::int32_t height, MissingGlyphFamily* missing) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  const std::string name = cp932Name ? cp932Name : "";
  if (s.fake) {
    s.fake->openedNames.push_back(name);
    s.fake->openedHeights.push_back(height);
    return std::make_unique<FakeFace>(s.fake);
  }
  if (height <= 0 || height > 8192) return nullptr;
  const char* package = nullptr;
  const char* family = ft::MappedFamily(name, &package);
  ft::FaceFile file;
  if (family) {
    if (!FindFamily(s, family, &file)) {
      ReportMissing(s, family, package, missing);
      return nullptr;
    }
  } else if (name.empty() || !FindFamily(s, name, &file)) {
    if (s.logged.insert(name).second) {
      DebugWrite(("font: no face named \"" + name + "\"; " + kDefaultFamily + " is used\n").c_str());
    }
    if (!FindFamily(s, kDefaultFamily, &file)) {
      ReportMissing(s, kDefaultFamily, kDefaultPackage, missing);
      return nullptr;
    }
  }
  std::shared_ptr<ft::SizedFace> face = ft::OpenSizedFace(file, height);
  if (!face) {
    ReportMissing(s, file.family.c_str(), package ? package : kDefaultPackage, missing);
    return nullptr;
  }
  return std::make_unique<ft::FtGlyphFace>(std::move(face));
}

void ClearGlyphFaceCache() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.matched.clear();
  s.reported.clear();
  s.logged.clear();
  ft::ClearSizedFaces();
}

void UseFakeGlyphSource(FakeGlyphSource* source) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.fake = source;
}

}  // namespace plat
