// Lines: wrapping at a width, paragraphs, alignment, line metrics, and text that is not clean.
#include <algorithm>
#include <cmath>

#include "TextTestSupport.h"
#include "platform/text/Utf8.h"

namespace platform::texttest {
namespace {

using LineLayout = TextTest;

// Gives the width of the first line alone, so callers pass text that stays on one line. The tests
// use it as their ruler: expected positions and wrap widths are measured from the fonts instead of
// being written as pixel numbers. A layout without lines makes at(0) throw.
float Width(const TextLayout& layout) {
  return layout.lines.at(0).width;
}

// The sample's "fits" text sets the wrap width and "firstLine" names the characters expected
// before the first break. A sample must need at least two lines, otherwise it would say nothing
// about wrapping.
TEST_F(LineLayout, LinesBreakWhereTheTextAllowsAndFit) {
  for (const Json& j : Samples().at("wrapping")) {
    const std::string text = j.at("text");
    // Half a pixel of slack keeps float rounding from pushing text that just fits onto the next
    // line.
    const float wrap = Width(Lay(j.at("fits"))) + 0.5f;
    TextStyle style;
    style.wrapWidth = wrap;
    const TextLayout layout = Lay(text, style);
    ASSERT_GE(layout.lines.size(), 2u) << text;
    EXPECT_EQ(LineText(layout, text, 0), j.at("firstLine").get<std::string>()) << text;
    std::string joined;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
      const LayoutLine& line = layout.lines[i];
      joined += LineText(layout, text, static_cast<int>(i));
      EXPECT_GT(line.glyphCount, 0u) << text << " line " << i;
      // A line holding a single cluster has no place left to break, so it may be wider than the
      // box. Lines with more clusters must fit.
      if (ClustersOf(layout, static_cast<int>(i)).size() > 1) {
        EXPECT_LE(line.width, wrap) << text << " line " << i;
      }
      // Start alignment: right-to-left lines end at the right edge.
      EXPECT_NEAR(line.rtl ? line.left + line.width : line.left, line.rtl ? wrap : 0, 0.01f)
          << text;
    }
    // The byte ranges of neighbouring lines have to meet without gap or overlap. Spaces at a break
    // stay in a line's range even though they get no glyph.
    EXPECT_EQ(joined, text) << "the lines together are the whole text";
  }
}

// The text has 13 characters, but the lines hold 7 and 3 glyphs: the three spaces at the break are
// not laid out.
TEST_F(LineLayout, WrappedLinesDropTheSpacesTheyBreakAt) {
  TextStyle style;
  style.wrapWidth = Width(Lay("Gatling")) + 0.5f;
  const TextLayout layout = Lay("Gatling   gun", style);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_EQ(layout.lines[0].glyphCount, 7u);
  EXPECT_EQ(layout.lines[1].glyphCount, 3u);
  // The dropped spaces must not count in the width either, or right-aligned and centred lines
  // would be shifted by them.
  EXPECT_FLOAT_EQ(layout.lines[0].width, Width(Lay("Gatling")));
}

// Left, Right and Center ignore direction, while Start and End swap sides with it. Hebrew at Start
// therefore sits at 400 minus its width under Auto, but at 0 when the direction is forced to
// left-to-right. The centred offset is rounded to a whole pixel; the right-aligned one is not.
TEST_F(LineLayout, AlignmentPlacesEachLineInTheBox) {
  const std::string hebrew = "נא להפיל את כל תיבות";
  const float box = 400;
  const float latinWidth = Width(Lay("Gatling gun"));
  const float hebrewWidth = Width(Lay(hebrew));
  struct Case {
    std::string text;
    TextAlign align;
    TextDirection direction;
    float left;
  } const cases[] = {
      {"Gatling gun", TextAlign::Left, TextDirection::Auto, 0},
      {"Gatling gun", TextAlign::Right, TextDirection::Auto, box - latinWidth},
      {"Gatling gun", TextAlign::Center, TextDirection::Auto, std::round((box - latinWidth) / 2)},
      {"Gatling gun", TextAlign::Start, TextDirection::Auto, 0},
      {"Gatling gun", TextAlign::End, TextDirection::Auto, box - latinWidth},
      {"Gatling gun", TextAlign::Start, TextDirection::RightToLeft, box - latinWidth},
      {hebrew, TextAlign::Start, TextDirection::Auto, box - hebrewWidth},
      {hebrew, TextAlign::End, TextDirection::Auto, 0},
      {hebrew, TextAlign::Left, TextDirection::Auto, 0},
      {hebrew, TextAlign::Start, TextDirection::LeftToRight, 0},
  };
  for (const Case& c : cases) {
    TextStyle style;
    style.wrapWidth = box;
    style.align = c.align;
    style.direction = c.direction;
    const TextLayout layout = Lay(c.text, style);
    const std::string what = c.text + " align " + std::to_string(static_cast<int>(c.align)) +
                             " direction " + std::to_string(static_cast<int>(c.direction));
    ASSERT_EQ(layout.lines.size(), 1u) << what;
    // With a wrap width set, the layout reports the box's width, not that of its single shorter
    // line.
    EXPECT_FLOAT_EQ(layout.width, box) << what;
    EXPECT_NEAR(layout.lines[0].left, c.left, 0.01f) << what;
    // Searching for the smallest pen position keeps this independent of the order in which glyphs
    // are stored. It shows that the glyphs moved with the line and not just the line's own left
    // value.
    const auto leftmost = std::min_element(
        layout.glyphs.begin(), layout.glyphs.end(),
        [](const LayoutGlyph& a, const LayoutGlyph& b) { return a.penX < b.penX; });
    EXPECT_NEAR(leftmost->penX, c.left, 1.0f) << what;
  }
}

// With no box given, the widest line acts as the box. It sits at 0 and the shorter one is centred
// against it: widths of 100 and 41 would give (100 - 41) / 2 = 29.5, rounded to 30.
TEST_F(LineLayout, WithoutAWrapWidthTheBoxIsTheWidestLine) {
  TextStyle style;
  style.align = TextAlign::Center;
  const TextLayout layout = Lay("Gatling gun\nGun", style);
  ASSERT_EQ(layout.lines.size(), 2u);
  EXPECT_FLOAT_EQ(layout.width, layout.lines[0].width);
  EXPECT_FLOAT_EQ(layout.lines[0].left, 0);
  EXPECT_FLOAT_EQ(layout.lines[1].left,
                  std::round((layout.lines[0].width - layout.lines[1].width) / 2));
}

// "\r\n" counts as one break and "\n\n" leaves an empty line between its neighbours, hence four
// lines with 7, 3, 0 and 5 glyphs.
TEST_F(LineLayout, ParagraphsStackAsLines) {
  const std::string text = "Gatling\r\ngun\n\nLevel";
  TextStyle style;
  style.sizePx = 20;
  const TextLayout layout = Lay(text, style);
  ASSERT_EQ(layout.lines.size(), 4u);
  const size_t glyphs[] = {7, 3, 0, 5};
  // Running sum of the heights so far. Each line must start exactly where the one above ends, and
  // the final sum must be the layout's height.
  float top = 0;
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const LayoutLine& line = layout.lines[i];
    EXPECT_EQ(line.glyphCount, glyphs[i]) << "line " << i;
    EXPECT_FLOAT_EQ(line.top, top) << "line " << i;
    EXPECT_GT(line.height, style.sizePx) << "line " << i;
    EXPECT_GT(line.baseline, line.top);
    EXPECT_LT(line.baseline, line.top + line.height);
    // A line owns one contiguous run of glyphs, and each glyph repeats its line's index and
    // baseline. For the empty line the loop has nothing to visit.
    for (size_t g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
      EXPECT_EQ(layout.glyphs[g].line, static_cast<int>(i));
      EXPECT_FLOAT_EQ(layout.glyphs[g].baseline, line.baseline);
    }
    top += line.height;
  }
  EXPECT_FLOAT_EQ(layout.height, top);
  // The range of a paragraph's line leaves out the break characters, unlike the spaces at a wrap,
  // which stay in it.
  EXPECT_EQ(LineText(layout, text, 1), "gun");
}

