// Every text of every language table, shaped as the screens draw it with the game's built fonts:
// no character without a glyph, each script drawn by the face meant for it, Cyrillic titles and
// hints in the bold face, and Arabic and Hebrew running right to left.
#include <gtest/gtest.h>

#include "localization/LanguageTables.h"
#include "platform/render/gl/CanvasBuilder.h"
#include "platform/text/FontSet.h"
#include "platform/text/Typesetter.h"
#include "platform/text/Utf8.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::FaceRole;

struct Fonts {
  std::unique_ptr<platform::FontSet> set;
  std::string error;
};

const Fonts& GameFonts() {
  static const Fonts fonts = [] {
    Fonts f;
    f.set = platform::FontSet::Load(BARRAGE_FONT_DIR, f.error);
    return f;
  }();
  return fonts;
}

struct Label {
  std::string table;
  std::string language;
  size_t slot = 0;
  std::string text;
  bool bold = false;  // the Cyrillic rule's title and hint
};

// The face a language's own letters come from; every character past ASCII must come from it.
FaceRole FaceOf(const std::string& language, bool bold) {
  if (language == "Arabic") return FaceRole::Arabic;
  if (language == "Hebrew") return FaceRole::Hebrew;
  if (language == "Thai") return FaceRole::Thai;
  if (language == "Chinese" || language == "ChineseSimplified") return FaceRole::ChineseSimplified;
  if (language == "ChineseTraditional") return FaceRole::ChineseTraditional;
  if (language == "Japanese") return FaceRole::Japanese;
  if (language == "Korean") return FaceRole::Korean;
  return bold ? FaceRole::LatinBold : FaceRole::Latin;
}

bool IsRightToLeftLetter(char32_t c) {
  return (c >= 0x0590 && c <= 0x05FF) || (c >= 0x0600 && c <= 0x06FF);
}

class TableGlyphs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::GameScene content; }
  void SetUp() override { ASSERT_NE(GameFonts().set, nullptr) << GameFonts().error; }

  static std::vector<Label> Labels() {
    const std::vector<std::pair<std::string, const LanguageTable*>> tables = {
        {"StoreScr", &StoreTable()},      {"GoldInadequateUI", &GoldInadequateTable()},
        {"noAds", &NoAdsTable()},         {"GuideText", &GuideTextTable()},
        {"ResultUI", &ResultTable()},     {"LeaderboardUI", &LeaderboardTable()},
        {"WeaponUse", &WeaponUseTable()}, {"AmmoEmpty", &AmmoEmptyTable()}};
    std::vector<Label> out;
    for (const auto& [name, table] : tables) {
      for (std::string_view language : LanguageNames()) {
        const std::vector<std::string>* column = table->Column(language);
        if (!column) {
          ADD_FAILURE() << name << " has no column for " << language;
          continue;
        }
        for (size_t slot = 0; slot < column->size(); ++slot) {
          const bool titleOrHint = (name == "GoldInadequateUI" && slot == 0) || name == "GuideText";
          out.push_back({name, std::string(language), slot, (*column)[slot],
                         titleOrHint && IsCyrillic(language)});
        }
      }
    }
    return out;
  }

  // Shaped as a screen label draws it: the label's font, the tag the game's language gives.
  static platform::TextLayout Shape(const Label& label) {
    platform::TextStyle style;
    style.sizePx = 32;
    style.font = label.bold ? "OpenSans-Bold.ttf" : "";
    style.language = platform::gl::CanvasBuilder::LanguageTagFor(label.language);
    return platform::Typesetter(*GameFonts().set, nullptr).Layout(label.text, style);
  }
};

TEST_F(TableGlyphs, EveryTextHasAGlyphForEveryCharacterFromItsLanguagesFace) {
  const platform::FontSet& fonts = *GameFonts().set;
  const std::vector<Label> labels = Labels();
  EXPECT_EQ(labels.size(), 34u * (8 + 3 + 2 + 1 + 8 + 4 + 1 + 1));
  for (const Label& label : labels) {
    SCOPED_TRACE(label.table + " " + label.language + " slot " + std::to_string(label.slot) +
                 " \"" + label.text + "\"");
    const platform::TextLayout layout = Shape(label);
    EXPECT_EQ(layout.missingGlyphs, 0);
    ASSERT_FALSE(layout.glyphs.empty());
    EXPECT_EQ(layout.lines.size(), 1u);
    const int face = fonts.Face(FaceOf(label.language, label.bold)).Id();
    for (const platform::LayoutGlyph& g : layout.glyphs) {
      EXPECT_NE(g.glyphId, 0u) << "a .notdef at byte " << g.sourceByte;
      const char32_t c = platform::DecodeUtf8(label.text.substr(g.sourceByte)).chars.front();
      if (c >= 0x80) {
        EXPECT_EQ(g.face, face) << "U+" << std::hex << static_cast<uint32_t>(c) << " drawn by "
                                << fonts.FaceById(g.face).FileName();
      }
    }
  }
}

TEST_F(TableGlyphs, ArabicAndHebrewTextsRunRightToLeft) {
  int checked = 0;
  for (const Label& label : Labels()) {
    if (label.language != "Arabic" && label.language != "Hebrew") continue;
    const platform::DecodedText decoded = platform::DecodeUtf8(label.text);
    // Where the first and the last right-to-left letter start, in logical order.
    int first = -1, last = -1;
    for (size_t i = 0; i < decoded.chars.size(); ++i) {
      if (!IsRightToLeftLetter(decoded.chars[i])) continue;
      if (first < 0) first = static_cast<int>(decoded.byteOffsets[i]);
      last = static_cast<int>(decoded.byteOffsets[i]);
    }
    if (first < 0) continue;  // an English word kept in the column ("Get", "Gatling gun")
    SCOPED_TRACE(label.table + " " + label.language + " \"" + label.text + "\"");
    const platform::TextLayout layout = Shape(label);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_TRUE(layout.lines[0].rtl);
    // The glyph drawing a letter is the one whose cluster starts last at or before it.
    const auto penOf = [&layout](int byte) {
      const platform::LayoutGlyph* best = nullptr;
      for (const platform::LayoutGlyph& g : layout.glyphs)
        if (static_cast<int>(g.sourceByte) <= byte && (!best || g.sourceByte > best->sourceByte))
          best = &g;
      return best ? best->cursorX : -1.0f;
    };
    for (const platform::LayoutGlyph& g : layout.glyphs) {
      const char32_t c = platform::DecodeUtf8(label.text.substr(g.sourceByte)).chars.front();
      if (IsRightToLeftLetter(c)) {
        EXPECT_TRUE(g.rtl) << "byte " << g.sourceByte;
      }
    }
    const float firstX = penOf(first), lastX = penOf(last);
    // The reading starts at the right: the first letter stands right of the last one.
    if (first != last) {
      EXPECT_GT(firstX, lastX);
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

}  // namespace
}  // namespace barrage
