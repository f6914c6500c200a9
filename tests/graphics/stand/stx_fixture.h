#pragma once
// Standing characters for the tests: a fixture character made of generated parts, built either
// in memory (StxBuilder, for files of any shape, damaged ones included) or through kivo-stx.
//
// The fixture character, in screen coordinates:
//   costumes "制服" and "私服" (layers "body_a", "body_b"): 200 x 400 at (150, 100), a head disc
//     over a body, transparent around them; each costume has its own head and body colours;
//   face 1: "smile", 60 x 40 at (220, 140);
//   face 2: "eye_open" (option "eye"), "eye_half" (60 x 40 at (220, 140)) and "eye_closed"
//     (60 x 20 at (220, 150));
//   face 3: the same three layers led by "eye_half", which has no option.
// A face layer is opaque in its top half (eyes) and transparent below, where the head shows.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/interfaces/bg_mng.h"
#include "engine/interfaces/cdb.h"
#include "engine/interfaces/geometry.h"
#include "tests/support/screen_test.h"

namespace stx_fixture {

inline constexpr KivoRect kClothRect = {150, 100, 350, 500};
inline constexpr KivoRect kFaceRect = {220, 140, 280, 180};
inline constexpr KivoRect kClosedRect = {220, 150, 280, 170};

struct Cloth {
  const char* name;   // CP932
  const char* layer;
  std::uint32_t head;
  std::uint32_t body;
};
inline constexpr Cloth kUniform = {"制服", "body_a", 0xFFF0C8A0u, 0xFF2040C0u};
inline constexpr Cloth kCasual = {"私服", "body_b", 0xFFE0B090u, 0xFF30A050u};

struct FaceLayer {
  const char* name;
  KivoRect rect;
  std::uint32_t colour;
  const char* option;  // null: none
};
inline constexpr FaceLayer kSmile = {"smile", kFaceRect, 0xFF803010u, nullptr};
inline constexpr FaceLayer kEyeOpen = {"eye_open", kFaceRect, 0xFF102040u, "eye"};
inline constexpr FaceLayer kEyeHalf = {"eye_half", kFaceRect, 0xFF402010u, nullptr};
inline constexpr FaceLayer kEyeClosed = {"eye_closed", kClosedRect, 0xFF601010u, nullptr};

// Pixel (x, y) of a costume picture (ARGB), in its own coordinates.
std::uint32_t ClothPixel(const Cloth& c, int x, int y);
// Pixel of a face layer picture: the layer colour in the top half, clear below.
std::uint32_t FacePixel(const FaceLayer& f, int x, int y);

// A PNG file's bytes for a picture of width x height whose pixel (x, y) is pixel(x, y).
template <class F>
std::string PngBytes(int width, int height, F pixel);
std::string PngOf(const std::vector<std::uint32_t>& pixels, int width, int height);
std::string ClothPng(const Cloth& c);
// An all-black grey PNG of any size, compressed a row at a time: a few hundred KB at 8192 x 8192.
std::string ZeroPng(int width, int height);
std::string FacePng(const FaceLayer& f);

// An info tree and members, packed into an archive in memory (needs the secure module).
class StxBuilder {
 public:
  StxBuilder();
  IKCDBNode* Info() { return info_.Get(); }
  void Rect(const char* path, const KivoRect& r);
  // A layer node "LayerInfo/<name>/0" with filename "<name>.png", its rect and option, and the
  // member holding bytes.
  void Layer(const char* name, const KivoRect& rect, const std::string& bytes, const char* option = nullptr);
  void Member(const std::string& name, const std::string& bytes) { members_[name] = bytes; }
  void Face(std::int32_t face, std::int32_t base, const std::vector<std::string>& layers);
  void ClothLayer(std::int32_t base, const char* cloth, const char* layer);
  // Leaves out the "info" member.
  void WithoutInfo() { withInfo_ = false; }
  std::string Bytes();

 private:
  ref_ptr<IKCDBNode> info_;
  std::map<std::string, std::string> members_;
  bool withInfo_ = true;
};

// The whole fixture character (both costumes, faces 1 to 3), the file rectangle (100, 50, 400, 550).
StxBuilder FixtureCharacter();

// The fixture's description for kivo-stx, with its parts written into dir ("eye_half" as a ".lyr"
// made by kivo-lyr). Answers the description's path.
std::string WriteFixtureDescription(const std::string& dir, const std::string& lyrTool);

// ScreenTest with the secure module and a published image manager.
class StxTest : public ScreenTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool HasBox(const std::string& text) const;
  // bytes written to a file of the temporary folder; its path (CP932 = ASCII here).
  std::string WriteStx(const std::string& name, const std::string& bytes);

  TempDir dir_;
  ref_ptr<IKBgMng> bgMng_;
};

template <class F>
std::string PngBytes(int width, int height, F pixel) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
  return PngOf(pixels, width, height);
}

}  // namespace stx_fixture
