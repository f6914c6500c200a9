// ".ft" bitmap font files come from the game's data: any bytes must load or be refused cleanly,
// and every glyph of a loaded file must come out as exactly advance x height bytes or fail.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/data/mem_stream.h"
#include "engine/engine_classes.h"
#include "engine/graphics/font/kivo_font.h"
#include "engine/interfaces/buffer.h"
#include "engine/runtime/object/interface_mng.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static EngineScope* engine = new EngineScope(&RegisterEngineClasses);  // one per process
  (void)engine;
  if (size > 0xFFFFFFFFu) return 0;
  ref_ptr<IKStream> stream(new KivoMemStream(const_cast<std::uint8_t*>(data), static_cast<std::uint32_t>(size)));
  ref_ptr<KivoFont> font(new KivoFont());
  if (font->LoadFontFile(stream.Get()) < 0) {
    GlyphMetrics m{};
    if (font->GetGlyph(0x41, nullptr, &m) >= 0) __builtin_trap();  // a refused file keeps nothing
    return 0;
  }
  // The codes the file names (the first few hundred entries), as text would ask for them.
  const std::size_t entries = size >= 28 ? (size - 28) / 20 : 0;
  for (std::size_t i = 0; i < entries && i < 256; ++i) {
    const std::uint32_t code = data[28 + 20 * i] | data[28 + 20 * i + 1] << 8;
    IKBuffer* alpha = nullptr;
    GlyphMetrics m{};
    if (font->GetGlyphAlpha(code, &alpha, &m) < 0) continue;
    if (alpha->GetSize() != static_cast<std::uint32_t>(m.advance) * static_cast<std::uint32_t>(m.height)) {
      __builtin_trap();
    }
    alpha->Release();
  }
  return 0;
}
