// One font file, opened twice over the same bytes: FreeType draws its glyphs, HarfBuzz shapes
// with it. Glyph ids are the same in both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;

namespace platform {

class FontFace {
 public:
  // Reads `path`; nullptr with `error` ("<path>: <fault>") when it is unreadable or not a font.
  // `library` must outlive the face; `id` is the face's number inside its FontSet.
  static std::unique_ptr<FontFace> Open(FT_LibraryRec_* library, const std::string& path, int id,
                                        std::string& error);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int Id() const { return id_; }
  const std::string& Path() const { return path_; }
  // The file's name without its folder ("OpenSans-Bold.ttf"), as content names fonts.
  const std::string& FileName() const { return fileName_; }
  const std::string& FamilyName() const { return familyName_; }

  // The glyph this face draws `c` with; 0 (.notdef) when the face has none.
  uint32_t GlyphFor(char32_t c) const;
  bool Covers(char32_t c) const { return GlyphFor(c) != 0; }

  // Vertical metrics as fractions of the font size: ascent above the baseline, descent below it
  // (both positive) and the extra gap between lines.
  float Ascent() const { return ascent_; }
  float Descent() const { return descent_; }
  float LineGap() const { return lineGap_; }
  int UnitsPerEm() const { return unitsPerEm_; }

  // HarfBuzz font scaled to font units: positions it gives are in units of 1/UnitsPerEm() em.
  hb_font_t* ShapingFont() const { return hbFont_; }
  // FreeType face at `size26_6` (pixels in 26.6 fixed point), ready for FT_Load_Glyph.
  FT_FaceRec_* RasterFace(long size26_6) const;

 private:
  FontFace() = default;

  int id_ = -1;
  std::string path_;
  std::string fileName_;
  std::string familyName_;
  std::vector<unsigned char> bytes_;  // both FreeType and HarfBuzz read from these
  FT_FaceRec_* ftFace_ = nullptr;
  hb_font_t* hbFont_ = nullptr;
  mutable long rasterSize_ = 0;
  float ascent_ = 0;
  float descent_ = 0;
  float lineGap_ = 0;
  int unitsPerEm_ = 0;
};

}  // namespace platform
