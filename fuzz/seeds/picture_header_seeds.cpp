// Seeds for the picture header reader: one picture of each form it knows, from the test fixtures'
// writers (PNG, sequential and progressive JPEG, BMP with and without a palette).
#include <string>

#include "fuzz/fuzz_support.h"
#include "tests/data/picture_fixtures.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path dir = argv[1];
  fuzz::WriteFile(dir / "rgba.png", fixture::Png(fixture::kRgba, 5, 3));
  fuzz::WriteFile(dir / "solid.jpg", fixture::Jpeg(17, 9, 200, 40, 10));
  fuzz::WriteFile(dir / "progressive444.jpg", fixture::JpegNoise(fixture::kJpegProgressive444, 9, 9));
  fuzz::WriteFile(dir / "restart.jpg", fixture::JpegNoise(fixture::kJpegRestart, 17, 9));
  fuzz::WriteFile(dir / "bottom_up24.bmp", fixture::Bmp(24, 5, 3, false));
  fuzz::WriteFile(dir / "palette8.bmp", fixture::Bmp8(6, 2));
  return 0;
}
