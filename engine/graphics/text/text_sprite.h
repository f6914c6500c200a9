#pragma once
// KivoTextSprite: the engine's text widget. Marked-up Shift-JIS text becomes glyph records (one
// per character, line break or ruby character), which Layout wraps into lines with Japanese
// line-breaking rules, and which the per-frame update reveals one after another. Every
// character is drawn by a child sprite of its own (KivoTextSpriteContainer), whose picture is made
// on its first visible frame.
//
// Markup (SetText): «<#RRGGBB>», «<#RRGGBBAA>» (or «＜＃…＞») colour the text that follows;
// «<base=ruby>» (or «＜base＝ruby＞») sets a reading over its base. Any other tag is reported as a
// bad ruby tag and dropped; an unclosed tag ends the text with E_FAIL.
//
// Contract: main thread only. Setters change the attribute of characters appended afterwards.
// SetText, Clear, a size change and attaching mark the layout dirty; the next Update lays out and
// reveals. The font maker must be published before a text sprite is made (else Fatal); a font set
// that is not registered is Fatal when a glyph of it is measured; a character the set's font
// lacks is reported once per set and drawn as "？".
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/core/ui_sprite.h"
#include "engine/graphics/text/text_attrib.h"
#include "engine/interfaces/bg.h"
#include "engine/interfaces/font.h"
#include "engine/interfaces/job.h"
#include "engine/runtime/object/ref_ptr.h"
#include "engine/runtime/services/counter.h"
#include "engine/runtime/services/output.h"

class KivoTextSprite;
class KivoTextSpriteContainer;

// A callback of two arguments answering a value, bound like the job tree's callbacks.
template <class R, class A1, class A2>
struct IKCallbackProc_r2 : IUnknown {
  virtual R Invoke(A1 a1, A2 a2) = 0;
};

// Glyph record flags.
enum : std::uint32_t {
  kGlyphLineBreak = 0x1,
  kGlyphRuby = 0x10,
  kGlyphRubyFirst = 0x20,
  kGlyphRubyLast = 0x40,
  kGlyphBaseFirst = 0x100,
  kGlyphBaseMember = 0x200,
  kGlyphBaseLast = 0x400,
  kGlyphNoStart = 0x1000,  // may not start a line
  kGlyphNoEnd = 0x2000,    // may not end a line
};

struct TextGlyphRecord {
  std::uint32_t flags = 0;
  std::uint16_t code = 0;  // 0 for a line break
  ref_ptr<KivoTextAttrib> attr;
  GlyphMetrics metrics{};
  std::int32_t shiftX = 0;  // left shift of the glyph inside a fixed advance
  std::int32_t shiftY = 0;
  std::int32_t fadeMs = 50;
  std::int32_t speed = 150;
  bool placed = false;
  KivoRect box{};
  std::int32_t penX = 0;
  bool shown = false;
  std::int32_t revealAt = 0;  // ms after the reveal's start
  ref_ptr<KivoTextSpriteContainer> sprite;  // none for line breaks
};

struct TextLineRecord {
  std::int32_t align = 0;  // 0 left, 1 centre, 2 right
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t ascent = 0;
  std::int32_t count = 0;  // main glyphs
  std::int32_t gap = 0;
  std::size_t first = 0, last = 0;  // glyph indices
};

class KivoTextSprite : public KivoUISprite {
 public:
  // Tag handler: answers true when it took the tag (brackets included), false to leave it to the
  // built-in tags.
  using TagHandler = IKCallbackProc_r2<bool, KivoTextSprite*, const char*>;

  KivoTextSprite();
  ~KivoTextSprite() override;

  HRESULT OnAttach() override;
  HRESULT Update() override;
  HRESULT SetSize(std::int32_t w, std::int32_t h) override;
  HRESULT SetSize(const std::int32_t* size) override;

