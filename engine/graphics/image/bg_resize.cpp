/*
 * Shrinks a picture by box averaging. The block edges for each axis are computed once. Then each
 * new pixel takes the mean of every channel over its source block, summed in 64 bits. The new
 * image leaves with one reference held for the caller.
 */
#include "engine/graphics/image/bg_resize.h"

#include <vector>

#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

HRESULT ShrinkBgAverage(IKBg* image, const std::int32_t* size, IKBg** out) {
  if (!out) return E_FAIL;
  *out = nullptr;
  if (!image || !size) return E_FAIL;
  std::int32_t W = 0, H = 0;
  image->GetSize(&W, &H);
  const std::uint32_t* const* src = image->GetRowTable();
  if (W <= 0 || H <= 0 || !src || !image->GetPixels()) return E_FAIL;
  const std::int32_t w = size[0], h = size[1];
  if (w <= 0 || h <= 0) return E_FAIL;
  ref_ptr<IKBg> dst = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
  if (!dst || dst->Create(w, h, image->GetAlphaMode(), 0) < 0) return E_FAIL;
  const bool alpha = image->GetAlphaMode() != 0;

  // Block edges along each axis, computed once: edge[i] = floor(i * S / s).
  std::vector<std::int32_t> xs(static_cast<std::size_t>(w) + 1), ys(static_cast<std::size_t>(h) + 1);
  // For example, W 10 to w 4 gives xs = 0, 2, 5, 7, 10, which is blocks of 2, 3, 2 and 3 columns.
  for (std::int32_t x = 0; x <= w; ++x) xs[x] = static_cast<std::int32_t>(static_cast<long long>(x) * W / w);
  for (std::int32_t y = 0; y <= h; ++y) ys[y] = static_cast<std::int32_t>(static_cast<long long>(y) * H / h);

  std::uint32_t* const* rows = dst->GetRowTable();
  for (std::int32_t y = 0; y < h; ++y) {
    for (std::int32_t x = 0; x < w; ++x) {
      const std::int32_t x0 = xs[x], x1 = xs[x + 1], y0 = ys[y], y1 = ys[y + 1];
      // This happens only when the new side is larger. For W 2 to w 4, xs = 0, 0, 1, 1, 2, so new
      // x 0 copies source x 0. Because y0 < H, the source read stays inside the picture.
      if (x0 >= x1 || y0 >= y1) {
        rows[y][x] = src[y0][x0];
        continue;
      }
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::int32_t sy = y0; sy < y1; ++sy)
        for (std::int32_t sx = x0; sx < x1; ++sx) {
          const std::uint32_t p = src[sy][sx];
          sum[0] += p & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += (p >> 16) & 0xFF;
          sum[3] += p >> 24;
        }
      const std::uint64_t n = static_cast<std::uint64_t>(x1 - x0) * (y1 - y0);
      std::uint32_t p = static_cast<std::uint32_t>(sum[0] / n) | static_cast<std::uint32_t>(sum[1] / n) << 8 |
                        static_cast<std::uint32_t>(sum[2] / n) << 16;
      // Without alpha, the top byte stays 0.
      if (alpha) p |= static_cast<std::uint32_t>(sum[3] / n) << 24;
      rows[y][x] = p;
    }
  }
  // The ref_ptr drops its own reference on return. This AddRef is the one handed to the caller.
  dst.Get()->AddRef();
  *out = dst.Get();
  return S_OK;
}
