// The text sprite's object, attribute setters and per-frame reveal.
#include "engine/graphics/text/text_sprite.h"

#include "engine/graphics/text/line_break_sets.h"
#include "engine/graphics/text/text_sprite_container.h"
#include "engine/interfaces/ids.h"
#include "engine/runtime/object/interface_mng.h"

// Takes the font maker from the interface manager; a missing manager, a negative answer or a null
// instance is reported through Fatal.
KivoTextSprite::KivoTextSprite() {
  IUnknown* maker = nullptr;
  IKInterfaceMng* mng = GetInterfaceMng();
  if (!mng || mng->GetInstance(kivo_id::IID_FontMaker, &maker) < 0 || !maker)
    Fatal("%s", "IKFontMakerの取得に失敗しました。");
  fontMaker_ = ref_ptr<IKFontMaker>::Adopt(static_cast<IKFontMaker*>(maker));
  // The reveal clock never reads 0, which means "no reveal running".
  counter_.Set(1, 0);
  // Default classes with an empty both-ways set; Clear then empties glyphs and lines and builds
  // the first shared attribute from the default one.
  SetLineBreakSets(line_break_sets::NoStart(), line_break_sets::NoEnd(), {});
  Clear();
  Enable(false);
  // Drawn, but out of the focus and input pass.
  SetFlags(KIVO_JOB_DRAWABLE);
}

KivoTextSprite::~KivoTextSprite() {
  // Glyph sprites may outlive this sprite in someone's hands; they must not reach back.
  for (TextGlyphRecord& g : glyphs_)
    if (g.sprite) g.sprite->SetGlyph(nullptr, nullptr);
}

// Attaching only marks the layout dirty; the layout itself waits for the next Update.
HRESULT KivoTextSprite::OnAttach() {
  dirty_ = true;
  return S_OK;
}

HRESULT KivoTextSprite::Update() {
  UpdateReveal();
  return S_OK;
}

// The layout is marked dirty only when no size is known yet or either side differs, so setting the
// same size again keeps the laid-out lines.
HRESULT KivoTextSprite::SetSize(std::int32_t w, std::int32_t h) {
  const std::int32_t* now = GetSize();
  if (!now || now[0] != w || now[1] != h) dirty_ = true;
  return KivoUISprite::SetSize(w, h);
}

HRESULT KivoTextSprite::SetSize(const std::int32_t* size) {
  if (!size) return E_FAIL;
  return SetSize(size[0], size[1]);
}

// Each glyph sprite is unhooked from its record before it is detached, because clear() below frees
// the records those sprites point at. revealStart_ 0 makes the next UpdateReveal start the clock
// again.
HRESULT KivoTextSprite::Clear() {
  for (TextGlyphRecord& g : glyphs_) {
    if (!g.sprite) continue;
    g.sprite->SetGlyph(nullptr, nullptr);
    g.sprite->Detach();
  }
  glyphs_.clear();
  lines_.clear();
  revealStart_ = 0;
  currentAttr_ = defaultAttr_;
  committedAttr_ = defaultAttr_;
  sharedAttr_ = ref_ptr<KivoTextAttrib>(new KivoTextAttrib(defaultAttr_));
  overflow_ = false;
  return S_OK;
}

HRESULT KivoTextSprite::SaveDefaultAttrib() {
  defaultAttr_ = currentAttr_;
  return S_OK;
}

HRESULT KivoTextSprite::SetFontInfo(const KivoTextFontInfo& info) {
  currentAttr_.fontInfo = info;
  return S_OK;
}

HRESULT KivoTextSprite::SetTextColor(KivoFontColor colour) {
  currentAttr_.flags |= KivoTextAttrib::kMainColor | KivoTextAttrib::kRubyColor;
  currentAttr_.mainColor1 = currentAttr_.mainColor2 = colour;
  currentAttr_.rubyColor1 = currentAttr_.rubyColor2 = colour;
  return S_OK;
}

