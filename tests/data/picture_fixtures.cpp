/*
 * Builds image files in memory for decoder tests. PNGs go through libpng with a write callback
 * into a string, JPEGs through libjpeg's memory destination, and BMPs and a header-only PNG are
 * assembled byte by byte. Pixel values come from Colour, PaletteColour and BmpPalette, so tests
 * can compute the expected colour of any pixel. Each file builder returns the file's bytes as a
 * std::string.
 */
#include "tests/data/picture_fixtures.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "engine/data/lyr_form.h"
#include "platform/byte_order.h"

namespace fixture {
namespace {

// libpng's write callback, set in Png. The io pointer is the output string, so encoded bytes are
// appended as libpng produces them.
void Append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// libpng requires a flush callback, but a string needs none.
void NoFlush(png_structp) {}

// The low bytes of v, least significant first (1 to 4 of them).
void Le(std::string* s, std::uint32_t v, int bytes) {
  std::uint8_t b[4];
  // PutU32LE fills all four bytes and only the first `bytes` are kept, so bytes = 2 with v =
  // 0x0102 appends 02 01.
  byte_order::PutU32LE(b, 0, v);
  s->append(reinterpret_cast<const char*>(b), static_cast<std::size_t>(bytes));
}
void Be(std::string* s, std::uint32_t v) { byte_order::AppendU32BE(s, v); }

}  // namespace

// Packs alpha, red, green and blue from the top byte down. For x = 1 and y = 2 it gives alpha 90,
// red 30, green 80 and blue 171.
std::uint32_t Colour(int x, int y) {
  return (static_cast<std::uint32_t>(40 + 50 * x) << 24) | (static_cast<std::uint32_t>(10 + 20 * x) << 16) |
         (static_cast<std::uint32_t>(30 + 25 * y) << 8) | static_cast<std::uint32_t>(200 - 7 * x - 11 * y);
}

std::uint32_t PaletteColour(int index) {
  // The top byte is alpha and the rest RGB; Png splits them into tRNS and PLTE entries.
  const std::uint32_t table[3] = {0xFF102030, 0x80405060, 0xFFA0B0C0};
  return table[index % 3];
}

std::string Png(PngKind kind, int width, int height, bool interlaced) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, Append, NoFlush);
  // kGrey and kGrey16 both fall to greyscale; kGrey16 differs only in its 16-bit depth.
  const int type = kind == kRgba ? PNG_COLOR_TYPE_RGBA : kind == kRgb ? PNG_COLOR_TYPE_RGB
                   : kind == kPaletteTrns ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, width, height, kind == kGrey16 ? 16 : 8, type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (kind == kPaletteTrns) {
    png_color pal[3];
    png_byte trans[3];
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t c = PaletteColour(i);
      pal[i] = {static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)};
      trans[i] = static_cast<png_byte>(c >> 24);
    }
    png_set_PLTE(png, info, pal, 3);
    png_set_tRNS(png, info, trans, 3, nullptr);
  }
  png_write_info(png, info);
  std::vector<std::vector<png_byte>> rows(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = Colour(x, y);
      // Grey forms use the green byte. kGrey16 puts it as the high byte with 0x7F below, since PNG
      // stores 16-bit samples most significant first.
      const png_byte a = c >> 24, r = c >> 16, g = c >> 8, b = c;
      auto& row = rows[y];
      switch (kind) {
        case kRgba: row.insert(row.end(), {r, g, b, a}); break;
        case kRgb: row.insert(row.end(), {r, g, b}); break;
        case kGrey: row.push_back(g); break;
        case kGrey16: row.insert(row.end(), {g, 0x7F}); break;
        // Palette pixels cycle through the three entries by (x + y) % 3.
        case kPaletteTrns: row.push_back(static_cast<png_byte>((x + y) % 3)); break;
      }
    }
  }
  // png_write_image takes row pointers; rows keeps their data alive until it returns.
  std::vector<png_bytep> ptrs;
  for (auto& r : rows) ptrs.push_back(r.data());
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

namespace {

// Encodes pixels (rows of width samples of `components` bytes in the colour space) at quality 95;
// tune sets the rest after libjpeg's defaults.
std::string EncodeJpeg(int width, int height, int components, J_COLOR_SPACE space,
                       const std::vector<unsigned char>& pixels, const std::function<void(jpeg_compress_struct*)>& tune) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = components;
  // The colour space must be set before jpeg_set_defaults, which derives component settings from
  // it. tune runs after defaults and quality so its changes are not reset.
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  tune(&c);
  jpeg_start_compress(&c, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * components;
  while (c.next_scanline < c.image_height) {
    // libjpeg takes a non-const row but only reads it; next_scanline × stride selects the row.
    JSAMPROW p = const_cast<unsigned char*>(pixels.data() + c.next_scanline * stride);
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  // mem and size are final after jpeg_finish_compress. The bytes are copied before the
  // library-allocated buffer is freed.
  std::string out(reinterpret_cast<const char*>(mem), size);
  jpeg_destroy_compress(&c);
  std::free(mem);
  return out;
}

// Encodes pixels (rows of width samples of 1 or 3 bytes) in the form.
std::string EncodeJpeg(JpegForm form, int width, int height, const std::vector<unsigned char>& pixels) {
  const bool grey = form == kJpegGrey;
  return EncodeJpeg(width, height, grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB, pixels, [form](jpeg_compress_struct* c) {
    // Setting every sampling factor to 1 removes chroma subsampling.
    if (form == kJpegProgressive444)
      for (int i = 0; i < c->num_components; ++i) c->comp_info[i].h_samp_factor = c->comp_info[i].v_samp_factor = 1;
    if (form == kJpegProgressive || form == kJpegProgressive444) jpeg_simple_progression(c);
    // Restart interval 1 puts a restart marker after every MCU.
    if (form == kJpegRestart) c->restart_interval = 1;
    if (form == kJpegArithmetic) c->arith_code = TRUE;
  });
}

}  // namespace

std::string Jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool progressive) {
  std::vector<unsigned char> pixels;
  for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {r, g, b});
  return EncodeJpeg(progressive ? kJpegProgressive : kJpegBaseline, width, height, pixels);
}

