// One paragraph analysed and shaped in logical order: bidi levels from FriBidi, scripts and faces
// per character, then runs of one level, script and face shaped by HarfBuzz. Used by Typesetter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/FontSet.h"
#include "platform/text/TextLayout.h"

namespace platform {

struct ShapedGlyph {
  uint32_t id = 0;
  uint32_t cluster = 0;  // index of its first character in the paragraph
  float advance = 0;     // pixels
  float xOffset = 0;
  float yOffset = 0;  // pixels up
};

struct TextRun {
  size_t start = 0, end = 0;  // characters of the paragraph, logical order
  int level = 0;              // bidi embedding level: odd runs go right to left
  const FontFace* face = nullptr;
  std::vector<ShapedGlyph> glyphs;  // in visual order, as HarfBuzz gives them
  bool Rtl() const { return (level & 1) != 0; }
};

struct ShapedParagraph {
  int baseLevel = 0;
  std::vector<TextRun> runs;  // logical order, covering the paragraph
};

struct ShapeRequest {
  const FontSet& fonts;
  const FontFace& primary;
  std::string language;  // BCP 47, may be empty
  TextDirection direction = TextDirection::Auto;
  float sizePx = 16;
};

ShapedParagraph ShapeParagraph(std::u32string_view text, const ShapeRequest& request);

}  // namespace platform
