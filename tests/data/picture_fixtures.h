#pragma once
// Small picture files written in the tests: PNG through libpng, JPEG through libjpeg, BMP by hand.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// PNG colour types as libpng numbers them.
enum PngKind { kRgba, kRgb, kGrey, kPaletteTrns, kGrey16 };

// A width x height PNG whose pixel (x, y) is Colour(x, y) (0xAARRGGBB) reduced to the kind.
std::string Png(PngKind kind, int width, int height, bool interlaced = false);
std::uint32_t Colour(int x, int y);
// The palette picture's entries: index (x + y) % 3, entry 1 half transparent.
std::uint32_t PaletteColour(int index);

// A solid-colour JPEG, baseline or progressive.
std::string Jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool progressive = false);
// JPEG forms: Huffman-coded 4:2:0 baseline, progressive, greyscale, with a restart marker after
// every MCU, progressive 4:4:4; and arithmetic-coded baseline.
enum JpegForm { kJpegBaseline, kJpegProgressive, kJpegGrey, kJpegRestart, kJpegProgressive444, kJpegArithmetic };
// A width x height JPEG of noise in the form: every block costs many bits.
std::string JpegNoise(JpegForm form, int width, int height);
// Four-component JPEGs as image editors write them, with Adobe's marker (stored bytes inverted: 255
// is no ink), in CMYK or YCCK; and CMYK without the marker.
enum JpegInkForm { kJpegCmyk, kJpegYcck, kJpegCmykUnmarked };
// A width x height JPEG of 16 x 16 patches, left to right and then down, each of the stored bytes
// (C, M, Y, K) of the next entry of inks, repeating.
std::string JpegInk(JpegInkForm form, bool progressive, int width, int height,
                    const std::vector<std::array<std::uint8_t, 4>>& inks);

// A BMP of Colour(x, y): 24-bit bottom-up, or 32-bit (top-down when asked, alpha kept).
std::string Bmp(int bits, int width, int height, bool topDown);
// An 8-bit BMP whose pixel (x, y) is palette entry (x + 2 * y) % 4 of BmpPalette.
std::string Bmp8(int width, int height);
std::uint32_t BmpPalette(int index);

// A PNG of only signature, IHDR (with a valid CRC) and IEND: for size limits.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height);

}  // namespace fixture
