/*
 * Builds one attribute record and registers the text and ruby font sets with it, each with a
 * freshly created font.
 */
#include "engine/runtime/app/default_font_sets.h"

#include "engine/interfaces/ids.h"
#include "engine/runtime/app/config.h"
#include "engine/runtime/object/interface_mng.h"

void RegisterDefaultFontSets(IKFontMaker* maker) {
  using namespace kivo_id;
  if (!maker) return;
  KivoFontAttrib attrib;
  attrib.Init();
  // 0x3003 sets mode 3, two colours, for the text (bits 0-3) and for the edge (bits 12-15), and
  // leaves both shadows off.
  attrib.flags = 0x3003;
  attrib.text1 = attrib.text2 = KivoFontColor{255, 255, 255, 255};
  attrib.edgeSize = 1;
  attrib.edge1 = attrib.edge2 = KivoFontColor{0, 0, 0, 0x7F};
  const struct {
    const GUID* id;
    std::int32_t size;
  } sets[] = {{&FontSet_DefaultText, 16}, {&FontSet_DefaultRuby, 10}};
  for (const auto& set : sets) {
    ref_ptr<IKFont> font = KivoCreate<IKFont>(CLSID_KivoFont);
    // When creation fails, the font stays null and the set is still registered.
    if (font) font->Create(set.size, "ＭＳ Ｐゴシック", 4);
    maker->RegisterFontSet(set.id, font.Get(), &attrib);
  }
}
