/*
 * Supplies glyphs for codes up to 0xFFFF from three sources, checked in this order: per-code
 * override pictures, a loaded font file, or a platform face. The face is rasterised at k times the
 * size and box-filtered down to 8-bit coverage. Create, CreateIndirect and LoadFontFile each start
 * with Reset, so loading a file drops the face and Create drops the file and all overrides.
 * GetGlyph and GetGlyphAlpha both go through RenderGlyph. Deliver turns coverage into a byte
 * buffer, a white picture whose alpha is the coverage, or both.
 */
#include "engine/graphics/font/kivo_font.h"

#include <algorithm>
#include <cstring>

#include "engine/interfaces/ids.h"
#include "engine/interfaces/stream_mng.h"
#include "engine/runtime/object/accessors.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"
#include "platform/sjis.h"

namespace {

constexpr const char* kDefaultFace = "ＭＳ ゴシック";
constexpr std::int32_t kMaxRasterHeight = 8192;  // size x k

// Copies a CP932 face name into the record, never splitting a double-byte character.
void CopyFaceName(KivoLogFont* lf, const char* face) {
  // At most sizeof faceName - 1 bytes are copied so the terminator always fits, and a double-byte
  // character that would not fit is dropped whole.
  std::size_t n = 0;
  for (const char* p = face; *p;) {
    const std::size_t len = sjis::CharLen(p);
    if (n + len >= sizeof lf->faceName) break;
    std::memcpy(lf->faceName + n, p, len);
    n += len;
    p += len;
  }
  lf->faceName[n] = '\0';
}

KivoLogFont DefaultLogFont() {
  KivoLogFont lf{};
  lf.height = 1;
  lf.width = 1;
  lf.weight = 400;           // normal
  lf.charSet = 128;          // Shift-JIS
  lf.outPrecision = 0;       // default
  lf.clipPrecision = 0;      // default
  lf.quality = 2;            // proof
  lf.pitchAndFamily = 0x31;  // modern family, fixed pitch
  CopyFaceName(&lf, kDefaultFace);
  return lf;
}

// Integer division of C (toward zero), as the metrics have always been rounded.
std::int16_t Scaled(std::int32_t v, std::int32_t k) { return static_cast<std::int16_t>((v + k / 2) / k); }

// A null out means nothing was asked for; otherwise the caller gets its own reference.
template <class I>
void HandOut(const ref_ptr<I>& p, I** out) {
  if (!out) return;
  I* raw = p.Get();
  raw->AddRef();
  *out = raw;
}

}  // namespace

KivoFont::KivoFont() { Reset(); }
KivoFont::~KivoFont() = default;

// Returns the object to its unloaded state: no face, no file, no overrides, the default record and
// k = 4. The work buffer's memory is released, not just emptied.
HRESULT KivoFont::Reset() {
  face_.reset();
  workBuffer_.clear();
  workBuffer_.shrink_to_fit();
  file_ = KivoFontFile::Contents();
  overrides_.clear();
  logFont_ = DefaultLogFont();
  oversample_ = 4;
  size_ = cellWidth_ = 0;
  cell_[0] = cell_[1] = 0;
  rowBytes_ = 0;
  fileLoaded_ = false;
  return S_OK;
}

HRESULT KivoFont::Create(std::int32_t size, const char* face, std::int32_t k) {
  Reset();
  // A copy, not the member: CreateIndirect resets the member before it reads the record.
  KivoLogFont lf = logFont_;
  // A null face takes the default face name.
  CopyFaceName(&lf, face ? face : kDefaultFace);
  return CreateIndirect(size, &lf, k);
}

