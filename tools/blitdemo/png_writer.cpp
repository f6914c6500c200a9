/*
 * Writes an image as an 8-bit RGB PNG through libpng. WriteImagePng opens a sibling ".tmp" file
 * and WriteRows streams the rows into it. Only after the write, flush and close all succeed is the
 * temporary renamed over the target. On any failure the temporary is removed and false is
 * returned.
 */
#include "tools/blitdemo/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

bool WriteRows(std::FILE* f, IKBg* image, std::int32_t w, std::int32_t h) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
  // libpng reports a failing call by jumping back to this setjmp, which then returns nonzero; the
  // structs are destroyed and false is returned.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint32_t* src = image->GetRowTable()[y];
    for (std::int32_t x = 0; x < w; ++x) {
      // Pixels are XRGB words with red in bits 16–23, green in 8–15 and blue in 0–7, and the top
      // byte is dropped; 0xFF336699 gives the bytes 33 66 99.
      row[3 * x] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteImagePng(IKBg* image, const std::string& path) {
  std::int32_t w = 0, h = 0;
  image->GetSize(&w, &h);
  // An empty image is refused before any file is created.
  if (w < 1 || h < 1) return false;
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = WriteRows(f, image, w, h);
  // Flush and close run even after a failed write, so the handle is always closed; a failure in
  // either also fails the whole write.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}
