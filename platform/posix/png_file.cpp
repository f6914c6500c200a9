// PNG reading and writing over libpng. libpng reports errors by longjmp out of its calls, so each
// call sequence runs in one function with no C++ object whose destructor a jump would skip; the
// rows go into storage owned by the caller. Writing encodes into memory first, so a failed
// encoding never reaches the file. Limits are checked from the header before any
// pixel storage is made.
#include "platform/png_file.h"

#include <png.h>

#include <cstring>
#include <limits>

#include "platform/files.h"

namespace plat {
namespace {

// Read cursor over the encoded bytes; at counts what libpng has consumed and stays at or below
// size.
struct Reader {
  const unsigned char* data;
  std::size_t size;
  std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  // Comparing against size - at cannot overflow the way at + n could; a request past the end
  // leaves through png_error to the setjmp in DecodeInto, which returns false.
  if (n > r->size - r->at) png_error(png, "truncated");
  std::memcpy(out, r->data + r->at, n);
  r->at += n;
}

// Decodes into rows (made by the caller, sized after the header check through the callback).
bool DecodeInto(Reader* reader, PngPicture* pic, std::vector<png_bytep>* rows, std::vector<std::uint32_t>* pixels) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns non-zero when any later libpng call raises an error, and control comes back
  // here to free both structures.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, reader, &ReadFromMemory);
  // These limits make libpng itself reject oversized headers. Each ancillary chunk allocation is
  // capped at 8 MiB (8 << 20 bytes).
  png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // The pixel count is multiplied in long long so that two large 32-bit sides cannot wrap around
  // before the comparison.
  if (w == 0 || h == 0 || w > static_cast<png_uint_32>(kMaxPngSide) || h > static_cast<png_uint_32>(kMaxPngSide) ||
      static_cast<long long>(w) * h > kMaxPngPixels)
    png_error(png, "size");
  const int type = png_get_color_type(png, info);
  // The transforms below bring every colour type and depth to 8-bit samples with alpha. 16-bit
  // input is cut to 8 bits, palette entries are expanded, grey is widened to three channels, and
  // tRNS becomes alpha. The filler adds an opaque 0xFF where no alpha exists.
  if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);  // memory B, G, R, A
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // The returned pass count is not needed: png_read_image then performs the deinterlacing passes
  // itself.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // After the transforms each row must be exactly four bytes per pixel; any other layout would
  // write past the rows pointing into pixels.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "layout");
  pixels->assign(static_cast<std::size_t>(w) * h, 0);
  rows->resize(h);
  // Row y points y * w words into pixels, so pixels must not be resized until png_read_image has
  // returned.
  for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = reinterpret_cast<png_bytep>(pixels->data() + std::size_t{y} * w);
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // The size is set only after a full decode; any earlier error has already jumped out.
  pic->width = static_cast<int>(w);
  pic->height = static_cast<int>(h);
  return true;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  // Each chunk libpng emits is appended, so bytes holds the complete file once png_write_end
  // returns.
  out->insert(out->end(), data, data + n);
}

// Output is in memory, so a flush has nothing to do.
void FlushNothing(png_structp) {}

bool EncodeTo(std::vector<unsigned char>* bytes, const std::uint32_t* pixels, int width, int height, int pitch, bool alpha,
              std::vector<png_byte>* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, &WriteToMemory, &FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const int channels = alpha ? 4 : 3;
  for (int y = 0; y < height; ++y) {
    // pitch is in bytes, so each row start is computed on a byte pointer before it is viewed as
    // 32-bit pixels.
    const auto* src = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const unsigned char*>(pixels) +
                                                             static_cast<std::ptrdiff_t>(y) * pitch);
    png_byte* out = row->data();
    for (int x = 0; x < width; ++x, out += channels) {
      // Source words hold A in bits 24-31, then R, G, B; 0x80FF2010 gives R 0xFF, G 0x20, B 0x10
      // and, with alpha, A 0x80.
      out[0] = static_cast<png_byte>(src[x] >> 16);
      out[1] = static_cast<png_byte>(src[x] >> 8);
      out[2] = static_cast<png_byte>(src[x]);
      if (alpha) out[3] = static_cast<png_byte>(src[x] >> 24);
    }
    png_write_row(png, row->data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool DecodePng(const void* data, std::size_t size, PngPicture* out) {
  // Anything shorter than the 8-byte signature, or not starting with it, is refused before libpng
  // is set up.
  if (!data || !out || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) return false;
  Reader reader{static_cast<const unsigned char*>(data), size, 0};
  PngPicture pic;
  std::vector<png_bytep> rows;
  // The decode writes into pic.pixels, so *out is replaced only when decoding succeeds.
  if (!DecodeInto(&reader, &pic, &rows, &pic.pixels)) return false;
  *out = std::move(pic);
  return true;
}

bool ReadPng(const char* path, PngPicture* out) {
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return false;
  std::vector<unsigned char> bytes;
  unsigned char buf[65536];
  bool ok = true;
  for (;;) {
    // A short read marks end of file or an error; ferror below separates the two.
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    bytes.insert(bytes.end(), buf, buf + n);
    // Reading stops once more than 256 MiB (256 << 20 bytes) has been collected.
    if (bytes.size() > (256u << 20)) ok = false;  // no PNG within the limits is this large
    if (n < sizeof buf || !ok) break;
  }
  ok = ok && !std::ferror(f);
  CloseFile(f);
  return ok && DecodePng(bytes.data(), bytes.size(), out);
}

bool WritePng(const char* path, const std::uint32_t* pixels, int width, int height, int pitch, bool alpha) {
  // pitch must cover four bytes per pixel: a width of 100 needs a pitch of at least 400.
  if (!path || !pixels || width < 1 || height < 1 || width > kMaxPngSide || height > kMaxPngSide ||
      pitch < width * 4)
    return false;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
  std::vector<unsigned char> bytes;
  if (!EncodeTo(&bytes, pixels, width, height, pitch, alpha, &row)) return false;
  // The file is replaced only with a complete encoding held in memory.
  return ReplaceFile(path, bytes.data(), bytes.size());
}

}  // namespace plat