HRESULT KivoFont::CreateIndirect(std::int32_t size, const KivoLogFont* logFont, std::int32_t k) {
  // The record is read before Reset, so a pointer to this object's own logFont_ still yields its
  // values.
  const KivoLogFont record = logFont ? *logFont : DefaultLogFont();
  Reset();
  // Writing the test as size > 8192 / k keeps size * k from overflowing. Size 100 at k = 4 draws
  // 400 device units high, while size 3000 at k = 4 is refused because the limit is 2048.
  if (size <= 0 || k <= 0 || size > kMaxRasterHeight / k) {
    ReportError("KivoFont: size %d at %d times cannot be drawn", size, k);
    return E_FAIL;
  }
  oversample_ = k;
  logFont_ = record;
  logFont_.faceName[sizeof logFont_.faceName - 1] = '\0';
  logFont_.width = 0;
  logFont_.height = size * k;
  size_ = size;
  cell_[1] = size;
  plat::MissingGlyphFamily missing;
  face_ = plat::OpenGlyphFace(logFont_.faceName, logFont_.height, &missing);
  if (!face_) {
    // Reported once per family; the font then has no glyphs.
    if (missing.first) {
      SystemError("フォント「%s」の書体 %s がありません。パッケージ %s を入れてください。", logFont_.faceName,
                  missing.family.c_str(), missing.package.c_str());
    }
    // Success is still returned, and overrides set later still supply glyphs, since they are
    // checked before the face.
    return S_OK;
  }
  const plat::GlyphFaceMetrics& tm = face_->Metrics();
  // The widest character, rounded up to whole target pixels: a maxCharWidth of 37 at k = 4 gives
  // 10.
  cellWidth_ = (std::max(tm.maxCharWidth, 0) + k - 1) / k;
  cell_[0] = cellWidth_;
  // One bit per sample across k cells, padded to a multiple of 4 bytes: 40 bits gives (40 + 31) /
  // 8 = 8, which stays 8 after masking.
  rowBytes_ = (static_cast<std::uint32_t>(k * cellWidth_) + 31) / 8 & ~3u;
  // The work buffer holds rowBytes_ for each of the size * k device rows.
  workBuffer_.assign(std::size_t{rowBytes_} * static_cast<std::size_t>(k) * static_cast<std::size_t>(size), 0);
  return S_OK;
}

HRESULT KivoFont::LoadFontFile(IKStream* stream) {
  Reset();
  KivoFontFile::Contents contents;
  // On a failed read the object stays reset, with no face, no file and no glyphs.
  if (!KivoFontFile::Read(stream, &contents)) return E_FAIL;
  file_ = std::move(contents);
  fileLoaded_ = true;
  return S_OK;
}

HRESULT KivoFont::LoadFontFileFrom(const char* path) {
  IKStreamMng* streams = GetStreamMng();
  IKStream* raw = nullptr;
  if (!path || !streams || streams->Open(path, &raw) < 0 || !raw) return E_FAIL;
  ref_ptr<IKStream> stream(raw, true, nullptr);
  raw->Release();
  return LoadFontFile(stream.Get());
}

// True only while no file is loaded, and, unless the record's charset is 128, only for single-byte
// codes.
bool KivoFont::CanRasterize(std::uint32_t code) { return !fileLoaded_ && (logFont_.charSet == 128 || code < 0x100); }

HRESULT KivoFont::SetGlyphImage(std::uint32_t code, IKBg* image, const GlyphMetrics* metrics) {
  if (code > 0xFFFF) return E_FAIL;
  const auto key = static_cast<std::uint16_t>(code);
  // A null image removes the override for that code. Reset clears every override, so set them
  // after Create or LoadFontFile.
  if (!image) {
    overrides_.erase(key);
    return S_OK;
  }
  Override o;
  if (metrics) {
    o.metrics = *metrics;
  } else {
    std::int32_t w = 0;
    std::int32_t h = 0;
    image->GetSize(&w, &h);
    // The fields are advance, height, ascent, originX and inkWidth, so a 16 x 20 picture gets {16,
    // 20, 18, 1, 14}.
    o.metrics = {static_cast<std::int16_t>(w), static_cast<std::int16_t>(h), static_cast<std::int16_t>(h - 2), 1,
                 static_cast<std::int16_t>(w - 2)};
  }
  o.image.Assign(image);
  overrides_[key] = std::move(o);
  return S_OK;
}