std::string JpegInk(JpegInkForm form, bool progressive, int width, int height,
                    const std::vector<std::array<std::uint8_t, 4>>& inks) {
  std::vector<unsigned char> pixels;
  // Inks fill 16 × 16 blocks row by row, cycling through the list. For example, width 40 gives
  // across = 3, and pixel (20, 17) takes ink 4 modulo inks.size().
  const int across = (width + 15) / 16;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto& ink = inks[static_cast<std::size_t>((y / 16) * across + x / 16) % inks.size()];
      pixels.insert(pixels.end(), ink.begin(), ink.end());
    }
  return EncodeJpeg(width, height, 4, JCS_CMYK, pixels, [form, progressive](jpeg_compress_struct* c) {
    // libjpeg writes Adobe's marker for both spaces; YCCK with its luma sampled 2 x 2, as editors save it.
    jpeg_set_colorspace(c, form == kJpegYcck ? JCS_YCCK : JCS_CMYK);
    if (form == kJpegYcck) c->comp_info[0].h_samp_factor = c->comp_info[0].v_samp_factor = 2;
    if (form == kJpegCmykUnmarked) c->write_Adobe_marker = FALSE;
    if (progressive) jpeg_simple_progression(c);
  });
}

std::string JpegNoise(JpegForm form, int width, int height) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * (form == kJpegGrey ? 1 : 3));
  // A fixed-seed linear congruential sequence, taking the top byte of each state, gives the same
  // noise every run.
  std::uint32_t state = 12345;
  for (unsigned char& p : pixels) {
    state = state * 1664525u + 1013904223u;
    p = static_cast<unsigned char>(state >> 24);
  }
  return EncodeJpeg(form, width, height, pixels);
}

std::uint32_t BmpPalette(int index) {
  // Entries are 0x00RRGGBB; written little-endian they become blue, green, red, zero.
  const std::uint32_t table[4] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
  return table[index % 4];
}

namespace {

std::string BmpHeaders(int bits, int width, int height, std::uint32_t paletteBytes, std::uint32_t pixelBytes) {
  std::string s = "BM";
  // The pixels start after the 14-byte file header, the 40-byte info header and the palette.
  const std::uint32_t offset = 14 + 40 + paletteBytes;
  Le(&s, offset + pixelBytes, 4);
  Le(&s, 0, 4);
  Le(&s, offset, 4);
  Le(&s, 40, 4);
  Le(&s, static_cast<std::uint32_t>(width), 4);
  Le(&s, static_cast<std::uint32_t>(height), 4);
  Le(&s, 1, 2);
  Le(&s, static_cast<std::uint32_t>(bits), 2);
  // Compression, image size, both resolutions and both colour counts are left zero.
  for (int i = 0; i < 6; ++i) Le(&s, 0, 4);
  return s;
}

}  // namespace

std::string Bmp(int bits, int width, int height, bool topDown) {
  // Rows pad to a multiple of four bytes, so width 3 at 24 bits is 9 bytes stored as 12.
  const int stride = (width * bits / 8 + 3) & ~3;
  // A negative height marks top-down rows; otherwise the last row is written first.
  std::string s = BmpHeaders(bits, width, topDown ? -height : height, 0, static_cast<std::uint32_t>(stride * height));
  for (int r = 0; r < height; ++r) {
    const int y = topDown ? r : height - 1 - r;
    std::string row;
    // Low bytes of Colour: 24 bits give blue, green, red, and 32 bits add alpha.
    for (int x = 0; x < width; ++x) Le(&row, Colour(x, y), bits / 8);
    row.resize(static_cast<std::size_t>(stride), '\0');
    s += row;
  }
  return s;
}

std::string Bmp8(int width, int height) {
  const int stride = (width + 3) & ~3;
  std::string s = BmpHeaders(8, width, height, 16, static_cast<std::uint32_t>(stride * height));
  // Offset 46 (14 + 32) is the info header's colours-used field.
  s.replace(46, 4, std::string("\x04\0\0\0", 4));  // four colours used
  for (int i = 0; i < 4; ++i) Le(&s, BmpPalette(i), 4);
  for (int r = 0; r < height; ++r) {
    const int y = height - 1 - r;
    std::string row;
    // Indices cycle by (x + 2y) % 4, with rows stored bottom-up.
    for (int x = 0; x < width; ++x) row.push_back(static_cast<char>((x + 2 * y) % 4));
    row.resize(static_cast<std::size_t>(stride), '\0');
    s += row;
  }
  return s;
}

std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  // A signature and IHDR followed straight by IEND with no image data, so only the header can be
  // read.
  std::string s(reinterpret_cast<const char*>(lyr::kPngSignature), 8);
  std::string ihdr = "IHDR";
  Be(&ihdr, width);
  Be(&ihdr, height);
  ihdr += std::string("\x08\x06\0\0\0", 5);
  Be(&s, 13);
  s += ihdr;
  // A chunk CRC covers type and data but not the length, so it is computed over ihdr, which starts
  // with the type.
  Be(&s, lyr::ChunkCrc(reinterpret_cast<const std::uint8_t*>(ihdr.data()), ihdr.size()));
  Be(&s, 0);
  s += "IEND";
  Be(&s, lyr::ChunkCrc(reinterpret_cast<const std::uint8_t*>("IEND"), 4));
  return s;
}

}  // namespace fixture
