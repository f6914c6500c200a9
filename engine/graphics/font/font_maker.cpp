/*
 * Keeps a map from GUID to font set (a font, an attribute and a 16-bit serial) and turns character
 * codes into dressed glyph pictures. GetFont finds the set and tries the interface cache under a
 * key built from the code and the serial. On a miss it calls MakeGlyph, which asks the font for
 * the raw glyph and passes it to ComposeGlyph, or to GetComposedBox when no picture is wanted.
 * Only full pictures are stored, wrapped in KivoFontMakerCashData with their box and metrics. The
 * cache may be absent, and each method checks for it before use.
 */
#include "engine/graphics/font/font_maker.h"

#include "engine/graphics/font/glyph_compose.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"
#include "engine/runtime/services/output.h"

// Takes a reference on the picture, which may be null, and copies box and metrics, zeroing either
// when its pointer is null; it returns S_OK on every path.
HRESULT KivoFontMakerCashData::Set(IKBg* image, const KivoRect* box, const GlyphMetrics* metrics) {
  image_.Assign(image);
  box_ = box ? *box : KivoRect{};
  metrics_ = metrics ? *metrics : GlyphMetrics{};
  return S_OK;
}

// Each output is optional. The picture handed out carries an added reference for the caller to
// release, and a null stored picture comes out as null.
HRESULT KivoFontMakerCashData::Get(IKBg** image, KivoRect* box, GlyphMetrics* metrics) {
  if (image) {
    *image = image_.Get();
    if (*image) (*image)->AddRef();
  }
  if (box) *box = box_;
  if (metrics) *metrics = metrics_;
  return S_OK;
}

KivoFontMaker::KivoFontMaker() {
  // A null cache is tolerated: the maker then works uncached, with every lookup missing and
  // nothing stored.
  cache_ = KivoCreate<IKIfCash2>(kivo_id::CLSID_KivoIfCash2);
  if (cache_)
    cache_->SetLimit(kCacheLimit);
  else
    SystemError("KivoFontMaker::KivoFontMaker　インターフェイスキャッシュの構築失敗");
}

KivoFontMaker::~KivoFontMaker() = default;

// Registering an id again replaces its set and gives it a fresh serial, so keys made for the old
// set no longer match. The font may be null, but the id and attribute may not.
HRESULT KivoFontMaker::RegisterFontSet(const GUID* id, IKFont* font, const KivoFontAttrib* attrib) {
  if (!id || !attrib) {
    ReportError("KivoFontMaker::RegisterFontSet: null id or attribute");
    return E_FAIL;
  }
  FontSet set;
  set.serial = nextSerial_++;
  set.attrib = *attrib;
  set.font.Assign(font);
  fontSets_[*id] = std::move(set);
  if (nextSerial_ == 0) {
    // The counter wrapped: renumber the live sets from 0 and drop every cached glyph, so no
    // entry made for one set can be found under another's serial.
    if (cache_) cache_->ClearAndSetLimit(cache_->GetLimit());
    // With n live sets, they get serials 0 to n-1 in map order (byte order of the GUIDs), and
    // nextSerial_ ends at n.
    for (auto& [key, s] : fontSets_) s.serial = nextSerial_++;
  }
  return S_OK;
}

// A null or unknown id is not an error. Glyphs cached for the removed set are not dropped here.
HRESULT KivoFontMaker::UnregisterFontSet(const GUID* id) {
  if (id) fontSets_.erase(*id);
  return S_OK;
}

// A missing id returns E_FAIL and leaves the outputs untouched. The font handed out carries an
// added reference.
HRESULT KivoFontMaker::GetFontSet(const GUID* id, IKFont** font, KivoFontAttrib* attrib) {
  if (!id) return E_FAIL;
  const auto it = fontSets_.find(*id);
  if (it == fontSets_.end()) return E_FAIL;
  if (font) {
    *font = it->second.font.Get();
    if (*font) (*font)->AddRef();
  }
  if (attrib) *attrib = it->second.attrib;
  return S_OK;
}

// Without a cache these report success, and the limit reads as 0.
HRESULT KivoFontMaker::ClearCache() { return cache_ ? cache_->Clear() : S_OK; }

HRESULT KivoFontMaker::SetCacheLimit(std::uint32_t limit) { return cache_ ? cache_->SetLimit(limit) : S_OK; }

std::uint32_t KivoFontMaker::GetCacheLimit() { return cache_ ? cache_->GetLimit() : 0; }

