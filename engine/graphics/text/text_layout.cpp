// The text sprite's layout: lines wrapped at the content width with the line-breaking classes,
// ruby bases kept whole, lines aligned or spread, ruby centred over its base, the sprite grown
// when automatic size is on, where the text ended, and when each character starts to appear.
#include <algorithm>
#include <cstdint>
#include <map>

#include "engine/graphics/text/text_sprite.h"
#include "engine/graphics/text/text_sprite_container.h"

namespace {

// One ruby base while a layout runs, found by its first base glyph.
struct RubyGroup {
  std::int32_t baseWidth = 0, rubyWidth = 0, rubyHeight = 0, rubyAscent = 0;
  std::size_t firstBase = 0, lastBase = 0, firstRuby = 0, lastRuby = 0;
  bool hasLastBase = false, hasRuby = false, closed = false;
};

bool IsMain(const TextGlyphRecord& g) { return !(g.flags & (kGlyphLineBreak | kGlyphRuby)); }

}  // namespace

HRESULT KivoTextSprite::Layout() {
  const std::int32_t lm = margins_[0], tm = margins_[1], rm = margins_[2], bm = margins_[3];
  if (glyphs_.empty()) {
    lines_.clear();
    overflow_ = false;
    endPosition_[0] = lm;
    endPosition_[1] = tm;
    return S_OK;
  }
  if (lines_.empty()) revealStart_ = 0;
  const std::int32_t* size = GetSize();
  std::int32_t W = (size ? size[0] : 0) - lm - rm;
  std::int32_t H = (size ? size[1] : 0) - tm - bm;
  bool grew = false;

  std::deque<TextLineRecord> lines;
  std::map<std::size_t, RubyGroup> groups;
  RubyGroup* group = nullptr;

  // Finishing a line: aligned, or (a wrapped line with justify on) spread to the full width.
  const auto finish = [&](TextLineRecord& L, bool wrapped) {
    if (wrapped && justify_) {
      const std::int32_t extra = W - L.width;
      // Spread only: an overfull line is never squeezed.
      if (L.count == 0 || extra <= 0) return;
      const std::int32_t step = extra / L.count, rest = extra % L.count;
      std::int32_t k = 0;
      for (std::size_t i = L.first; i <= L.last; ++i) {
        if (!IsMain(glyphs_[i])) continue;
        glyphs_[i].penX += k * step + std::min(k, rest);
        ++k;
      }
      return;
    }
    std::int32_t shift = W - L.width;
    if (L.align == 1) shift /= 2;
    if ((L.align == 1 || L.align == 2) && shift != 0 && L.count != 0)
      for (std::size_t i = L.first; i <= L.last; ++i)
        if (IsMain(glyphs_[i])) glyphs_[i].penX += shift;
  };

  TextLineRecord L;
  // The break point: where the line may be cut, with the line as it was before that glyph. A new
  // line starts with none, so a cut never reaches back into an earlier line, and a line whose
  // only break point is its first glyph overflows instead of being cut again: every cut moves
  // the line's start forward, so the walk ends.
  bool haveBreak = false;
  std::size_t breakAt = 0;
  TextLineRecord breakCopy;
  std::uint32_t previousFlags = 0;
  bool lineHasGlyph = false;
  std::size_t lineStart = 0;
  const auto newLine = [&](std::size_t first) {
    L = TextLineRecord{};
    L.first = L.last = first;
    haveBreak = false;
    previousFlags = 0;
    lineHasGlyph = false;
  };

  const std::size_t n = glyphs_.size();
  for (std::size_t i = 0; i <= n;) {
    if (i == n) {
      finish(L, false);
      lines.push_back(L);
      break;
    }
    TextGlyphRecord& g = glyphs_[i];
    if (g.flags & kGlyphLineBreak) {
      finish(L, false);
      lines.push_back(L);
      newLine(i);
      ++i;
      continue;
    }
    const std::int32_t advance = g.metrics.advance;
    if (g.flags & kGlyphRuby) {
      if (group && !group->closed) {
        if (g.flags & kGlyphRubyFirst) {
          group->firstRuby = i;
          group->hasRuby = true;
        }
        group->rubyAscent = std::max<std::int32_t>(group->rubyAscent, g.metrics.ascent);
        group->rubyHeight = std::max<std::int32_t>(group->rubyHeight, group->rubyAscent + (g.metrics.height - g.metrics.ascent));
        g.penX = group->rubyWidth;
        group->rubyWidth += advance;
        if (g.flags & kGlyphRubyLast) {
          group->lastRuby = i;
          group->closed = true;
        }
      } else {
        g.penX = 0;
      }
      L.last = i;
      ++i;
      continue;
    }

    const std::int32_t m = L.width + advance;
    if (!(g.flags & kGlyphNoStart) && !(previousFlags & kGlyphNoEnd)) {
      haveBreak = true;
      breakAt = i;
      breakCopy = L;
    }
    if (m > W) {
      if (autoWidth_) {
        W = m;
        grew = true;
      } else if (W == 0) {
        SystemError("%s", "テキストスプライトの幅が設定されていません");
        return E_FAIL;
      } else if (lineHasGlyph && haveBreak && breakAt != lineStart) {
        if (breakAt != i) {
          L = breakCopy;
          glyphs_[breakAt].penX = 0;
        }
        finish(L, true);
        lines.push_back(L);
        newLine(breakAt);
        i = breakAt;  // walk again from the break glyph, now the first of the new line
        continue;
      }
      // Otherwise the glyph stays and the line overflows.
    }

    if (g.flags & kGlyphBaseFirst) {
      RubyGroup& fresh = groups[i];
      fresh = RubyGroup{};
      fresh.firstBase = i;
      group = &fresh;
    }
    if (group && !group->closed) {
      if (g.flags & kGlyphBaseLast) {
        group->lastBase = i;
        group->hasLastBase = true;
      }
      if (g.flags & kGlyphBaseMember) group->baseWidth += advance;
    }
    const std::int32_t align = g.attr ? g.attr->align : 0;
    if (align >= KivoTextAttrib::kAlignLeft && align <= KivoTextAttrib::kAlignRight) L.align = align - 1;
    g.penX = L.width;
    L.width = m;
    L.last = i;
    L.ascent = std::max<std::int32_t>(L.ascent, g.metrics.ascent);
    L.height = std::max<std::int32_t>(L.height, L.ascent + (g.metrics.height - g.metrics.ascent));
    if (g.attr) L.gap = std::max(L.gap, g.attr->fontInfo.lineGap);
    ++L.count;
    previousFlags = g.flags;
    if (!lineHasGlyph) {
      lineHasGlyph = true;
      lineStart = i;
    }
    ++i;
  }

  // Boxes and reveal times. The pace is the sprite's own at this layout, not the glyphs'.
  const std::int32_t fadeMs = currentAttr_.fadeMs, speed = currentAttr_.speed;
  const bool atOnce = fadeMs == 0 && speed == 0;
  std::int64_t T = 0;
  std::size_t currentBase = n;
  for (TextGlyphRecord& g : glyphs_) {
    if (!(g.flags & kGlyphRuby)) continue;
    // Ruby without a base: an empty box at the top edge.
    g.box = KivoRect{lm + g.penX, tm, lm + g.penX, tm};
    g.revealAt = 0;
    g.fadeMs = fadeMs;
    g.speed = speed;
  }
  for (const TextLineRecord& line : lines) {
    for (std::size_t i = line.first; i <= line.last; ++i) {
      TextGlyphRecord& g = glyphs_[i];
      if (!IsMain(g)) continue;
      g.box.x0 = lm + g.penX - g.shiftX;
      g.box.x1 = g.box.x0 + g.metrics.advance;
      g.box.y0 = line.ascent + tm - g.metrics.ascent;
      g.box.y1 = g.box.y0 + g.metrics.height;
      g.fadeMs = fadeMs;
      g.speed = speed;
      g.revealAt = static_cast<std::int32_t>(std::min<std::int64_t>(T, INT32_MAX));
      if (atOnce)
        g.shown = true;
      else
        T += std::int64_t{g.metrics.advance} * speed / 20;
      if (g.flags & kGlyphBaseFirst) currentBase = i;
      if (!(g.flags & kGlyphBaseLast) || currentBase == n) continue;
      const auto it = groups.find(currentBase);
      if (it == groups.end() || !it->second.hasRuby) continue;
      const RubyGroup& r = it->second;
      const std::int32_t B = g.box.x1, F = glyphs_[r.firstBase].box.x0, Z = r.rubyWidth;
      const std::int32_t start = glyphs_[r.firstBase].revealAt, end = g.revealAt;
      const std::size_t lastRuby = r.closed ? r.lastRuby : line.last;
      for (std::size_t k = r.firstRuby; k <= lastRuby && k < n; ++k) {
        TextGlyphRecord& rg = glyphs_[k];
        if (!(rg.flags & kGlyphRuby)) continue;
        rg.box.x0 = rg.penX + (B + F) / 2 - rg.shiftX - Z / 2;
        rg.box.x1 = rg.box.x0 + rg.metrics.advance;
        rg.box.y0 = tm - rg.metrics.ascent;
        rg.box.y1 = rg.box.y0 + rg.metrics.height;
        rg.revealAt = start + (end - start) / 2;
        if (atOnce) rg.shown = true;
      }
    }
  }

  // Lines stacked from the top; the sprites take their boxes.
  for (TextGlyphRecord& g : glyphs_) g.placed = false;
  std::int32_t y = 0, lastLineY = 0;
  bool overflow = false;
  for (const TextLineRecord& line : lines) {
    if (y + line.height > H) {
      overflow = true;
      if (autoHeight_) {
        H = y + line.height;
        grew = true;
      }
    }
    for (std::size_t i = line.first; i <= line.last; ++i) {
      TextGlyphRecord& g = glyphs_[i];
      if (g.flags & kGlyphLineBreak) continue;
      g.placed = true;
      g.box.y0 += y;
      g.box.y1 += y;
      if (g.sprite) {
        g.sprite->SetRect(g.box);
        g.sprite->SetVisible(g.shown ? 1 : 0);
      }
    }
    lastLineY = y;
    y += line.height + line.gap;
  }
  lines_ = std::move(lines);
  overflow_ = overflow;

  // Where the text ended: after the last glyph, or at the start of a following line when the
  // last glyph's width would not fit again. The glyph is the line's last main one: ruby after it
  // sits above the line and would lift the wait mark off it. A line of ruby only keeps its last.
  const TextLineRecord& last = lines_.back();
  std::size_t endGlyph = last.last;
  for (std::size_t i = last.last + 1; i-- > last.first;) {
    if (IsMain(glyphs_[i])) {
      endGlyph = i;
      break;
    }
  }
  const TextGlyphRecord& G = glyphs_[endGlyph];
  if (G.flags & kGlyphLineBreak) {
    // The text ends with a line break: the start of that empty line.
    endPosition_[0] = lm;
    endPosition_[1] = tm + lastLineY;
  } else if ((G.box.x1 - G.box.x0) + last.width > W - rm) {
    endPosition_[0] = lm;
    endPosition_[1] = G.box.y1 + last.gap;
  } else {
    endPosition_[0] = last.width;
    endPosition_[1] = G.box.y0;
  }

  if (grew) {
    const std::int32_t newSize[2] = {W + lm + rm, H + tm + bm};
    SetSize(newSize);
  }
  return S_OK;
}
