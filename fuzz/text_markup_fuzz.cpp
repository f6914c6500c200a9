// Scenario text reaches the text sprite's markup and layout: any bytes at any size must give a
// defined answer, a layout that ends with every glyph placed, and a picture of the text.
// Input: width (i16), height (i16), a flags byte (automatic width, automatic height, spreading),
// then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/graphics/text/text_sprite.h"
#include "engine/interfaces/counter.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/interface_mng.h"
#include "fuzz/fuzz_support.h"

namespace {

// The engine's default sets over small pictures: kana, ASCII, "？" and one very wide glyph; every
// other character takes the missing-character road.
bool Start() {
  fuzz::StartEngine();
  if (!fuzz::LoadBuildModule("blitcore_v2")) return false;
  static ref_ptr<IKCounter> counter = KivoCreate<IKCounter>(kivo_id::CLSID_KivoCounter);
  static ref_ptr<IKFontMaker> maker = KivoCreate<IKFontMaker>(kivo_id::CLSID_KivoFontMaker);
  if (!counter || !maker) return false;
  counter->Init(0);
  // Published through the manager alone: an accessor slot made now would go before the engine.
  GetInterfaceMng()->SetInstance(kivo_id::IID_BaseCounter, counter.Get());
  GetInterfaceMng()->SetInstance(kivo_id::IID_FontMaker, maker.Get());
  for (const auto& [id, size] : {std::pair{&kivo_id::FontSet_DefaultText, 12}, std::pair{&kivo_id::FontSet_DefaultRuby, 6}}) {
    ref_ptr<IKFont> font = KivoCreate<IKFont>(kivo_id::CLSID_KivoFont);
    ref_ptr<IKBg> square = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg), wide = KivoCreate<IKBg>(kivo_id::CLSID_KivoBg);
    if (!font || !square || !wide || square->Create(size, size, 1, 0) < 0 || wide->Create(size * 9, size, 1, 0) < 0)
      return false;
    const GlyphMetrics m{static_cast<std::int16_t>(size), static_cast<std::int16_t>(size),
                         static_cast<std::int16_t>(size - 2), 0, static_cast<std::int16_t>(size)};
    const GlyphMetrics w{static_cast<std::int16_t>(size * 9), m.height, m.ascent, 0, static_cast<std::int16_t>(size * 9)};
    for (std::uint32_t c = 0x20; c < 0x7F; ++c) font->SetGlyphImage(c, c == 'W' ? wide.Get() : square.Get(), c == 'W' ? &w : &m);
    for (std::uint32_t c = 0x829F; c <= 0x82F1; ++c) font->SetGlyphImage(c, square.Get(), &m);
    for (std::uint32_t c = 0x8140; c <= 0x81AC; ++c) font->SetGlyphImage(c, square.Get(), &m);
    KivoFontAttrib attrib;
    attrib.Init();
    attrib.flags = 0x3003;
    attrib.edgeSize = 1;
    maker->RegisterFontSet(id, font.Get(), &attrib);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Start();
  if (!ready || size < 5) return 0;
  std::int16_t w = 0, h = 0;
  std::memcpy(&w, data, 2);
  std::memcpy(&h, data + 2, 2);
  const std::uint8_t flags = data[4];
  // The game hands the markup NUL-terminated text.
  std::string text(reinterpret_cast<const char*>(data + 5), size - 5);
  text.resize(std::strlen(text.c_str()));

  ref_ptr<KivoTextSprite> sprite(new KivoTextSprite());
  sprite->SetAutoSize(flags & 1, flags & 2);
  sprite->SetSqueezeLongLines(flags & 4);
  sprite->SetMargins(flags >> 5, flags >> 6, flags >> 5, 0);
  sprite->SetTextSpeed(50);
  sprite->SetSize(w % 2000, h % 2000);
  sprite->SetText(text.c_str());
  const HRESULT laid = sprite->Layout();
  if (laid == S_OK) {
    if (sprite->Lines().size() > sprite->Glyphs().size() + 1) __builtin_trap();
    for (const TextGlyphRecord& g : sprite->Glyphs())
      if (!(g.flags & kGlyphLineBreak) && !g.placed) __builtin_trap();
  } else if (laid != E_FAIL) {
    __builtin_trap();
  }
  // Pictures only at sizes a screen could hold.
  const std::int32_t* s = sprite->GetSize();
  if (s[0] > 0 && s[1] > 0 && s[0] <= 2048 && s[1] <= 2048) {
    IKBg* image = nullptr;
    if (sprite->RenderToImage(&image) >= 0 && image) image->Release();
  }
  return 0;
}
