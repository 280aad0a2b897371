/*
 * Rasterises a glyph on its first request, packs it into the last page and from then on answers
 * from the map. Glyph builds a key and, on a miss, has FreeType render the bitmap, asks Place for
 * a spot, copies the rows and widens the page's dirty rectangle. Glyphs that fail to render, have
 * no ink or do not fit are stored too, so they are not tried again. pages_ and shelves_ grow in
 * step, one shelf list per page. References from Glyph last until Clear, because an unordered_map
 * keeps its elements in place when it grows.
 */
#include "platform/text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/text/FontFace.h"

namespace platform {
namespace {

constexpr int kPadding = 1;  // empty pixels around each glyph so filtering never bleeds

long ToSize26_6(float sizePx) {
  // A 26.6 value counts 1/64 pixels: 12.5 becomes 800. Zero and negative sizes end up as 1.
  return std::max(1L, std::lround(sizePx * 64.0f));
}

uint64_t Key(int faceId, uint32_t glyphId, long size26_6) {
  // Face in the top 8 bits, size in the next 24, glyph in the low 32: face 2, size 1024 and glyph
  // 5 give 0x0200040000000005.
  return (static_cast<uint64_t>(faceId & 0xFF) << 56) |
         (static_cast<uint64_t>(size26_6 & 0xFFFFFF) << 32) | glyphId;
}

void Grow(AtlasRect& r, int x0, int y0, int x1, int y1) {
  // An empty rectangle is replaced, not merged, or its zeros would stretch the result to the
  // page's corner.
  if (r.Empty()) {
    r = {x0, y0, x1, y1};
    return;
  }
  r = {std::min(r.x0, x0), std::min(r.y0, y0), std::max(r.x1, x1), std::max(r.y1, y1)};
}

}  // namespace

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(pageSize) {
  BARRAGE_CHECK(pageSize >= 64, "an atlas page must hold at least a few glyphs: " +
                                    std::to_string(pageSize) + " pixels square is below 64");
}

void GlyphAtlas::AddPage() {
  AtlasPage page;
  page.pixels.assign(static_cast<size_t>(pageSize_) * static_cast<size_t>(pageSize_), 0);
  pages_.push_back(std::move(page));
  shelves_.emplace_back();
}

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
  if (w > pageSize_ || h > pageSize_) return false;
  if (pages_.empty()) AddPage();
  auto& shelves = shelves_.back();
  // Best fit among shelves tall enough and not much taller, so small glyphs do not waste rows.
  Shelf* best = nullptr;
  for (Shelf& s : shelves) {
    // Shelves of earlier pages are not searched. For h = 10 a shelf 10 to 17 high will do.
    if (s.height >= h && s.height <= h + h / 2 + 2 && s.nextX + w <= pageSize_ &&
        (!best || s.height < best->height)) {
      best = &s;
    }
  }
  if (!best) {
    const int top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
    if (top + h > pageSize_) {
      AddPage();
      // The fresh page has no shelves and h was checked against the page size, so this call goes
      // one deep.
      return Place(w, h, page, x, y);
    }
    shelves.push_back({top, h, 0});
    best = &shelves.back();
  }
  page = static_cast<int>(pages_.size()) - 1;
  x = best->nextX;
  y = best->y;
  best->nextX += w;
  return true;
}

const AtlasGlyph& GlyphAtlas::Glyph(const FontFace& face, uint32_t glyphId, float sizePx) {
  const long size26_6 = ToSize26_6(sizePx);
  const uint64_t key = Key(face.Id(), glyphId, size26_6);
  if (const auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

  AtlasGlyph glyph;
  FT_Face ft = face.RasterFace(size26_6);
  if (FT_Load_Glyph(ft, glyphId, FT_LOAD_TARGET_LIGHT) != 0 ||
      FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    LogOnce("glyph atlas",
            face.FileName() + ": glyph " + std::to_string(glyphId) + " cannot be drawn");
    return glyphs_[key] = glyph;
  }
  const FT_Bitmap& bitmap = ft->glyph->bitmap;
  const int w = static_cast<int>(bitmap.width);
  const int h = static_cast<int>(bitmap.rows);
  glyph.left = ft->glyph->bitmap_left;
  glyph.top = ft->glyph->bitmap_top;
  if (w == 0 || h == 0) return glyphs_[key] = glyph;

  int page = 0, x = 0, y = 0;
  if (!Place(w + 2 * kPadding, h + 2 * kPadding, page, x, y)) {
    LogOnce("glyph atlas", face.FileName() + ": a glyph of " + std::to_string(w) + "x" +
                               std::to_string(h) + " pixels does not fit a page of " +
                               std::to_string(pageSize_));
    return glyphs_[key] = glyph;
  }
  glyph.page = page;
  glyph.x = x + kPadding;
  glyph.y = y + kPadding;
  glyph.width = w;
  glyph.height = h;
  // Taken after Place, since adding a page can move the elements of pages_.
  AtlasPage& target = pages_[static_cast<size_t>(page)];
  const int pitch = bitmap.pitch;
  for (int row = 0; row < h; ++row) {
    // A negative pitch means the bottom row comes first in memory: with 3 rows and pitch -8, row 0
    // is read from offset 16.
    const unsigned char* src =
        pitch >= 0 ? bitmap.buffer + row * pitch : bitmap.buffer + (h - 1 - row) * -pitch;
    uint8_t* dst = &target.pixels[static_cast<size_t>(glyph.y + row) * pageSize_ + glyph.x];
    std::copy(src, src + w, dst);
  }
  Grow(target.dirty, glyph.x, glyph.y, glyph.x + w, glyph.y + h);
  return glyphs_[key] = glyph;
}

bool GlyphAtlas::Dirty() const {
  return std::any_of(pages_.begin(), pages_.end(),
                     [](const AtlasPage& p) { return !p.dirty.Empty(); });
}

AtlasRect GlyphAtlas::TakeDirty(int page) {
  AtlasRect r = pages_.at(static_cast<size_t>(page)).dirty;
  pages_[static_cast<size_t>(page)].dirty = {};
  return r;
}

void GlyphAtlas::Clear() {
  pages_.clear();
  shelves_.clear();
  glyphs_.clear();
}

}  // namespace platform