// The top of the second line equals the height of the first, so it grows by the same factor. The
// total grows by 1.5 as well, which means the last line is scaled like the others.
TEST_F(LineLayout, LineSpacingScalesLineHeight) {
  TextStyle spaced;
  spaced.lineSpacing = 1.5f;
  const TextLayout plain = Lay("Gatling\ngun");
  const TextLayout wide = Lay("Gatling\ngun", spaced);
  EXPECT_FLOAT_EQ(wide.lines[1].top, plain.lines[1].top * 1.5f);
  EXPECT_FLOAT_EQ(wide.height, plain.height * 1.5f);
}

// One Arabic word is enough to raise the whole line, since the line has to make room for the faces
// used in it.
TEST_F(LineLayout, TallerScriptsMakeTallerLines) {
  const TextLayout latin = Lay("Gatling");
  const TextLayout mixed = Lay("Gatling بيت");
  EXPECT_GT(mixed.lines[0].height, latin.lines[0].height);
}

// Empty text still yields a line with a height, so code that reads the first line or stacks text
// by height needs no special case.
TEST_F(LineLayout, EmptyTextIsOneEmptyLine) {
  const TextLayout layout = Lay("");
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_TRUE(layout.glyphs.empty());
  EXPECT_GT(layout.height, 0);
  EXPECT_EQ(layout.width, 0);
  EXPECT_TRUE(layout.ink.Empty());
}

