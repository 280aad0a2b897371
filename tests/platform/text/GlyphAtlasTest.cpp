// The glyph atlas: packing across pages without overlap, one rasterisation per glyph and size,
// and the dirty rectangles a renderer uploads from.
#include <set>
#include <tuple>

#include "TextTestSupport.h"

namespace platform::texttest {
namespace {

// Lays out text with an atlas attached, which draws the glyphs into its pages as a side effect,
// and then inspects the atlas. Each glyph of a layout carries its page and its rectangle as
// fractions of the page; these are compared with one another, with the dirty area, or, through
// AtlasPixels, with a separate rendering of the same glyph. Glyphs without ink have no pixels to
// compare and are skipped.
std::vector<std::string> AllSampleTexts() {
  std::vector<std::string> texts;
  for (const Json& j : Samples().at("scripts")) texts.push_back(j.at("text"));
  return texts;
}

class Atlas : public TextTest {
 protected:
  // The typesetter is made anew for each call, so whatever carries over between calls lives in the
  // atlas.
  TextLayout LayInto(GlyphAtlas& atlas, const std::string& text, float sizePx) {
    TextStyle style;
    style.sizePx = sizePx;
    return Typesetter(Fonts(), &atlas).Layout(text, style);
  }
};

TEST_F(Atlas, SmallPagesFillAndOverflowIntoNewPagesWithoutOverlap) {
  GlyphAtlas atlas(128);
  std::vector<TextLayout> layouts;
  // All texts are laid out before anything is checked, so glyphs placed later get the chance to
  // overwrite earlier ones.
  for (const std::string& text : AllSampleTexts()) layouts.push_back(LayInto(atlas, text, 30));
  EXPECT_GT(atlas.PageCount(), 3);

  // Distinct atlas rectangles per page; no two of them share a pixel.
  std::set<std::tuple<int, float, float, float, float>> seen;
  std::vector<std::tuple<int, float, float, float, float>> rects;
  for (const TextLayout& layout : layouts) {
    for (const LayoutGlyph& g : layout.glyphs) {
      // A repeated glyph comes back with the same rectangle, which would overlap itself; insert
      // reports true only the first time, so each rectangle is kept once.
      if (g.HasInk() && seen.insert({g.page, g.u0, g.v0, g.u1, g.v1}).second) {
        rects.emplace_back(g.page, g.u0, g.v0, g.u1, g.v1);
      }
    }
  }
  for (size_t i = 0; i < rects.size(); ++i) {
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const auto& [pa, ax0, ay0, ax1, ay1] = rects[i];
      const auto& [pb, bx0, by0, bx1, by1] = rects[j];
      // The comparisons are strict, so rectangles may touch: one ending at 0.25 and one starting
      // at 0.25 do not overlap.
      const bool overlap = pa == pb && ax0 < bx1 && bx0 < ax1 && ay0 < by1 && by0 < ay1;
      EXPECT_FALSE(overlap) << "atlas rectangles " << i << " and " << j << " overlap on page "
                            << pa;
    }
  }
  // Every glyph still reads back exactly as FreeType draws it, whichever page it landed on.
  for (const TextLayout& layout : layouts) {
    for (const LayoutGlyph& g : layout.glyphs) {
      if (!g.HasInk()) continue;
      // Stops the test before AtlasPixels is asked for a page that does not exist.
      ASSERT_LT(g.page, atlas.PageCount());
      // The size of 30 must be the one used for the layouts above, or the pixels would differ.
      EXPECT_EQ(AtlasPixels(atlas, g).pixels,
                RenderAlone(Fonts().FaceById(g.face), g.glyphId, 30).pixels);
    }
  }
}

TEST_F(Atlas, AGlyphIsDrawnOncePerSize) {
  GlyphAtlas atlas;
  LayInto(atlas, "Gatling gun", 20);
  const size_t afterFirst = atlas.GlyphCount();
  EXPECT_EQ(afterFirst, 9u);  // G a t l i n g, space, u: the repeated letters are drawn once
  LayInto(atlas, "Gatling gun", 20);
  EXPECT_EQ(atlas.GlyphCount(), afterFirst);
  LayInto(atlas, "Gatling gun", 21);
  // A new size shares nothing with the old one: 9 + 9 = 18.
  EXPECT_EQ(atlas.GlyphCount(), 2 * afterFirst);
}

TEST_F(Atlas, DirtyRectanglesCoverWhatWasWrittenSinceTheLastUpload) {
  GlyphAtlas atlas(256);
  EXPECT_FALSE(atlas.Dirty());
  const TextLayout first = LayInto(atlas, "Gatling gun", 24);
  ASSERT_TRUE(atlas.Dirty());
  // Taking the rectangle also resets it, which the check for a no longer dirty atlas below depends
  // on.
  const AtlasRect dirty = atlas.TakeDirty(0);
  // Turns the glyphs' fractions into pixels, the unit of the dirty rectangle.
  const float size = static_cast<float>(atlas.PageSize());
  for (const LayoutGlyph& g : first.glyphs) {
    if (!g.HasInk()) continue;
    EXPECT_LE(dirty.x0, g.u0 * size);
    EXPECT_LE(dirty.y0, g.v0 * size);
    EXPECT_GE(dirty.x1, g.u1 * size);
    EXPECT_GE(dirty.y1, g.v1 * size);
  }
  EXPECT_FALSE(atlas.Dirty());
  LayInto(atlas, "Gatling gun", 24);  // nothing new
  EXPECT_FALSE(atlas.Dirty());
  const TextLayout more = LayInto(atlas, "Level", 24);  // L, e, v are new
  ASSERT_TRUE(atlas.Dirty());
  const AtlasRect next = atlas.TakeDirty(0);
  EXPECT_FALSE(next.Empty());
  // The area would be at least as large if taking the first rectangle had not reset it, since a
  // rectangle only grows as glyphs are added.
  EXPECT_LT((next.x1 - next.x0) * (next.y1 - next.y0),
            (dirty.x1 - dirty.x0) * (dirty.y1 - dirty.y0))
      << "only the new glyphs are dirty";
}

// A glyph that fits no page is still returned with its advance, so the text keeps its width, and
// no page is created for it.
TEST_F(Atlas, AGlyphLargerThanAPageComesBackWithoutInk) {
  GlyphAtlas atlas(64);
  const TextLayout layout = LayInto(atlas, "W", 200);
  ASSERT_EQ(layout.glyphs.size(), 1u);
  EXPECT_FALSE(layout.glyphs[0].HasInk());
  EXPECT_GT(layout.glyphs[0].advance, 100);
  EXPECT_EQ(atlas.PageCount(), 0);
}

TEST_F(Atlas, ClearForgetsEveryGlyph) {
  GlyphAtlas atlas;
  LayInto(atlas, "Gatling", 20);
  atlas.Clear();
  EXPECT_EQ(atlas.GlyphCount(), 0u);
  EXPECT_EQ(atlas.PageCount(), 0);
  // Laid out again because positions from before Clear no longer refer to anything in the atlas;
  // the pixels show that the glyph was drawn anew.
  const TextLayout again = LayInto(atlas, "Gatling", 20);
  EXPECT_EQ(
      AtlasPixels(atlas, again.glyphs[0]).pixels,
      RenderAlone(Fonts().FaceById(again.glyphs[0].face), again.glyphs[0].glyphId, 20).pixels);
}

}  // namespace
}  // namespace platform::texttest
