// Rasterised glyphs packed into single-channel coverage pages that a renderer uploads as textures.
//
// A glyph is drawn by FreeType the first time a layout asks for it at a size and stays for the
// atlas's life. Pages are square; when one is full a new page starts. Every page remembers the
// rectangle written since the renderer last took it (TakeDirty), so uploads can be partial.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class FontFace;

struct AtlasGlyph {
  int page = 0;
  int x = 0, y = 0;           // top-left of the bitmap in the page, in pixels
  int width = 0, height = 0;  // 0 for glyphs without ink (spaces)
  int left = 0;               // bitmap's left edge right of the pen
  int top = 0;                // bitmap's top edge above the baseline
};

struct AtlasRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open; empty when x0 >= x1
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
};

struct AtlasPage {
  std::vector<uint8_t> pixels;  // size*size coverage values, rows top to bottom
  AtlasRect dirty;              // written since the last TakeDirty
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(int pageSize = 1024);

  // The glyph `glyphId` of `face` at `sizePx` pixels, rasterised and packed on first use. A glyph
  // too large for a page is logged once and comes back without ink.
  const AtlasGlyph& Glyph(const FontFace& face, uint32_t glyphId, float sizePx);

  int PageSize() const { return pageSize_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  const AtlasPage& Page(int index) const { return pages_.at(static_cast<size_t>(index)); }
  size_t GlyphCount() const { return glyphs_.size(); }

  // Whether any page has pixels the renderer has not taken yet.
  bool Dirty() const;
  // The rectangle of `page` written since the last call, and clears it.
  AtlasRect TakeDirty(int page);

  // Empties every page; glyphs are rasterised again when next asked for.
  void Clear();

 private:
  struct Shelf {
    int y = 0;
    int height = 0;
    int nextX = 0;
  };
  // Finds room for a w x h bitmap (padding included), starting a page when needed.
  bool Place(int w, int h, int& page, int& x, int& y);
  void AddPage();

  int pageSize_;
  std::vector<AtlasPage> pages_;
  std::vector<std::vector<Shelf>> shelves_;  // per page, top to bottom
  std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
};

}  // namespace platform