TEST_F(LineLayout, ControlCharactersAndBadBytesStillLayOut) {
  // The literal is split because a \x escape takes in all hex digits that follow, and "c" is one.
  // The result is five bytes.
  const std::string text =
      "a\tb\xff"
      "c";
  const TextLayout layout = Lay(text);
  const FontFace& latin = Fonts().Face(FaceRole::Latin);
  ASSERT_EQ(layout.glyphs.size(), 5u);
  EXPECT_EQ(layout.missingGlyphs, 0);
  // The tab takes the space glyph and the bad byte takes the glyph of U+FFFD, so neither counts as
  // missing. Each of the five bytes gives one glyph, which is why glyph index and source byte
  // agree below.
  const uint32_t expected[] = {latin.GlyphFor(U'a'), latin.GlyphFor(U' '), latin.GlyphFor(U'b'),
                               latin.GlyphFor(0xFFFD), latin.GlyphFor(U'c')};
  for (uint32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(layout.glyphs[i].sourceByte, i);
    EXPECT_EQ(layout.glyphs[i].glyphId, expected[i]) << "glyph " << i;
  }
}

// The narrow box forces several lines, so the ink box has to grow over all of them. Glyphs without
// ink, such as spaces, are skipped because they draw no quad.
TEST_F(LineLayout, InkBoxHoldsEveryQuad) {
  TextStyle style;
  style.wrapWidth = 150;
  const TextLayout layout = Lay("Gatlingová pištoľ – Działko laserowe jonów", style);
  ASSERT_GT(layout.lines.size(), 1u);
  for (const LayoutGlyph& g : layout.glyphs) {
    if (!g.HasInk()) continue;
    EXPECT_GE(g.x0, layout.ink.x0);
    EXPECT_GE(g.y0, layout.ink.y0);
    EXPECT_LE(g.x1, layout.ink.x1);
    EXPECT_LE(g.y1, layout.ink.y1);
  }
  // Accents and descenders may reach up to two pixels beyond the text block, above or below.
  EXPECT_GE(layout.ink.y0, -2.0f);
  EXPECT_LE(layout.ink.y1, layout.height + 2.0f);
}

// Passing a null atlas is a supported way to measure text. Pen positions and width must match
// those of a drawn layout, so they cannot depend on rasterising.
TEST_F(LineLayout, WithoutAnAtlasGlyphsArePlacedButNotDrawn) {
  const TextLayout drawn = Lay("Gatling gun");
  const TextLayout placed = Typesetter(Fonts(), nullptr).Layout("Gatling gun", {});
  ASSERT_EQ(placed.glyphs.size(), drawn.glyphs.size());
  for (size_t i = 0; i < placed.glyphs.size(); ++i) {
    EXPECT_FLOAT_EQ(placed.glyphs[i].penX, drawn.glyphs[i].penX);
    EXPECT_FALSE(placed.glyphs[i].HasInk());
  }
  EXPECT_EQ(placed.width, drawn.width);
}

}  // namespace
}  // namespace platform::texttest
