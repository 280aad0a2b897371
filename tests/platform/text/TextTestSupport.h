// Shared by the text tests: the game's fonts from the build, the sample strings, and ways to read
// a layout back (visual order of its characters, glyph clusters, atlas pixels).
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/FontSet.h"
#include "platform/text/GlyphAtlas.h"
#include "platform/text/TextLayout.h"
#include "platform/text/Typesetter.h"

namespace platform::texttest {

using Json = nlohmann::json;

// The build's fonts, loaded once; nullptr with LoadError() when they are missing.
const FontSet* GameFonts();
const std::string& LoadError();
// tests/platform/text/script_samples.json
const Json& Samples();

// The glyphs drawing one stretch of characters: HarfBuzz's cluster.
struct Cluster {
  uint32_t firstByte = 0, endByte = 0;
  std::vector<const LayoutGlyph*> glyphs;
  float left = 0, right = 0;  // extent of the advances of its glyphs
  bool rtl = false;
};
// Clusters of one line in logical order.
std::vector<Cluster> ClustersOf(const TextLayout& layout, int line = 0);
// The line's characters as they appear from left to right (a right-to-left cluster's own
// characters reversed), so "abc" + Hebrew "אבג" reads "abc גבא".
std::string VisualOrder(const TextLayout& layout, const std::string& text, int line = 0);
// The text of a line, by its byte range.
std::string LineText(const TextLayout& layout, const std::string& text, int line);

// What FreeType draws for a glyph, rendered afresh outside the atlas.
struct Bitmap {
  int width = 0, height = 0, left = 0, top = 0;
  std::vector<uint8_t> pixels;
};
Bitmap RenderAlone(const FontFace& face, uint32_t glyphId, float sizePx);
// The atlas pixels under a glyph's UVs; empty when the glyph has no ink.
Bitmap AtlasPixels(const GlyphAtlas& atlas, const LayoutGlyph& g);

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(GameFonts(), nullptr) << LoadError(); }
  const FontSet& Fonts() const { return *GameFonts(); }
  TextLayout Lay(const std::string& text, const TextStyle& style = {}) {
    return Typesetter(Fonts(), &atlas_).Layout(text, style);
  }
  int FaceId(FaceRole role) const { return Fonts().Face(role).Id(); }

  GlyphAtlas atlas_;
};

}  // namespace platform::texttest
