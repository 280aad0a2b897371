/*
 * Turns UTF-8 text into glyphs placed on lines, in two passes. The first takes the text a
 * paragraph at a time: shape it, break it into spans, cut the runs into pieces per span, put these
 * in visual order and run a pen along them from zero. The second waits until all line widths are
 * known, because the box width and so the alignment can depend on them; it shifts the glyphs,
 * fetches their bitmaps from the atlas if there is one, and builds the quads. Characters keep the
 * same index in chars and decoded.chars, which the lookups in byteOffsets rely on.
 */
#include "platform/text/Typesetter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/text/LineBreaker.h"
#include "platform/text/ShapedParagraph.h"
#include "platform/text/Utf8.h"

namespace platform {
namespace {

// A stretch of one run that falls on one line.
struct Piece {
  // Points into the paragraph's runs, so it is valid while they stay unchanged.
  const TextRun* run = nullptr;
  size_t start = 0, end = 0;
};

// Rule L2 of the bidi algorithm on whole pieces: from the highest level down to the lowest odd
// one, reverse every stretch at that level or above. A piece's own glyphs are already in the
// order its direction wants, because HarfBuzz shaped it that way.
void ReorderVisually(std::vector<Piece>& pieces) {
  if (pieces.empty()) return;
  int highest = 0;
  int lowest = std::numeric_limits<int>::max();
  for (const Piece& p : pieces) {
    highest = std::max(highest, p.run->level);
    lowest = std::min(lowest, p.run->level);
  }
  // Setting the low bit takes an even level up to the next odd one: 0 gives 1, 2 gives 3. If all
  // pieces are at level 0 the loop does not run. Pieces A, B, C, D at levels 0, 1, 2, 1 come out
  // as A, D, C, B.
  const int lowestOdd = lowest | 1;
  for (int level = highest; level >= lowestOdd; --level) {
    for (size_t i = 0; i < pieces.size();) {
      if (pieces[i].run->level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < pieces.size() && pieces[j].run->level >= level) ++j;
      std::reverse(pieces.begin() + static_cast<long>(i), pieces.begin() + static_cast<long>(j));
      i = j;
    }
  }
}

// The pieces of `runs` inside characters [start, end), logical order.
std::vector<Piece> PiecesOf(const ShapedParagraph& paragraph, size_t start, size_t end) {
  std::vector<Piece> pieces;
  for (const TextRun& run : paragraph.runs) {
    const size_t s = std::max(start, run.start);
    const size_t e = std::min(end, run.end);
    if (s < e) pieces.push_back({&run, s, e});
  }
  return pieces;
}

struct Metrics {
  float ascent = 0, descent = 0, gap = 0;
};

void Widen(Metrics& m, const FontFace& face, float sizePx) {
  // Each measure keeps its own maximum, so the ascent may come from one face and the descent from
  // another.
  m.ascent = std::max(m.ascent, face.Ascent() * sizePx);
  m.descent = std::max(m.descent, face.Descent() * sizePx);
  m.gap = std::max(m.gap, face.LineGap() * sizePx);
}

float AlignedLeft(TextAlign align, bool rtl, float boxWidth, float lineWidth) {
  if (align == TextAlign::Start) align = rtl ? TextAlign::Right : TextAlign::Left;
  if (align == TextAlign::End) align = rtl ? TextAlign::Left : TextAlign::Right;
  switch (align) {
    case TextAlign::Center:
      // Rounded to a whole pixel. A line wider than the box, such as one oversized cluster, gets a
      // negative left here and with Right.
      return std::round((boxWidth - lineWidth) * 0.5f);
    case TextAlign::Right:
      return boxWidth - lineWidth;
    default:
      return 0;
  }
}

// Tabs and other control characters would draw as .notdef; they lay out as spaces instead.
void BlankControls(std::u32string& chars) {
  for (char32_t& c : chars) {
    // One character for one, so indices still match byteOffsets. Newlines go too, which is why
    // Layout looks for them in decoded.chars.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = U' ';
  }
}

}  // namespace

const FontFace& Typesetter::PrimaryFace(const std::string& fileName) const {
  if (fileName.empty()) return fonts_.Face(FaceRole::Latin);
  if (const FontFace* face = fonts_.FindFile(fileName)) return *face;
  LogOnce("text", "font " + fileName + " is not one of the game's faces; using " +
                      fonts_.Face(FaceRole::Latin).FileName());
  return fonts_.Face(FaceRole::Latin);
}

TextLayout Typesetter::Layout(const std::string& utf8, const TextStyle& style) const {
  TextLayout layout;
  const DecodedText decoded = DecodeUtf8(utf8);
  const FontFace& primary = PrimaryFace(style.font);
  const ShapeRequest request{fonts_, primary, style.language, style.direction, style.sizePx};
  std::u32string chars = decoded.chars;
  BlankControls(chars);

  float top = 0;
  size_t paragraphStart = 0;
  // The test includes the end position, so empty text and text ending in a newline still get a
  // last, empty line: "a" plus a newline gives paragraphs at 0 and 2.
  while (paragraphStart <= decoded.chars.size()) {
    size_t paragraphEnd = decoded.chars.find(U'\n', paragraphStart);
    if (paragraphEnd == std::u32string::npos) paragraphEnd = decoded.chars.size();
    size_t textEnd = paragraphEnd;
    if (textEnd > paragraphStart && decoded.chars[textEnd - 1] == U'\r') --textEnd;
    const std::u32string_view text(chars.data() + paragraphStart, textEnd - paragraphStart);
    const ShapedParagraph paragraph = ShapeParagraph(text, request);

    // Widths per character and cluster starts, for the line breaker.
    std::vector<float> advances(text.size(), 0.0f);
    std::vector<bool> clusterStart(text.size(), false);
    for (const TextRun& run : paragraph.runs) {
      for (const ShapedGlyph& g : run.glyphs) {
        // Glyphs of one cluster add up on its first character; its other characters stay at 0 and
        // are not cluster starts, so a ligature is not cut when a long word is split.
        advances[g.cluster] += g.advance;
        clusterStart[g.cluster] = true;
      }
    }
    const std::vector<LineSpan> spans = BreakLines(text, advances, clusterStart, style.wrapWidth);

    for (const LineSpan& span : spans) {
      size_t end = span.end;
      // Trailing spaces go only where the line wrapped; those at the paragraph's end stay and
      // count in the width.
      if (end < text.size()) {
        while (end > span.start && IsBreakingSpace(text[end - 1])) --end;
      }
      std::vector<Piece> pieces = PiecesOf(paragraph, span.start, end);
      ReorderVisually(pieces);

      LayoutLine line;
      line.rtl = (paragraph.baseLevel & 1) != 0;
      line.firstGlyph = layout.glyphs.size();
      line.firstByte = decoded.byteOffsets[paragraphStart + span.start];
      // Uses span.end, so the range includes the dropped spaces. At the end of the text this reads
      // the offset one past the last character.
      line.endByte = decoded.byteOffsets[paragraphStart + span.end];
      Metrics metrics;
      if (pieces.empty()) Widen(metrics, primary, style.sizePx);
      float pen = 0;
      for (const Piece& piece : pieces) {
        Widen(metrics, *piece.run->face, style.sizePx);
        for (const ShapedGlyph& g : piece.run->glyphs) {
          // Glyphs of a right-to-left run have falling clusters, so they are filtered by cluster
          // instead of sliced.
          if (g.cluster < piece.start || g.cluster >= piece.end) continue;
          LayoutGlyph out;
          out.glyphId = g.id;
          out.face = piece.run->face->Id();
          out.sourceByte = decoded.byteOffsets[paragraphStart + g.cluster];
          out.line = static_cast<int>(layout.lines.size());
          out.rtl = piece.run->Rtl();
          out.cursorX = pen;
          out.penX = pen + g.xOffset;
          out.baseline = -g.yOffset;  // relative until the line's baseline is known
          out.advance = g.advance;
          layout.glyphs.push_back(out);
          pen += g.advance;
        }
      }
      line.glyphCount = layout.glyphs.size() - line.firstGlyph;
      line.width = pen;
      line.top = top;
      // The baseline is rounded but top keeps its fraction, so rounding does not add up over many
      // lines.
      line.baseline = std::round(top + metrics.ascent);
      line.height = (metrics.ascent + metrics.descent + metrics.gap) * style.lineSpacing;
      top += line.height;
      layout.lines.push_back(line);
    }
    paragraphStart = paragraphEnd + 1;
  }

  layout.height = top;
  layout.width = style.wrapWidth > 0 ? style.wrapWidth : 0;
  if (style.wrapWidth <= 0) {
    for (const LayoutLine& line : layout.lines) layout.width = std::max(layout.width, line.width);
  }

  // An inside-out rectangle: the first quad replaces it, and if none comes the Empty test below
  // resets it to zeros.
  layout.ink = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (LayoutLine& line : layout.lines) {
    line.left = AlignedLeft(style.align, line.rtl, layout.width, line.width);
    for (size_t i = line.firstGlyph; i < line.firstGlyph + line.glyphCount; ++i) {
      LayoutGlyph& g = layout.glyphs[i];
      g.penX += line.left;
      g.cursorX += line.left;
      g.baseline += line.baseline;
      // Comes before the atlas test, so missing glyphs are counted without an atlas too.
      if (g.glyphId == 0) ++layout.missingGlyphs;
      if (!atlas_) continue;
      const AtlasGlyph& a = atlas_->Glyph(fonts_.FaceById(g.face), g.glyphId, style.sizePx);
      if (a.width == 0 || a.height == 0) continue;
      const float page = static_cast<float>(atlas_->PageSize());
      // Rounding the pen and adding whole bitmap sizes maps one texel to one pixel: penX 10.4 with
      // left 1 and width 8 spans 11 to 19.
      g.x0 = std::round(g.penX) + static_cast<float>(a.left);
      g.y0 = std::round(g.baseline) - static_cast<float>(a.top);
      g.x1 = g.x0 + static_cast<float>(a.width);
      g.y1 = g.y0 + static_cast<float>(a.height);
      g.u0 = static_cast<float>(a.x) / page;
      g.v0 = static_cast<float>(a.y) / page;
      g.u1 = static_cast<float>(a.x + a.width) / page;
      g.v1 = static_cast<float>(a.y + a.height) / page;
      g.page = a.page;
      layout.ink = {std::min(layout.ink.x0, g.x0), std::min(layout.ink.y0, g.y0),
                    std::max(layout.ink.x1, g.x1), std::max(layout.ink.y1, g.y1)};
    }
  }
  if (layout.ink.Empty()) layout.ink = {};
  return layout;
}

}  // namespace platform