HRESULT KivoTextSprite::SetTextSpeed(std::int32_t speed) {
  currentAttr_.speed = speed;
  return S_OK;
}

HRESULT KivoTextSprite::SetAlign(std::int32_t align) {
  currentAttr_.align = align;
  return S_OK;
}

HRESULT KivoTextSprite::SetBackground(const ref_ptr<KivoTextSpriteEffector>& effector, std::int32_t fadeMs) {
  currentAttr_.effector = effector;
  currentAttr_.fadeMs = fadeMs;
  return S_OK;
}

HRESULT KivoTextSprite::SetMargins(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  margins_[0] = l;
  margins_[1] = t;
  margins_[2] = r;
  margins_[3] = b;
  return S_OK;
}

HRESULT KivoTextSprite::SetSqueezeLongLines(bool justify) {
  justify_ = justify;
  return S_OK;
}

HRESULT KivoTextSprite::SetAutoSize(bool width, bool height) {
  autoWidth_ = width;
  autoHeight_ = height;
  return S_OK;
}

// Written in the order neither, may-not-end, may-not-start, each overwriting the last, so a code
// in both noEnd and neither ends as kGlyphNoEnd alone, and one also in noStart as kGlyphNoStart
// alone.
HRESULT KivoTextSprite::SetLineBreakSets(const std::vector<std::uint16_t>& noStart,
                                         const std::vector<std::uint16_t>& noEnd,
                                         const std::vector<std::uint16_t>& neither) {
  lineBreakClass_.clear();
  for (std::uint16_t c : neither) lineBreakClass_[c] = kGlyphNoStart | kGlyphNoEnd;
  for (std::uint16_t c : noEnd) lineBreakClass_[c] = kGlyphNoEnd;
  for (std::uint16_t c : noStart) lineBreakClass_[c] = kGlyphNoStart;
  return S_OK;
}

// Elapsed time e runs from revealStart_, which the first call after a stop sets to now. Each
// placed glyph with a sprite is hidden before its revealAt, fades in over fadeMs, then is fully
// shown and marked shown; line breaks and unplaced glyphs are skipped.
void KivoTextSprite::UpdateReveal() {
  if (dirty_) {
    Layout();
    dirty_ = false;
  }
  const std::int32_t now = counter_.Get();
  if (revealStart_ == 0) revealStart_ = now;
  const std::int32_t e = now - revealStart_;
  bool left = false;
  for (TextGlyphRecord& g : glyphs_) {
    if (!g.placed || !g.sprite) continue;
    KivoTextSpriteContainer* s = g.sprite.Get();
    if (g.shown) {
      s->SetAlpha(255);
      s->SetVisible(1);
    } else if (e < g.revealAt) {
      s->SetVisible(0);
      left = true;
    } else if (g.fadeMs > 0 && e < g.revealAt + g.fadeMs) {
      s->SetVisible(1);
      // The product is taken in 64 bits so long fades cannot overflow; revealAt 100, fadeMs 50 and
      // e 125 give 25 * 255 / 50 = 127.
      s->SetAlpha(static_cast<std::uint8_t>(static_cast<std::int64_t>(e - g.revealAt) * 255 / g.fadeMs));
      left = true;
    } else {
      s->SetAlpha(255);
      s->SetVisible(1);
      g.shown = true;
    }
  }
  // Once nothing is hidden or fading the clock stops, so glyphs appended later reveal from a fresh
  // start instead of all at once.
  if (!left) revealStart_ = 0;
}

bool KivoTextSprite::IsFullyShown() const {
  for (const TextGlyphRecord& g : glyphs_)
    if (!(g.flags & kGlyphLineBreak) && !g.shown) return false;
  return true;
}

// Only alpha is set here; visibility follows at the next UpdateReveal, which shows every placed
// glyph marked shown.
HRESULT KivoTextSprite::ShowAll() {
  for (TextGlyphRecord& g : glyphs_) {
    g.shown = true;
    if (g.sprite) g.sprite->SetAlpha(255);
  }
  return S_OK;
}
