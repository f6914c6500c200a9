#pragma once
// KivoFontMaker: the font-set registry and the dressed-glyph service with its glyph cache, and
// KivoFontMakerCashData, the value it caches. Cache keys are (code << 16) | serial of the font
// set; a re-registration takes a new serial, so glyphs of the old set are never found again and
// age out. Without a cache class every lookup misses and nothing is cached.
#include <cstdint>
#include <cstring>
#include <map>

#include "engine/interfaces/bg.h"
#include "engine/interfaces/cache.h"
#include "engine/interfaces/font.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/ref_count.h"
#include "engine/runtime/object/ref_ptr.h"

class KivoFontMakerCashData final : public KivoRefObject<IKFontMakerCashData> {
 public:
  HRESULT Set(IKBg* image, const KivoRect* box, const GlyphMetrics* metrics) override;
  HRESULT Get(IKBg** image, KivoRect* box, GlyphMetrics* metrics) override;

 private:
  ref_ptr<IKBg> image_;
  KivoRect box_{};
  GlyphMetrics metrics_{};
};

class KivoFontMaker final : public KivoRefObject<IKFontMaker> {
 public:
  static constexpr std::uint32_t kCacheLimit = 1000;

  KivoFontMaker();
  ~KivoFontMaker() override;

  HRESULT RegisterFontSet(const GUID* id, IKFont* font, const KivoFontAttrib* attrib) override;
  HRESULT UnregisterFontSet(const GUID* id) override;
  HRESULT GetFontSet(const GUID* id, IKFont** font, KivoFontAttrib* attrib) override;
  HRESULT ClearCache() override;
  HRESULT SetCacheLimit(std::uint32_t limit) override;
  std::uint32_t GetCacheLimit() override;
  HRESULT MakeGlyph(std::uint32_t code, IKFont* font, const KivoFontAttrib* attrib, IKBg** image, KivoRect* box,
                    GlyphMetrics* metrics) override;
  HRESULT GetFont(std::uint32_t code, const GUID* fontSet, IKBg** image, KivoRect* box,
                  GlyphMetrics* metrics) override;
  HRESULT ComposeGlyph(IKBg* glyph, const KivoFontAttrib* attrib, IKBg** out, KivoRect* box) override;
  HRESULT GetComposedBox(const std::int32_t size[2], const KivoFontAttrib* attrib, KivoRect* box) override;

 private:
  struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
  };
  struct FontSet {
    std::uint16_t serial = 0;
    KivoFontAttrib attrib{};
    ref_ptr<IKFont> font;
  };

  ref_ptr<IKIfCash2> cache_;
  std::uint16_t nextSerial_ = 0;
  std::map<GUID, FontSet, GuidLess> fontSets_;
};