HRESULT KivoFont::BuildFontFile(const char* path, std::int32_t codeSet) {
  if (codeSet != 0) return E_FAIL;  // no other set selects any code
  return KivoFontFile::Build(this, path);
}

HRESULT KivoFont::GetGlyph(std::uint32_t code, IKBg** image, GlyphMetrics* metrics) {
  return RenderGlyph(code, nullptr, image, metrics);
}

HRESULT KivoFont::GetGlyphAlpha(std::uint32_t code, IKBuffer** alpha, GlyphMetrics* metrics) {
  return RenderGlyph(code, alpha, nullptr, metrics);
}

HRESULT KivoFont::RenderGlyph(std::uint32_t code, IKBuffer** alpha, IKBg** image, GlyphMetrics* metrics) {
  if (code > 0xFFFF) return E_FAIL;
  auto found = overrides_.find(static_cast<std::uint16_t>(code));
  // An override wins over both the file and the face, so one code can be replaced without touching
  // the rest.
  if (found != overrides_.end()) return RenderOverride(found->second, alpha, image, metrics);
  if (fileLoaded_) return RenderFromFile(code, alpha, image, metrics);
  return RenderRasterized(code, alpha, image, metrics);
}

HRESULT KivoFont::RenderOverride(const Override& o, IKBuffer** alpha, IKBg** image, GlyphMetrics* metrics) {
  ref_ptr<IKBuffer> bytes;
  if (alpha) {
    // The alpha bytes are the top byte of each override pixel. The picture itself is handed out
    // shared, not copied.
    IKBg* bg = const_cast<Override&>(o).image.Get();
    std::int32_t w = 0;
    std::int32_t h = 0;
    bg->GetSize(&w, &h);
    const std::uint32_t* pixels = bg->GetPixels();
    bytes = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
    if (!bytes.IsValid() || (w * h > 0 && !pixels)) return E_FAIL;
    bytes->Alloc(static_cast<std::uint32_t>(std::max(w * h, 0)));
    auto* out = static_cast<std::uint8_t*>(bytes->GetData());
    for (std::int32_t i = 0; i < w * h; ++i) out[i] = static_cast<std::uint8_t>(pixels[i] >> 24);
  }
  if (alpha) HandOut(bytes, alpha);
  if (image) HandOut(o.image, image);
  if (metrics) *metrics = o.metrics;
  return S_OK;
}

HRESULT KivoFont::RenderFromFile(std::uint32_t code, IKBuffer** alpha, IKBg** image, GlyphMetrics* metrics) {
  if (!file_.table) return E_FAIL;
  // The table is indexed directly by code, and an entry whose code field is 0 marks a missing
  // glyph.
  const KivoFontFileIndex& e = (*file_.table)[code];
  if (e.code == 0) return E_FAIL;
  ref_ptr<IKBuffer> bytes;
  ref_ptr<IKBg> picture;
  if (alpha || image) {
    bytes = KivoFontFile::GlyphBytes(file_, e);
    if (!bytes.IsValid()) return E_FAIL;
    if (image) {
      IKBg* made = nullptr;
      // File glyphs are stored as advance x height coverage and become pictures through Deliver.
      if (Deliver(static_cast<const std::uint8_t*>(bytes->GetData()), e.advance, e.height, nullptr, &made) < 0) {
        return E_FAIL;
      }
      picture.Assign(made);
      made->Release();
    }
  }
  if (alpha) HandOut(bytes, alpha);
  if (image) HandOut(picture, image);
  if (metrics) *metrics = {e.advance, e.height, e.ascent, e.originX, e.inkWidth};
  return S_OK;
}