  // Markup: appends (never clears). 0, or E_FAIL on an unclosed tag (runs before it stay).
  HRESULT SetText(const char* text);
  // printf rules for constant formats the program writes.
  HRESULT SetTextF(const char* format, ...) KIVO_PRINTF(2, 3);
  // For texts from data (names, item texts): "%%" becomes "%", every other "%" stays as it is,
  // then SetText.
  HRESULT SetTextUnformatted(const char* text);
  // The characters of text (and of ruby over them when not null) as glyph records.
  HRESULT AppendRun(const char* text, const char* ruby);
  HRESULT AppendLineBreak();
  // Detaches every glyph sprite, empties glyphs and lines, stops the reveal, and puts the
  // attributes back to the default one.
  HRESULT Clear();
  HRESULT SaveDefaultAttrib();
  HRESULT SetFontInfo(const KivoTextFontInfo& info);
  // Both colours of main and ruby text; overrides the font sets' own colours.
  HRESULT SetTextColor(KivoFontColor colour);
  HRESULT SetTextSpeed(std::int32_t speed);
  // Line alignment of the text that follows: KivoTextAttrib::kAlignLeft, kAlignCentre or
  // kAlignRight (any other value leaves a line's alignment as its earlier glyphs set it).
  HRESULT SetAlign(std::int32_t align);
  // The per-character fade time (ms) and the glyph placer (null: none; kept with a reference).
  HRESULT SetBackground(const ref_ptr<KivoTextSpriteEffector>& effector, std::int32_t fadeMs);
  void SetTagHandler(TagHandler* handler) { tagHandler_.Assign(handler); }

  // Layout.
  HRESULT SetMargins(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b);
  HRESULT SetSqueezeLongLines(bool justify);
  HRESULT SetAutoSize(bool width, bool height);
  // The line-break classes: may not start, may not end, neither (CP932 codes). The may-not-start
  // class wins for a code in two sets.
  HRESULT SetLineBreakSets(const std::vector<std::uint16_t>& noStart, const std::vector<std::uint16_t>& noEnd,
                           const std::vector<std::uint16_t>& neither);
  // 0, or E_FAIL when the width is 0 and a glyph does not fit (nothing changes then).
  HRESULT Layout();
  const std::int32_t* GetEndPosition() const { return endPosition_; }
  bool IsOverflowing() const { return overflow_; }

  // Reveal and rendering.
  bool IsFullyShown() const;
  HRESULT ShowAll();
  // Picture (composed glyph, one reference) and/or box and metrics of a glyph. Always 0: an
  // unknown font set ends the process, a missing character becomes the set's "？".
  HRESULT RealizeBg(const TextGlyphRecord& glyph, IKBg** image, KivoRect* box, GlyphMetrics* metrics);
  // A new picture of the whole laid-out text, whatever the reveal shows. The picture creation's
  // failure is answered as it is, *out untouched.
  HRESULT RenderToImage(IKBg** out);

  // Inspection.
  const std::deque<TextGlyphRecord>& Glyphs() const { return glyphs_; }
  const std::deque<TextLineRecord>& Lines() const { return lines_; }
  const KivoTextAttrib& CurrentAttrib() const { return currentAttr_; }
  std::int32_t RevealStart() const { return revealStart_; }
  bool IsDirty() const { return dirty_; }

  // Characters a font set has already been reported missing for are reported once per process;
  // tests start over with this.
  static void ForgetReportedMisses();

 private:
  bool HandleBuiltinTag(const std::string& tag, bool fullWidth);
  void AppendGlyph(std::uint32_t flags, std::uint16_t code, bool fixedAdvance);
  void UpdateReveal();
  // The cached or composed glyph; false when the font cannot produce the code.
  bool TryRealize(const TextGlyphRecord& glyph, std::uint16_t code, IKBg** image, KivoRect* box,
                  GlyphMetrics* metrics);

  ref_ptr<IKFontMaker> fontMaker_;
  bool dirty_ = false;
  std::int32_t revealStart_ = 0;
  KivoTimeCounter counter_;
  std::int32_t endPosition_[2] = {0, 0};
  std::int32_t margins_[4] = {0, 0, 0, 0};
  bool justify_ = true;
  KivoTextAttrib defaultAttr_;
  KivoTextAttrib currentAttr_;
  KivoTextAttrib committedAttr_;
  ref_ptr<KivoTextAttrib> sharedAttr_;
  std::deque<TextGlyphRecord> glyphs_;
  std::deque<TextLineRecord> lines_;
  std::map<std::uint16_t, std::uint32_t> lineBreakClass_;
  bool autoWidth_ = false;
  bool autoHeight_ = false;
  bool overflow_ = false;
  ref_ptr<TagHandler> tagHandler_;
};

// The text rendered into a new picture (one reference; null when it cannot be made): font sets
// mainSet and rubySet, every margin equal to margin, sized to the text. The text is markup taken
// literally: a "%" is an ordinary character.
IKBg* CreateTextImage(const char* text, std::int32_t margin, const GUID& mainSet, const GUID& rubySet);
