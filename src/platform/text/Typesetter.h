// Lays out UTF-8 text in every script the game shows: paragraphs split at '\n', bidi levels and
// visual order by FriBidi, font fallback per character, shaping by HarfBuzz with each run's
// direction, script and language, line wrapping and alignment, glyphs rasterised into the atlas.
//
//   GlyphAtlas atlas;
//   Typesetter typesetter(*fonts, &atlas);
//   TextLayout layout = typesetter.Layout("Level 3 – مستوى", {.sizePx = 24});
//   // draw layout.glyphs: quad (x0, y0)-(x1, y1) from atlas page `page` at (u0, v0)-(u1, v1)
//
// Shaping happens in logical order on whole paragraphs, so Arabic joins across line ends as it
// should; lines are then reordered run by run. The fonts and the atlas must outlive the typesetter.
#pragma once

#include <string>

#include "platform/text/FontSet.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"

namespace platform {

class Typesetter {
 public:
  // Without an atlas, layouts carry positions and advances but no quads.
  Typesetter(const FontSet& fonts, GlyphAtlas* atlas) : fonts_(fonts), atlas_(atlas) {}

  TextLayout Layout(const std::string& utf8, const TextStyle& style) const;

 private:
  const FontFace& PrimaryFace(const std::string& fileName) const;

  const FontSet& fonts_;
  GlyphAtlas* atlas_;
};

}  // namespace platform