HRESULT KivoFont::RenderRasterized(std::uint32_t code, IKBuffer** alpha, IKBg** image, GlyphMetrics* metrics) {
  if (!face_) return E_FAIL;
  const std::int32_t k = oversample_;
  plat::GlyphBitmapMetrics gm;
  // The first call, with no buffer, fills the metrics and returns the bitmap size needed. A size
  // of 0 leaves an all-zero coverage cell of the full width.
  const std::uint32_t needed = face_->Render(code, &gm, 0, nullptr);
  if (needed == plat::kGlyphError) return E_FAIL;
  const plat::GlyphFaceMetrics& tm = face_->Metrics();
  // Device metrics are scaled back by k with half rounding: a cellIncX of 38 at k = 4 gives (38 +
  // 2) / 4 = 10.
  const GlyphMetrics m = {Scaled(gm.cellIncX, k), static_cast<std::int16_t>(size_), Scaled(tm.ascent, k),
                          Scaled(gm.originX, k), Scaled(static_cast<std::int32_t>(gm.blackBoxX), k)};
  if (alpha || image) {
    const std::int32_t w = m.advance;
    if (w <= 0) return E_FAIL;
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w) * static_cast<std::size_t>(size_), 0);
    if (needed != 0) {
      const std::uint32_t got =
          face_->Render(code, &gm, static_cast<std::uint32_t>(workBuffer_.size()), workBuffer_.data());
      if (got == 0 || got == plat::kGlyphError) return E_FAIL;
      // Each of the k x k samples of a target pixel that hits a set bit adds 256 / (k * k).
      const std::int32_t weight = 256 / (k * k);
      // Platform bitmap rows use the same padding rule as rowBytes_, but on the glyph's own
      // black-box width.
      const std::int32_t pitch = static_cast<std::int32_t>((gm.blackBoxX + 31) / 8 & ~3u);
      const std::int32_t boxW = static_cast<std::int32_t>(gm.blackBoxX);
      const std::int32_t boxH = static_cast<std::int32_t>(gm.blackBoxY);
      // top is how far the bitmap's first row lies below the cell top, so device row k*y + sy
      // reads bitmap row k*y + sy - top.
      const std::int32_t top = tm.ascent - gm.originY;
      for (std::int32_t y = 0; y < size_; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
          std::int32_t sum = 0;
          for (std::int32_t sy = 0; sy < k; ++sy) {
            const std::int32_t row = k * y + sy - top;
            if (row < 0 || row >= boxH) continue;
            const std::uint8_t* bits = workBuffer_.data() + static_cast<std::size_t>(row) * pitch;
            for (std::int32_t sx = 0; sx < k; ++sx) {
              const std::int32_t col = k * x + sx - gm.originX;
              if (col >= 0 && col < boxW && (bits[col >> 3] & (0x80 >> (col & 7)))) sum += weight;
            }
          }
          coverage[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(std::min(sum, 255));
        }
      }
    }
    if (Deliver(coverage.data(), w, size_, alpha, image) < 0) return E_FAIL;
  }
  if (metrics) *metrics = m;
  return S_OK;
}

// The picture is white with the coverage as alpha, so its colour comes from later blending.
// Outputs are handed out only after every requested object is built.
HRESULT KivoFont::Deliver(const std::uint8_t* coverage, std::int32_t w, std::int32_t h, IKBuffer** alpha,
                          IKBg** image) {
  ref_ptr<IKBuffer> bytes;
  ref_ptr<IKBg> picture;
  const auto n = static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h);
  if (alpha) {
    bytes = KivoCreate<IKBuffer>(kivo_id::CLSID_KivoBuffer);
    if (!bytes.IsValid()) return E_FAIL;
    bytes->Alloc(n);
    if (n) std::memcpy(bytes->GetData(), coverage, n);
  }
  if (image) {
    picture = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    if (!picture.IsValid() || picture->Create(w, h, 1, 0) < 0) return E_FAIL;
    std::uint32_t* const* rows = picture->GetRowTable();
    for (std::int32_t y = 0; y < h; ++y) {
      for (std::int32_t x = 0; x < w; ++x) {
        rows[y][x] = std::uint32_t{coverage[static_cast<std::size_t>(y) * w + x]} << 24 | 0xFFFFFFu;
      }
    }
  }
  if (alpha) HandOut(bytes, alpha);
  if (image) HandOut(picture, image);
  return S_OK;
}
