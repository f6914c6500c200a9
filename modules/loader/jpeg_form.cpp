// JPEG over libjpeg-turbo, from the rest of the stream read into memory. libjpeg reports errors
// by its error_exit, which longjmps here; the functions that call setjmp hold only plain C data.
//
// When the scan data runs out (the file ends, or a marker stands where data should be) libjpeg
// only warns and makes up the missing lines, so a header declaring a huge picture over a few bytes
// of data would decode "successfully". Which warning shows the loss depends on the coding:
// - Huffman: the bit reader reads ahead past the end of the data while it decodes the last MCU row,
//   so "premature end of JPEG file" also comes for a file whose data is whole and whose end marker
//   is missing, and proves nothing. Bits that are needed and not there give "premature end of data
//   segment" (after the first warning when the file ends): that one ends the decode as an error,
//   wherever it comes.
// - Arithmetic: the reader makes up missing bits without a word, so the file's end before the
//   last line ends the decode as an error, as it may for a file that lacks only its end marker.
// A file of several scans that ends cleanly after a whole scan cannot be told from one that lacks
// only its end marker, and loads at the quality of the scans it has.
//
// As far as the form allows, the data is known to be there before the pixels are allocated: a
// file of several scans is read whole by jpeg_start_decompress, and a sequential Huffman scan must
// hold at least two bits a block (below); only the rest shows while the lines are decoded.
//
// libjpeg turns CMYK and YCCK into nothing but CMYK, so those files are decoded as CMYK into the
// picture's own rows (four bytes a pixel either way, so the memory rules hold as they are) and
// converted in place, without colour profiles. With Adobe's APP14 marker the bytes are stored
// inverted, as image editors write them (255 is no ink); a four-component file without it is
// taken to store plain ink amounts (255 is full ink).
#include <cstddef>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <vector>

#include "modules/loader/picture.h"
#include "platform/debug_output.h"

namespace jpeg_form {
namespace {

struct ErrorJump {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool huffman;     // the header is read and the data is Huffman-coded: the file's end proves nothing
  bool linesRead;   // every line is decoded: the file's end after that (a missing end marker) is harmless
  bool dataEnded;   // the data ran out: the reason when the decode fails
  bool overMemory;  // libjpeg's buffers did not fit in what the picture leaves of the cap
  bool headerRead;  // the data's end from here on is the scan data's
  char reason[JMSG_LENGTH_MAX];  // libjpeg's words for what stopped the decode
};

// Keeps libjpeg's message for what stops the decode, then leaves through the jump.
[[noreturn]] void Stop(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorJump*>(info->err);
  info->err->format_message(info, err->reason);
  std::longjmp(err->jump, 1);
}

void OnError(j_common_ptr info) {
  reinterpret_cast<ErrorJump*>(info->err)->overMemory = info->err->msg_code == JERR_NO_BACKING_STORE;
  Stop(info);
}
void OnMessage(j_common_ptr) {}
void OnWarning(j_common_ptr info, int level) {
  auto* err = reinterpret_cast<ErrorJump*>(info->err);
  const int code = info->err->msg_code;
  if (level >= 0 || (code != JWRN_HIT_MARKER && code != JWRN_JPEG_EOF)) return;
  err->dataEnded = true;
  if (code == JWRN_HIT_MARKER || (!err->huffman && !err->linesRead)) Stop(info);
}

// The compressed data larger than this is refused (the pixels' own limit is 256 MiB).
constexpr std::uint32_t kMaxFileBytes = 256u << 20;

bool Inked(const jpeg_decompress_struct& d) { return d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK; }

// R = C * K / 255 and so on, rounded, on bytes where 255 is no ink; the top byte 0, as a picture
// without alpha carries.
void CmykToBgrx(IKBg* image, bool inverted) {
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  std::uint32_t* p = image->GetPixels();
  const std::uint64_t n = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  const unsigned flip = inverted ? 0 : 255;
  auto scale = [](unsigned a, unsigned b) {
    const unsigned t = a * b + 128;
    return (t + (t >> 8)) >> 8;
  };
  for (std::uint64_t i = 0; i < n; ++i) {
    const auto* ink = reinterpret_cast<const unsigned char*>(p + i);
    const unsigned k = ink[3] ^ flip;
    p[i] = (scale(ink[0] ^ flip, k) << 16) | (scale(ink[1] ^ flip, k) << 8) | scale(ink[2] ^ flip, k);
  }
}

bool ReadHeader(jpeg_decompress_struct* d, ErrorJump* err, const unsigned char* data, unsigned long size) {
  if (setjmp(err->jump)) return false;
  jpeg_mem_src(d, data, size);
  jpeg_read_header(d, TRUE);
  d->out_color_space = Inked(*d) ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_calc_output_dimensions(d);
  err->headerRead = true;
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

// A file of several scans keeps every coefficient of the picture until its last scan is read
// (6 bytes a pixel at 4:4:4, 3 at 4:2:0). libjpeg holds those buffers to max_memory_to_use and,
// having no backing store, fails in jpeg_start_decompress before it allocates them when they do
// not fit; its buffers of a few lines are not counted. They get what the picture leaves of the
// cap. A limit of 0 would mean none: when nothing is left, one byte still refuses the buffers.
void LimitWorkingMemory(jpeg_decompress_struct* d) {
  const std::uint64_t pictureBytes = std::uint64_t{d->output_width} * d->output_height * 4;
  d->mem->max_memory_to_use = static_cast<long>(std::max<std::uint64_t>(picture::kMaxPixelBytes - pictureBytes, 1));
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

void Refused(const Decompress& j, const char* reason) {
  char line[64 + JMSG_LENGTH_MAX];
  std::snprintf(line, sizeof line, "[loader] JPEG %u x %u refused: %s\n", static_cast<unsigned>(j.d.image_width),
                static_cast<unsigned>(j.d.image_height), reason);
  plat::DebugWrite(line);
}

HRESULT Failure(const Decompress& j) {
  if (j.err.overMemory) {
    Refused(j, "its decode buffers and the picture would pass 256 MiB");
    return KIVO_E_PICTURE_SIZE;
  }
  if (j.err.dataEnded && j.err.headerRead)
    Refused(j, "its scan data ends before the last line");
  else
    Refused(j, j.err.reason[0] ? j.err.reason : "libjpeg stopped before the last line");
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
  if (!ReadHeader(&j.d, &j.err, data.data(), static_cast<unsigned long>(data.size()))) return Failure(j);
  if (!picture::SizeAllowed(j.d.output_width, j.d.output_height)) return KIVO_E_PICTURE_SIZE;
  if (!ScanDataCanCover(j.d)) {
    j.err.dataEnded = true;
    return Failure(j);
  }
  j.err.huffman = !j.d.arith_code;
  LimitWorkingMemory(&j.d);
  if (!Start(&j.d, &j.err)) return Failure(j);
  ref_ptr<IKBg> image = picture::NewImage(static_cast<std::int32_t>(j.d.output_width),
                                  static_cast<std::int32_t>(j.d.output_height), 0);
  if (!image) return KIVO_E_PICTURE_OBJECT;
  if (!ReadRows(&j.d, &j.err, reinterpret_cast<JSAMPROW*>(const_cast<std::uint32_t**>(image->GetRowTable())))) {
    return Failure(j);
  }
  if (j.d.out_color_space == JCS_CMYK)
    CmykToBgrx(image.Get(), j.d.saw_Adobe_marker);
  else
    picture::ClearTopBytes(image.Get());  // BGRX fills it with 255; a picture without alpha carries 0
  image.CopyTo(out);
  return S_OK;
}

}  // namespace jpeg_form
