// One string per script the game shows, shaped, laid out and rasterised: every character gets a
// real glyph from the face meant for it, every glyph's ink is in the atlas where its UVs point,
// and right-to-left scripts run right to left.
#include <algorithm>
#include <cctype>

#include "TextTestSupport.h"
#include "platform/text/Utf8.h"

namespace platform::texttest {
namespace {

// One entry of the "scripts" samples. The face is a font file name, and rtl stays false when the
// entry leaves it out.
struct Sample {
  std::string script, language, face, text;
  bool rtl = false;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in failure
// messages, so it must stay in the same namespace as Sample.
void PrintTo(const Sample& s, std::ostream* os) {
  *os << s.script << " \"" << s.text << "\"";
}

// Builds the parameter list before any test body runs, so it cannot use the fixture. A missing
// required key throws here; "rtl" alone is optional.
std::vector<Sample> ScriptSamples() {
  std::vector<Sample> out;
  for (const Json& j : Samples().at("scripts")) {
    out.push_back(
        {j.at("script"), j.at("language"), j.at("face"), j.at("text"), j.value("rtl", false)});
  }
  return out;
}

class ScriptCoverage : public TextTest, public ::testing::WithParamInterface<Sample> {
 protected:
  // Passes the sample's language along, because Han characters shared between languages take their
  // face from it.
  TextLayout LaySample(float sizePx = 28) {
    TextStyle style;
    style.sizePx = sizePx;
    style.language = GetParam().language;
    return Lay(GetParam().text, style);
  }
};

TEST_P(ScriptCoverage, EveryCharacterHasAGlyphFromItsFace) {
  const Sample& s = GetParam();
  const TextLayout layout = LaySample();
  EXPECT_EQ(layout.missingGlyphs, 0);
  // Looks the face up by file name. The assertion stops the test before a null face is used below.
  const FontFace* expected = Fonts().FindFile(s.face);
  ASSERT_NE(expected, nullptr) << s.face;
  for (const LayoutGlyph& g : layout.glyphs) {
    EXPECT_NE(g.glyphId, 0u) << "a .notdef at byte " << g.sourceByte;
    const char32_t c = DecodeUtf8(s.text.substr(g.sourceByte)).chars.front();
    // ASCII characters such as spaces and digits may come from another face, so just the
    // characters from U+0080 up are held to the expected one.
    if (c >= 0x80) {
      EXPECT_EQ(g.face, expected->Id()) << "U+" << std::hex << static_cast<uint32_t>(c)
                                        << " drawn by " << Fonts().FaceById(g.face).FileName();
    }
  }
}

TEST_P(ScriptCoverage, EveryVisibleCharacterIsInkedWhereTheLayoutPutsIt) {
  const Sample& s = GetParam();
  const float size = 28;
  const TextLayout layout = LaySample(size);
  ASSERT_EQ(layout.lines.size(), 1u);
  // Ink is required per cluster and not per glyph, since one glyph can stand for several
  // characters and one character can need several glyphs.
  for (const Cluster& c : ClustersOf(layout)) {
    const std::string chars = s.text.substr(c.firstByte, c.endByte - c.firstByte);
    if (chars == " ") continue;
    EXPECT_TRUE(std::any_of(c.glyphs.begin(), c.glyphs.end(),
                            [](const LayoutGlyph* g) { return g->HasInk(); }))
        << "no ink for \"" << chars << "\"";
  }
  for (const LayoutGlyph& g : layout.glyphs) {
    if (!g.HasInk()) continue;
    // The quad sits on the glyph's pen position, inside the line (marks may reach a little past
    // it).
    const LayoutLine& line = layout.lines[0];
    // A quarter of the size allows marks 7 pixels beyond the line at size 28. Sideways, the quad
    // must start within 28 pixels of the pen.
    EXPECT_GE(g.y0, line.top - size * 0.25f);
    EXPECT_LE(g.y1, line.top + line.height + size * 0.25f);
    EXPECT_NEAR(g.x0, g.penX, size) << "byte " << g.sourceByte;
    // The atlas holds exactly what FreeType draws for this glyph, under the glyph's UVs.
    const Bitmap fresh = RenderAlone(Fonts().FaceById(g.face), g.glyphId, size);
    const Bitmap stored = AtlasPixels(atlas_, g);
    // The sizes are compared first, as a hard stop, so that a wrong UV rectangle is reported as
    // such and not as a long pixel difference.
    ASSERT_EQ(stored.width, fresh.width) << "byte " << g.sourceByte;
    ASSERT_EQ(stored.height, fresh.height) << "byte " << g.sourceByte;
    // The quad is exactly as large as the bitmap, so the glyph is drawn without scaling.
    EXPECT_EQ(g.x1 - g.x0, static_cast<float>(fresh.width));
    EXPECT_EQ(g.y1 - g.y0, static_cast<float>(fresh.height));
    EXPECT_EQ(stored.pixels, fresh.pixels) << "byte " << g.sourceByte;
    // Two blank bitmaps would also be equal, so at least one pixel has to be set.
    EXPECT_GT(*std::max_element(stored.pixels.begin(), stored.pixels.end()), 0);
  }
}

TEST_P(ScriptCoverage, CharactersFollowTheScriptsDirection) {
  const Sample& s = GetParam();
  const TextLayout layout = LaySample();
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].rtl, s.rtl);
  const std::vector<Cluster> clusters = ClustersOf(layout);
  for (size_t i = 1; i < clusters.size(); ++i) {
    const Cluster& before = clusters[i - 1];
    const Cluster& after = clusters[i];
    // A cluster whose glyphs have no advance keeps the reversed bounds that ClustersOf starts
    // with, so its right is less than its left and it has no place in the order.
    if (before.right < before.left || after.right < after.left) continue;  // marks only
    EXPECT_EQ(after.rtl, s.rtl);
    // Clusters come in logical order, so in a right-to-left script each one must end where the one
    // before it begins, or further left. The 0.01 absorbs float error.
    if (s.rtl) {
      EXPECT_LE(after.right, before.left + 0.01f)
          << "byte " << after.firstByte << " is not left of byte " << before.firstByte;
    } else {
      EXPECT_GE(after.left, before.right - 0.01f)
          << "byte " << after.firstByte << " is not right of byte " << before.firstByte;
    }
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, so "Chinese
// (simplified)" becomes "Chinesesimplified". The stripped names must still differ from one
// another.
INSTANTIATE_TEST_SUITE_P(Samples, ScriptCoverage, ::testing::ValuesIn(ScriptSamples()),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                           std::string name;
                           for (char c : info.param.script) {
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace platform::texttest
