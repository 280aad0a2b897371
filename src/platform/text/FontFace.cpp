/*
 * Reads a whole font file into memory and builds a FreeType face and a HarfBuzz font on that one
 * buffer, which must stay unchanged while either exists. Open does all the setup and returns a
 * face only when every step worked. After that, glyph lookups go to HarfBuzz, while drawing goes
 * through the FreeType face, whose current size is shared state.
 */
#include "platform/text/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace platform {

std::unique_ptr<FontFace> FontFace::Open(FT_LibraryRec_* library, const std::string& path, int id,
                                         std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be opened";
    return nullptr;
  }
  std::unique_ptr<FontFace> face(new FontFace());
  face->bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  face->id_ = id;
  face->path_ = path;
  const size_t slash = path.find_last_of('/');
  face->fileName_ = slash == std::string::npos ? path : path.substr(slash + 1);

  FT_Face ft = nullptr;
  if (FT_New_Memory_Face(library, face->bytes_.data(), static_cast<FT_Long>(face->bytes_.size()), 0,
                         &ft) != 0) {
    error = path + ": not a font FreeType can read";
    return nullptr;
  }
  // Stored before the next check, so that an early return frees it through the destructor.
  face->ftFace_ = ft;
  if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
    error = path + ": not a scalable font";
    return nullptr;
  }
  face->familyName_ = ft->family_name ? ft->family_name : "";
  face->unitsPerEm_ = ft->units_per_EM;
  const float em = static_cast<float>(ft->units_per_EM);
  face->ascent_ = static_cast<float>(ft->ascender) / em;
  // FreeType gives the descender as negative below the baseline. With an em of 1000, ascender 900,
  // descender -300 and height 1250, this yields 0.9, 0.3 and a gap of 0.05; a height of 1100 would
  // give -0.1, which is raised to 0.
  face->descent_ = static_cast<float>(-ft->descender) / em;
  face->lineGap_ =
      std::max(0.0f, static_cast<float>(ft->height - ft->ascender + ft->descender) / em);

  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->bytes_.data()),
                                   static_cast<unsigned>(face->bytes_.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, 0);
  // HarfBuzz counts references: the face keeps the blob and the font keeps the face, so hbFont_
  // alone holds them all after these releases.
  hb_blob_destroy(blob);
  face->hbFont_ = hb_font_create(hbFace);
  hb_face_destroy(hbFace);
  hb_ot_font_set_funcs(face->hbFont_);
  hb_font_set_scale(face->hbFont_, face->unitsPerEm_, face->unitsPerEm_);
  return face;
}

FontFace::~FontFace() {
  if (hbFont_) hb_font_destroy(hbFont_);
  if (ftFace_) FT_Done_Face(ftFace_);
}

uint32_t FontFace::GlyphFor(char32_t c) const {
  hb_codepoint_t glyph = 0;
  return hb_font_get_nominal_glyph(hbFont_, c, &glyph) ? glyph : 0;
}

FT_FaceRec_* FontFace::RasterFace(long size26_6) const {
  if (size26_6 != rasterSize_) {
    // At 72 dpi a point is a pixel, so 1024 means 16 pixels. The face is shared, so a later call
    // with another size changes it for earlier callers too.
    FT_Set_Char_Size(ftFace_, 0, size26_6, 72, 72);
    rasterSize_ = size26_6;
  }
  return ftFace_;
}

}  // namespace platform