// With an image wanted, the metrics go straight to the caller and box becomes the glyph's own cell
// in the composed picture. Without one, only the metrics are fetched and box becomes the composed
// box.
HRESULT KivoFontMaker::MakeGlyph(std::uint32_t code, IKFont* font, const KivoFontAttrib* attrib, IKBg** image,
                                 KivoRect* box, GlyphMetrics* metrics) {
  if (!font || !attrib) {
    ReportError("KivoFontMaker::MakeGlyph: null font or attribute");
    return E_FAIL;
  }
  if (image) {
    IKBg* raw = nullptr;
    if (font->GetGlyph(code, &raw, metrics) != S_OK || !raw) return E_FAIL;
    const ref_ptr<IKBg> glyph = ref_ptr<IKBg>::Adopt(raw);
    return ComposeGlyph(glyph.Get(), attrib, image, box);
  }
  GlyphMetrics m{};
  if (font->GetGlyph(code, nullptr, &m) != S_OK) return E_FAIL;
  // The box is worked out from the advance as width and the cell height.
  const std::int32_t size[2] = {m.advance, m.height};
  GetComposedBox(size, attrib, box);
  if (metrics) *metrics = m;
  return S_OK;
}

HRESULT KivoFontMaker::GetFont(std::uint32_t code, const GUID* fontSet, IKBg** image, KivoRect* box,
                               GlyphMetrics* metrics) {
  if (!fontSet) return E_FAIL;
  const auto it = fontSets_.find(*fontSet);
  if (it == fontSets_.end()) return E_FAIL;
  FontSet& set = it->second;
  // The code fills the high 16 bits and the serial the low 16: code 0x3042 in the set with serial
  // 7 gives key 0x30420007.
  const std::uint32_t key = (code << 16) | set.serial;

  IUnknown* raw = nullptr;
  // A hit counts only when the cache returns S_OK and a non-null object.
  if (cache_ && cache_->Get(key, &raw) == S_OK && raw) {
    const ref_ptr<IUnknown> hit = ref_ptr<IUnknown>::Adopt(raw);
    // Only this maker adds to its cache, and only font-maker data.
    static_cast<IKFontMakerCashData*>(hit.Get())->Get(image, box, metrics);
    return S_OK;
  }
  // Calls that want no picture are served without the cache and are never stored.
  if (!image) return MakeGlyph(code, set.font.Get(), &set.attrib, nullptr, box, metrics);

  IKBg* made = nullptr;
  KivoRect b{};
  GlyphMetrics m{};
  // The outputs are gathered locally so the cache entry gets the full box and metrics even when
  // the caller passed null pointers.
  const HRESULT hr = MakeGlyph(code, set.font.Get(), &set.attrib, &made, &b, &m);
  if (hr != S_OK) return hr;
  const ref_ptr<IKBg> picture = ref_ptr<IKBg>::Adopt(made);
  if (cache_) {
    ref_ptr<KivoFontMakerCashData> data(new KivoFontMakerCashData());
    data->Set(picture.Get(), &b, &m);
    // A failed Add fails the whole call: the glyph was made, but the caller receives nothing.
    if (cache_->Add(key, data.Get(), 1, 5) != S_OK) {
      SystemError("KivoFontMaker::GetFont キャッシュ登録エラー");
      return E_FAIL;
    }
  }
  picture.CopyTo(image);
  if (box) *box = b;
  if (metrics) *metrics = m;
  return S_OK;
}

// The glyph, attribute and output are required. box is optional and receives the glyph's own cell
// in the new picture.
HRESULT KivoFontMaker::ComposeGlyph(IKBg* glyph, const KivoFontAttrib* attrib, IKBg** out, KivoRect* box) {
  if (!glyph || !attrib || !out) {
    ReportError("KivoFontMaker::ComposeGlyph: null glyph, attribute or output");
    return E_FAIL;
  }
  ref_ptr<IKBg> picture = glyph_compose::Compose(glyph, *attrib, box);
  if (!picture) return E_FAIL;
  picture.CopyTo(out);
  return S_OK;
}

// A null box turns this into a check that succeeds whenever size and attribute are given.
HRESULT KivoFontMaker::GetComposedBox(const std::int32_t size[2], const KivoFontAttrib* attrib, KivoRect* box) {
  if (!size || !attrib) {
    ReportError("KivoFontMaker::GetComposedBox: null size or attribute");
    return E_FAIL;
  }
  if (box) *box = glyph_compose::ComposedBox(size[0], size[1], *attrib);
  return S_OK;
}
