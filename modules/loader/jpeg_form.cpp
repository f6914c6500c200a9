// JPEG over libjpeg-turbo, from the rest of the stream read into memory. libjpeg reports errors
// by its error_exit, which longjmps here; the functions that call setjmp hold only plain C data.
//
// When the scan data runs out (the file ends, or a marker stands where data should be) libjpeg
// only warns and makes up the missing lines, so a header declaring a huge picture over a few bytes
// of data would decode "successfully". Those two warnings end the decode as errors. As far as the
// form allows, the data is known to be there before the pixels are allocated: a progressive file
// is read whole by jpeg_start_decompress, and a sequential Huffman scan must hold at least two
// bits a block (below); only the rest shows while the lines are decoded.
#include <cstddef>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <vector>

#include "modules/loader/picture.h"
#include "platform/debug_output.h"

namespace jpeg_form {
namespace {

struct ErrorJump {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool linesRead;  // every line is decoded: what is missing after that (an end marker) is harmless
  bool dataEnded;  // the scan data ran out before the last line
};

void OnError(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }
void OnMessage(j_common_ptr) {}
void OnWarning(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<ErrorJump*>(info->err);
  const int code = info->err->msg_code;
  if (level < 0 && !err->linesRead && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
    err->dataEnded = true;
    std::longjmp(err->jump, 1);
  }
}

// The compressed data larger than this is refused (the pixels' own limit is 256 MiB).
constexpr std::uint32_t kMaxFileBytes = 256u << 20;

bool ReadHeader(jpeg_decompress_struct* d, ErrorJump* err, const unsigned char* data, unsigned long size) {
  if (setjmp(err->jump)) return false;
  jpeg_mem_src(d, data, size);
  jpeg_read_header(d, TRUE);
  d->out_color_space = JCS_EXT_BGRX;
  jpeg_calc_output_dimensions(d);
  return true;
}

// A sequential Huffman scan codes every block with at least two bits (its DC symbol and at least
// one AC symbol), so the data after the first scan's header must hold that many.
bool ScanDataCanCover(const jpeg_decompress_struct& d) {
  if (d.progressive_mode || d.arith_code) return true;
  std::uint64_t blocks = 0;
  for (int i = 0; i < d.comps_in_scan; ++i)
    blocks += std::uint64_t{d.cur_comp_info[i]->width_in_blocks} * d.cur_comp_info[i]->height_in_blocks;
  return std::uint64_t{d.src->bytes_in_buffer} * 8 >= blocks * 2;
}

// Reads every scan of a file of several scans; sets up the single scan of any other.
bool Start(jpeg_decompress_struct* d, ErrorJump* err) {
  if (setjmp(err->jump)) return false;
  jpeg_start_decompress(d);
  return d->output_components == 4;
}

bool ReadRows(jpeg_decompress_struct* d, ErrorJump* err, JSAMPROW* rows) {
  if (setjmp(err->jump)) return false;
  while (d->output_scanline < d->output_height) {
    if (jpeg_read_scanlines(d, rows + d->output_scanline, d->output_height - d->output_scanline) == 0) return false;
  }
  err->linesRead = true;
  jpeg_finish_decompress(d);
  return true;
}

struct Decompress {
  jpeg_decompress_struct d{};
  ErrorJump err{};
  Decompress() {
    d.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.output_message = OnMessage;
    err.base.emit_message = OnWarning;
    jpeg_create_decompress(&d);
  }
  ~Decompress() { jpeg_destroy_decompress(&d); }
};

HRESULT DataError(const Decompress& j) {
  if (j.err.dataEnded) {
    char line[160];
    std::snprintf(line, sizeof line, "[loader] JPEG %u x %u refused: its scan data ends before the last line\n",
                  static_cast<unsigned>(j.d.image_width), static_cast<unsigned>(j.d.image_height));
    plat::DebugWrite(line);
  }
  return KIVO_E_PICTURE_DATA;
}

}  // namespace

bool Accepts(IKStream* s) {
  unsigned char m[3];
  return picture::ReadExact(s, m, 3) && m[0] == 0xFF && m[1] == 0xD8 && m[2] == 0xFF;
}

HRESULT Decode(IKStream* s, IKBg** out) {
  const std::uint32_t start = s->Tell();
  const std::uint32_t size = s->GetSize();
  if (start >= size || size - start > kMaxFileBytes) return KIVO_E_PICTURE_DATA;
  std::vector<unsigned char> data(size - start);
  if (!picture::ReadExact(s, data.data(), static_cast<std::uint32_t>(data.size()))) return KIVO_E_PICTURE_DATA;
  Decompress j;
  if (!ReadHeader(&j.d, &j.err, data.data(), static_cast<unsigned long>(data.size()))) return KIVO_E_PICTURE_DATA;
  if (!picture::SizeAllowed(j.d.output_width, j.d.output_height)) return KIVO_E_PICTURE_SIZE;
  if (!ScanDataCanCover(j.d)) {
    j.err.dataEnded = true;
    return DataError(j);
  }
  if (!Start(&j.d, &j.err)) return DataError(j);
  ref_ptr<IKBg> image = picture::NewImage(static_cast<std::int32_t>(j.d.output_width),
                                  static_cast<std::int32_t>(j.d.output_height), 0);
  if (!image) return KIVO_E_PICTURE_OBJECT;
  if (!ReadRows(&j.d, &j.err, reinterpret_cast<JSAMPROW*>(const_cast<std::uint32_t**>(image->GetRowTable())))) {
    return DataError(j);
  }
  picture::ClearTopBytes(image.Get());  // BGRX fills it with 255; a picture without alpha carries 0
  image.CopyTo(out);
  return S_OK;
}

}  // namespace jpeg_form
