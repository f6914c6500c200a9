// PNG over libpng. libpng reports errors by longjmp, so the functions that call setjmp hold only
// plain C data: every C++ object lives in their callers.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "modules/loader/picture.h"

namespace png_form {
namespace {

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

void ReadFromStream(png_structp png, png_bytep dst, png_size_t count) {
  IKStream* s = static_cast<IKStream*>(png_get_io_ptr(png));
  if (count > 0xFFFFFFFFu || !picture::ReadExact(s, dst, static_cast<std::uint32_t>(count))) png_error(png, "truncated");
}

struct Header {
  png_uint_32 width;
  png_uint_32 height;
  bool alpha;
};

// Reads the header and sets up the conversion to 32-bit blue, green, red, top byte.
bool ReadHeader(png_structp png, png_infop info, Header* h) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &h->width, &h->height, &depth, &colour, &interlace, nullptr, nullptr);
  if (!picture::SizeAllowed(h->width, h->height)) return false;
  const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  h->alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || trns;
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (trns) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!h->alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(h->width) * 4;
}

bool ReadRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

// Frees libpng's structures however the decode ends.
struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

}  // namespace

bool Accepts(IKStream* s) {
  png_byte sig[8];
  return picture::ReadExact(s, sig, 8) && png_sig_cmp(sig, 0, 8) == 0;
}

HRESULT Decode(IKStream* s, IKBg** out) {
  ReadStruct rs;
  rs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!rs.png) return KIVO_E_PICTURE_OBJECT;
  rs.info = png_create_info_struct(rs.png);
  if (!rs.info) return KIVO_E_PICTURE_OBJECT;
  png_set_user_limits(rs.png, picture::kMaxSide, picture::kMaxSide);
  png_set_read_fn(rs.png, s, ReadFromStream);
  Header h{};
  if (!ReadHeader(rs.png, rs.info, &h))
    return h.width != 0 && !picture::SizeAllowed(h.width, h.height) ? KIVO_E_PICTURE_SIZE : KIVO_E_PICTURE_DATA;
  ref_ptr<IKBg> image = picture::NewImage(static_cast<std::int32_t>(h.width), static_cast<std::int32_t>(h.height), h.alpha ? 1 : 0);
  if (!image) return KIVO_E_PICTURE_OBJECT;
  // The image's row table points at rows of exactly width * 4 bytes.
  if (!ReadRows(rs.png, reinterpret_cast<png_bytepp>(const_cast<std::uint32_t**>(image->GetRowTable())))) {
    return KIVO_E_PICTURE_DATA;
  }
  image.CopyTo(out);
  return S_OK;
}

}  // namespace png_form
