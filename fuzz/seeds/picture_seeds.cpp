// Seeds for the picture loaders: small PNG (every colour type, one interlaced), JPEG (baseline,
// progressive 4:4:4, restart markers, greyscale, arithmetic-coded, CMYK and YCCK) and BMP
// pictures from the test fixtures' writers, and a PNG with a layer description that the build
// turns into a ".lyr" picture with kivo-lyr (written to the folder given second).
#include <string>

#include "fuzz/fuzz_support.h"
#include "tests/data/picture_fixtures.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::filesystem::path dir = argv[1];
  const std::filesystem::path lyr = argv[2];
  using fixture::Png;
  fuzz::WriteFile(dir / "rgba.png", Png(fixture::kRgba, 5, 3));
  fuzz::WriteFile(dir / "rgb_interlaced.png", Png(fixture::kRgb, 9, 9, true));
  fuzz::WriteFile(dir / "grey.png", Png(fixture::kGrey, 4, 2));
  fuzz::WriteFile(dir / "palette.png", Png(fixture::kPaletteTrns, 3, 3));
  fuzz::WriteFile(dir / "grey16.png", Png(fixture::kGrey16, 2, 2));
  fuzz::WriteFile(dir / "solid.jpg", fixture::Jpeg(17, 9, 200, 40, 10));
  fuzz::WriteFile(dir / "progressive444.jpg", fixture::JpegNoise(fixture::kJpegProgressive444, 9, 9));
  fuzz::WriteFile(dir / "restart.jpg", fixture::JpegNoise(fixture::kJpegRestart, 17, 9));
  fuzz::WriteFile(dir / "grey.jpg", fixture::JpegNoise(fixture::kJpegGrey, 9, 5));
  fuzz::WriteFile(dir / "arithmetic.jpg", fixture::JpegNoise(fixture::kJpegArithmetic, 9, 9));
  const std::vector<std::array<std::uint8_t, 4>> inks = {{255, 0, 128, 200}, {10, 250, 90, 255}};
  fuzz::WriteFile(dir / "cmyk.jpg", fixture::JpegInk(fixture::kJpegCmyk, false, 20, 9, inks));
  fuzz::WriteFile(dir / "ycck_progressive.jpg", fixture::JpegInk(fixture::kJpegYcck, true, 20, 9, inks));
  fuzz::WriteFile(dir / "cmyk_unmarked.jpg", fixture::JpegInk(fixture::kJpegCmykUnmarked, false, 9, 9, inks));
  fuzz::WriteFile(dir / "bottom_up24.bmp", fixture::Bmp(24, 5, 3, false));
  fuzz::WriteFile(dir / "top_down32.bmp", fixture::Bmp(32, 3, 2, true));
  fuzz::WriteFile(dir / "palette8.bmp", fixture::Bmp8(6, 2));
  fuzz::WriteFile(lyr / "face.png", Png(fixture::kRgba, 12, 4));
  fuzz::WriteFile(lyr / "face.txt",
                  std::string("cells 4 4 3\nlayer eye 0 0 0 4 2\nlayer eye 1 0 2 4 4\noption mood 0 \"smile\"\n"));
  return 0;
}
