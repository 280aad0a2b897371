// What a layout asks for (TextStyle) and what it gives back (TextLayout): glyphs placed on lines,
// each with its quad in layout pixels and its place in the glyph atlas.
//
// Layout pixels: x to the right, y down, (0, 0) the top-left corner of the text's box. The box is
// wrapWidth wide when the style wraps, else as wide as the widest line; lines stack from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class TextAlign {
  Left,
  Center,
  Right,
  Start,  // left in a left-to-right paragraph, right in a right-to-left one
  End,
};

enum class TextDirection {
  Auto,  // each paragraph takes the direction of its first strong character (left to right if none)
  LeftToRight,
  RightToLeft,
};

struct TextStyle {
  float sizePx = 16;
  // The face tried first, by file name as content names fonts ("OpenSans-Bold.ttf"); empty for
  // Open Sans Regular. Characters it lacks fall back to the other faces.
  std::string font;
  // BCP 47 tag ("ru", "ar", "zh-Hant", "ja" ...), given to the shaper and choosing the CJK forms;
  // empty: each run gets the usual language of its script and CJK forms follow the text.
  std::string language;
  TextDirection direction = TextDirection::Auto;
  TextAlign align = TextAlign::Start;
  float wrapWidth = 0;    // > 0: lines break to fit this many pixels
  float lineSpacing = 1;  // multiplies each line's height
};

struct LayoutGlyph {
  uint32_t glyphId = 0;     // 0 is the face's .notdef: no face had the character
  int face = 0;             // FontFace::Id()
  uint32_t sourceByte = 0;  // UTF-8 offset of the first character this glyph draws
  int line = 0;
  bool rtl = false;    // shaped right to left
  float penX = 0;      // where the glyph's origin is drawn: the pen plus the shaper's offsets
  float baseline = 0;  // y of the origin, offsets applied
  float cursorX = 0;   // the pen before the offsets; the glyph's advance runs from here
  float advance = 0;
  // The coverage quad, in layout pixels, and where it is in the atlas: page and normalised UVs.
  // Empty (x0 == x1) for glyphs without ink, such as spaces, or when laid out without an atlas.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int page = 0;
  bool HasInk() const { return x1 > x0 && y1 > y0; }
};

struct LayoutLine {
  float top = 0;
  float baseline = 0;
  float height = 0;
  float left = 0;   // x where the line's first glyph starts
  float width = 0;  // advance of its glyphs, trailing spaces at a wrap left out
  size_t firstGlyph = 0;
  size_t glyphCount = 0;
  bool rtl = false;                     // the paragraph's direction
  uint32_t firstByte = 0, endByte = 0;  // the UTF-8 range of the text on this line
};

struct TextRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

struct TextLayout {
  std::vector<LayoutGlyph> glyphs;  // line by line, each line left to right
  std::vector<LayoutLine> lines;
  float width = 0;  // the box
  float height = 0;
  TextRect ink;           // union of the glyph quads
  int missingGlyphs = 0;  // glyphs no face could draw (shown as .notdef)
};

}  // namespace platform
