/*
 * Loads the fonts and sample data once per process and turns finished layouts back into things a
 * test can compare. ClustersOf groups a line's glyphs by source byte, and VisualOrder sorts those
 * groups by position to rebuild what a reader sees. RenderAlone and AtlasPixels produce the same
 * kind of bitmap by two routes, FreeType directly and the atlas through a glyph's UVs, so the two
 * can be compared pixel by pixel. Clusters point into the layout they came from, which must
 * outlive them.
 */
#include "TextTestSupport.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>

#include "platform/text/FontFace.h"
#include "platform/text/Utf8.h"

namespace platform::texttest {
namespace {

struct Loaded {
  std::unique_ptr<FontSet> fonts;
  std::string error;
};

// The static is filled on the first call, and a failed load is kept as well: later calls return
// the same null fonts and error text without trying again.
const Loaded& Load() {
  static const Loaded loaded = [] {
    Loaded l;
    l.fonts = FontSet::Load(BARRAGE_FONT_DIR, l.error);
    return l;
  }();
  return loaded;
}

}  // namespace

const FontSet* GameFonts() {
  return Load().fonts.get();
}
const std::string& LoadError() {
  return Load().error;
}

// A missing or malformed file makes the parser throw, so tests do not run on empty samples.
const Json& Samples() {
  static const Json samples = [] {
    std::ifstream in(std::string(BARRAGE_TEST_DATA_DIR) + "/script_samples.json");
    return Json::parse(in);
  }();
  return samples;
}

std::vector<Cluster> ClustersOf(const TextLayout& layout, int line) {
  const LayoutLine& l = layout.lines.at(static_cast<size_t>(line));
  // The map is ordered by start byte, which gives logical order even where right-to-left glyphs
  // are stored differently.
  std::map<uint32_t, Cluster> byStart;
  for (size_t i = l.firstGlyph; i < l.firstGlyph + l.glyphCount; ++i) {
    const LayoutGlyph& g = layout.glyphs[i];
    Cluster& c = byStart[g.sourceByte];
    // A fresh entry gets reversed bounds that any real advance will replace.
    if (c.glyphs.empty()) {
      c.firstByte = g.sourceByte;
      c.rtl = g.rtl;
      c.left = 1e9f;
      c.right = -1e9f;
    }
    c.glyphs.push_back(&g);
    // Glyphs without an advance, such as marks, do not widen the cluster. If it has no others,
    // left stays greater than right, and callers can tell by that.
    if (g.advance > 0) {
      c.left = std::min(c.left, g.cursorX);
      c.right = std::max(c.right, g.cursorX + g.advance);
    }
  }
  std::vector<Cluster> clusters;
  for (auto& [start, c] : byStart) clusters.push_back(c);
  for (size_t i = 0; i < clusters.size(); ++i) {
    // A cluster ends where the next begins, and the last ends with the line: starts 0, 2, 5 and a
    // line end of 7 give 0-2, 2-5 and 5-7. Trailing spaces without glyphs thus fall to the last
    // cluster.
    clusters[i].endByte = i + 1 < clusters.size() ? clusters[i + 1].firstByte : l.endByte;
  }
  return clusters;
}

std::string VisualOrder(const TextLayout& layout, const std::string& text, int line) {
  std::vector<Cluster> clusters = ClustersOf(layout, line);
  std::stable_sort(clusters.begin(), clusters.end(),
                   [](const Cluster& a, const Cluster& b) { return a.left < b.left; });
  std::string visual;
  for (const Cluster& c : clusters) {
    std::u32string chars = DecodeUtf8(text.substr(c.firstByte, c.endByte - c.firstByte)).chars;
    // Sorting orders whole clusters, so the characters inside a right-to-left one, a ligature for
    // instance, still have to be reversed.
    if (c.rtl) std::reverse(chars.begin(), chars.end());
    visual += EncodeUtf8(chars);
  }
  return visual;
}

std::string LineText(const TextLayout& layout, const std::string& text, int line) {
  const LayoutLine& l = layout.lines.at(static_cast<size_t>(line));
  return text.substr(l.firstByte, l.endByte - l.firstByte);
}

Bitmap RenderAlone(const FontFace& face, uint32_t glyphId, float sizePx) {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    return lib;
  }();
  Bitmap out;
  FT_Face ft = nullptr;
  if (FT_New_Face(library, face.Path().c_str(), 0, &ft) != 0) return out;
  // FreeType takes sizes in 64ths of a point, and at 72 dpi a point is a pixel: 28 becomes 1792. A
  // width of 0 means the same as the height.
  FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(sizePx * 64), 72, 72);
  // The light hinting target has to agree with how the atlas renders, or the pixel comparison
  // would fail.
  if (FT_Load_Glyph(ft, glyphId, FT_LOAD_TARGET_LIGHT) == 0 &&
      FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
    const FT_Bitmap& b = ft->glyph->bitmap;
    out.width = static_cast<int>(b.width);
    out.height = static_cast<int>(b.rows);
    out.left = ft->glyph->bitmap_left;
    out.top = ft->glyph->bitmap_top;
    for (int row = 0; row < out.height; ++row) {
      // Rows are pitch bytes apart, which can be more than the width, so the padding is left out.
      // The copy must happen before FT_Done_Face frees the buffer.
      out.pixels.insert(out.pixels.end(), b.buffer + row * b.pitch,
                        b.buffer + row * b.pitch + out.width);
    }
  }
  FT_Done_Face(ft);
  return out;
}

Bitmap AtlasPixels(const GlyphAtlas& atlas, const LayoutGlyph& g) {
  Bitmap out;
  if (!g.HasInk()) return out;
  const int size = atlas.PageSize();
  // UVs are fractions of the page, so 0.125 on a page of 512 is pixel 64. Rounding instead of
  // truncating keeps a float just below a whole number from losing a pixel.
  const int x0 = static_cast<int>(std::lround(g.u0 * static_cast<float>(size)));
  const int y0 = static_cast<int>(std::lround(g.v0 * static_cast<float>(size)));
  out.width = static_cast<int>(std::lround(g.u1 * static_cast<float>(size))) - x0;
  out.height = static_cast<int>(std::lround(g.v1 * static_cast<float>(size))) - y0;
  const AtlasPage& page = atlas.Page(g.page);
  for (int row = 0; row < out.height; ++row) {
    const auto* src = &page.pixels[static_cast<size_t>(y0 + row) * size + x0];
    out.pixels.insert(out.pixels.end(), src, src + out.width);
  }
  return out;
}

}  // namespace platform::texttest
