// Bidi order of mixed lines, Arabic joining, Thai mark stacking, font fallback inside a string,
// CJK forms by language and the bold face.
#include <algorithm>

#include "TextTestSupport.h"
#include "platform/text/Utf8.h"

namespace platform::texttest {
namespace {

// Returns a reference into the JSON that Samples() keeps for the whole run, so callers may hold on
// to it. An unknown script throws instead of yielding empty text that would pass the loops below.
const std::string& SampleText(const std::string& script) {
  for (const Json& j : Samples().at("scripts")) {
    if (j.at("script") == script) return j.at("text").get_ref<const std::string&>();
  }
  throw std::runtime_error("no sample for " + script);
}

// The byte must lie before the end of the text and begin a character, as a glyph's sourceByte
// does. In the middle of a sequence the decoder would yield U+FFFD.
char32_t CharAt(const std::string& text, uint32_t byte) {
  return DecodeUtf8(text.substr(byte)).chars.front();
}

// Covers the main block of unified ideographs; the extension blocks do not count as Han here.
bool IsHan(char32_t c) {
  return c >= 0x4E00 && c <= 0x9FFF;
}
// Tests characters of the source text, so the basic block is enough. The joined presentation forms
// lie outside it.
bool IsArabic(char32_t c) {
  return c >= 0x0600 && c <= 0x06FF;
}

using Shaping = TextTest;

// The expected strings list the characters as they appear from left to right on screen, so they
// differ from the text wherever a right-to-left run is involved.
TEST_F(Shaping, MixedDirectionLinesShowTheirRunsInVisualOrder) {
  for (const Json& j : Samples().at("visualOrder")) {
    const std::string text = j.at("text");
    const TextLayout layout = Lay(text);
    ASSERT_EQ(layout.lines.size(), 1u) << text;
    EXPECT_EQ(VisualOrder(layout, text), j.at("visual").get<std::string>()) << text;
    EXPECT_EQ(layout.missingGlyphs, 0) << text;
  }
}

// Walks the clusters in logical order and follows two edges. Latin clusters at 0-10 and 10-18 move
// the right edge on, while Arabic ones at 60-70 and then 50-60 move the left edge back.
TEST_F(Shaping, LatinThenArabicKeepsEachRunInItsOwnDirection) {
  const std::string text = Samples().at("mixedLine");  // "Level 3 – مستوى"
  const TextLayout layout = Lay(text);
  EXPECT_FALSE(layout.lines[0].rtl);
  float latinRight = 0;
  // Starts far to the right so that the first Arabic cluster passes whatever its position.
  float previousArabicLeft = 1e9f;
  float arabicLeft = 1e9f;
  for (const Cluster& c : ClustersOf(layout)) {
    // The digit, the dash and the spaces fall into this branch too, so they are expected to run
    // with the Latin text.
    if (!IsArabic(CharAt(text, c.firstByte))) {
      EXPECT_FALSE(c.rtl);
      EXPECT_GE(c.left, latinRight - 0.01f) << "Latin runs left to right";
      latinRight = c.right;
    } else {
      EXPECT_TRUE(c.rtl);
      EXPECT_LE(c.right, previousArabicLeft + 0.01f) << "Arabic runs right to left";
      previousArabicLeft = c.left;
      arabicLeft = std::min(arabicLeft, c.left);
    }
  }
  // The leftmost Arabic edge is compared, not the first letter's, because the last Arabic letter
  // is the one nearest the Latin run.
  EXPECT_GE(arabicLeft, latinRight - 0.01f) << "the Arabic run follows the Latin one on the right";
}

TEST_F(Shaping, RightToLeftRunsMirrorBrackets) {
  const std::string text = Samples().at("mirrored");  // "רובה (ציד)"
  const TextLayout layout = Lay(text);
  // Counts the brackets visited; without it the test would pass if no glyph pointed at a bracket.
  int checked = 0;
  for (const LayoutGlyph& g : layout.glyphs) {
    const char32_t c = CharAt(text, g.sourceByte);
    if (c != U'(' && c != U')') continue;
    const FontFace& face = Fonts().FaceById(g.face);
    EXPECT_TRUE(g.rtl);
    // The source keeps its logical character and just the glyph is swapped: an opening bracket in
    // a right-to-left run is drawn with the closing one's glyph.
    EXPECT_EQ(g.glyphId, face.GlyphFor(c == U'(' ? U')' : U'('))
        << "bracket at byte " << g.sourceByte;
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

// Compares each letter alone with the same letter inside the word. The sample must be a word in
// which all letters join and no two merge into a ligature, since one glyph per letter is required.
TEST_F(Shaping, ArabicLettersTakeTheirJoinedForms) {
  const std::string word = Samples().at("joined");
  const FontFace& arabic = Fonts().Face(FaceRole::Arabic);
  const std::u32string letters = DecodeUtf8(word).chars;
  // Alone, a letter is its isolated form: the glyph the character maps to.
  for (const char32_t c : letters) {
    const TextLayout alone = Lay(EncodeUtf8(std::u32string(1, c)));
    ASSERT_EQ(alone.glyphs.size(), 1u);
    EXPECT_EQ(alone.glyphs[0].glyphId, arabic.GlyphFor(c));
  }
  // Inside the word every letter joins: initial, medial, final forms.
  const TextLayout layout = Lay(word);
  ASSERT_EQ(layout.glyphs.size(), letters.size());
  const DecodedText decoded = DecodeUtf8(word);
  for (const LayoutGlyph& g : layout.glyphs) {
    // Turns a source byte into a letter index. With two-byte letters the offsets are 0, 2, 4 and
    // so on, so byte 4 is letter 2. The offsets end with the text's length, so both that entry and
    // a failed search give an index that the next assertion rejects.
    const size_t index = static_cast<size_t>(
        std::find(decoded.byteOffsets.begin(), decoded.byteOffsets.end(), g.sourceByte) -
        decoded.byteOffsets.begin());
    ASSERT_LT(index, letters.size());
    EXPECT_EQ(g.face, arabic.Id());
    // The character map yields the isolated glyph, so any other glyph from the same face means
    // that shaping replaced it.
    EXPECT_NE(g.glyphId, arabic.GlyphFor(letters[index])) << "letter " << index << " is not joined";
  }
}

TEST_F(Shaping, ThaiMarksStackOverTheirBase) {
  const std::string text = Samples().at("stackedThai");  // base, upper vowel, tone mark
  TextStyle style;
  style.sizePx = 40;
  const TextLayout layout = Lay(text, style);
  // The cluster is a copy, but its glyph pointers lead into the layout, which must outlive it.
  const Cluster first = ClustersOf(layout).front();
  ASSERT_EQ(first.glyphs.size(), 3u);
  const LayoutGlyph& base = *first.glyphs[0];
  const LayoutGlyph& vowel = *first.glyphs[1];
  const LayoutGlyph& tone = *first.glyphs[2];
  EXPECT_GT(base.advance, 0);
  for (const LayoutGlyph* mark : {&vowel, &tone}) {
    // A mark with an advance would push the following text to the right.
    EXPECT_EQ(mark->advance, 0);
    ASSERT_TRUE(mark->HasInk());
    EXPECT_LT(mark->x0, base.x1) << "mark starts right of its base";
    EXPECT_GT(mark->x1, base.x0) << "mark ends left of its base";
    // y grows downwards, so a mark's bottom edge y1 must not lie more than two pixels below the
    // top edge y0 of the base. The tone mark is held to the vowel in the same way.
    EXPECT_LE(mark->y1, base.y0 + 2) << "mark is not above its base";
  }
  EXPECT_LE(tone.y1, vowel.y0 + 2) << "tone mark is not stacked above the vowel";
}

// Spaces and digits are not tied to a face here; the letters and Han characters are. The last
// comparison shows that changing faces inside a line does not disturb the order.
TEST_F(Shaping, AStringFallsBackToOtherFacesOnlyWhereItMust) {
  const std::string text = Samples().at("fallback");  // "Level 霰弹枪 3"
  const TextLayout layout = Lay(text);
  EXPECT_EQ(layout.missingGlyphs, 0);
  for (const LayoutGlyph& g : layout.glyphs) {
    const char32_t c = CharAt(text, g.sourceByte);
    if (IsHan(c)) {
      EXPECT_EQ(g.face, FaceId(FaceRole::ChineseSimplified));
    } else if (std::isalpha(static_cast<int>(c))) {
      EXPECT_EQ(g.face, FaceId(FaceRole::Latin)) << static_cast<char>(c);
    }
  }
  // One line, left to right, in logical order.
  EXPECT_EQ(VisualOrder(layout, text), text);
}

// For Han characters a Chinese, Japanese or Korean language tag picks the face, even against the
// sample's own script: simplified text under "ja" uses the Japanese face. A tag that says nothing
// about Han, such as "ru", leaves the decision to the text, where kana points to Japanese.
TEST_F(Shaping, HanTakesTheFormsOfTheTextsLanguage) {
  struct Case {
    const char* sample;
    const char* language;
    FaceRole face;
  } const cases[] = {
      {"Chinese (simplified)", "zh-Hans", FaceRole::ChineseSimplified},
      {"Chinese (simplified)", "zh-CN", FaceRole::ChineseSimplified},
      {"Chinese (simplified)", "zh-Hant", FaceRole::ChineseTraditional},
      {"Chinese (simplified)", "zh-TW", FaceRole::ChineseTraditional},
      {"Chinese (simplified)", "ja", FaceRole::Japanese},
      {"Chinese (simplified)", "ko", FaceRole::Korean},
      {"Chinese (simplified)", "", FaceRole::ChineseSimplified},
      {"Japanese", "", FaceRole::Japanese},  // kana in the text says Japanese
      {"Korean", "", FaceRole::Korean},
      {"Japanese", "ru", FaceRole::Japanese},
  };
  for (const Case& c : cases) {
    const std::string& text = SampleText(c.sample);
    TextStyle style;
    style.language = c.language;
    const TextLayout layout = Lay(text, style);
    for (const LayoutGlyph& g : layout.glyphs) {
      const char32_t ch = CharAt(text, g.sourceByte);
      // Han, Hangul syllables and kana must share the one expected face, so a line does not mix
      // styles. Other characters may come from elsewhere.
      if (IsHan(ch) || (ch >= 0xAC00 && ch <= 0xD7AF) || (ch >= 0x3040 && ch <= 0x30FF)) {
        EXPECT_EQ(g.face, FaceId(c.face)) << c.sample << " in \"" << c.language << "\"";
      }
    }
    EXPECT_EQ(layout.missingGlyphs, 0) << c.sample << " in \"" << c.language << "\"";
  }
}

// A named font is a preference, not a demand. An unknown name falls back to the regular face, and
// characters the named font lacks go to a face that has them, without counting as missing.
TEST_F(Shaping, TheFontNamedFirstDrawsWhatItCan) {
  struct Case {
    const char* sample;
    const char* font;
    FaceRole face;  // of the letters
  } const cases[] = {
      {"Cyrillic", "OpenSans-Bold.ttf", FaceRole::LatinBold},
      {"Latin", "OpenSans-Bold.ttf", FaceRole::LatinBold},
      {"Cyrillic", "", FaceRole::Latin},
      {"Cyrillic", "NoSuchFont.ttf", FaceRole::Latin},
      {"Arabic", "OpenSans-Bold.ttf", FaceRole::Arabic},  // the bold face has no Arabic
  };
  for (const Case& c : cases) {
    TextStyle style;
    style.font = c.font;
    const std::string& text = SampleText(c.sample);
    const TextLayout layout = Lay(text, style);
    EXPECT_EQ(layout.missingGlyphs, 0);
    for (const LayoutGlyph& g : layout.glyphs) {
      if (CharAt(text, g.sourceByte) >= 0x80) {
        EXPECT_EQ(g.face, FaceId(c.face)) << c.sample << " with \"" << c.font << "\"";
      }
    }
  }
}

TEST_F(Shaping, CharactersNoFaceHasAreCountedMissing) {
  const TextLayout layout = Lay("A\uE000B");  // a private-use character: no face draws it
  ASSERT_EQ(layout.glyphs.size(), 3u);
  EXPECT_EQ(layout.missingGlyphs, 1);
  EXPECT_EQ(layout.glyphs[1].glyphId, 0u);
  EXPECT_EQ(layout.glyphs[1].sourceByte, 1u);
  EXPECT_NE(layout.glyphs[0].glyphId, 0u);
  EXPECT_NE(layout.glyphs[2].glyphId, 0u);
}

}  // namespace
}  // namespace platform::texttest
