// The game's faces, loaded from the font folder the build writes, and the order in which a
// character looks for a face that draws it.
//
//   std::string error;
//   std::unique_ptr<FontSet> fonts = FontSet::Load(BARRAGE_FONT_DIR, error);
//
// The folder holds the subsets scripts/build-fonts.sh makes: Open Sans (regular and bold: Latin,
// Cyrillic, Greek, Vietnamese), Noto Sans Arabic, Hebrew and Thai, and Noto Sans CJK in its
// simplified Chinese, traditional Chinese, Japanese and Korean forms.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/text/FontFace.h"

namespace platform {

enum class FaceRole {
  Latin,
  LatinBold,
  Arabic,
  Hebrew,
  Thai,
  ChineseSimplified,
  ChineseTraditional,
  Japanese,
  Korean,
};
constexpr int kFaceRoleCount = 9;

// What a run of text is written in, as far as choosing a face goes.
enum class WritingSystem {
  Alphabetic,  // Latin, Cyrillic, Greek and everything without a face of its own
  Arabic,
  Hebrew,
  Thai,
  Han,
  Kana,
  Hangul,
};
constexpr int kWritingSystemCount = 7;

class FontSet {
 public:
  // Opens every face from `dir`. nullptr with `error` naming the file and its fault.
  static std::unique_ptr<FontSet> Load(const std::string& dir, std::string& error);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;

  // The file each role is read from.
  static const char* FileName(FaceRole role);

  const FontFace& Face(FaceRole role) const { return *faces_[static_cast<size_t>(role)]; }
  // By FontFace::Id(), as layouts and the atlas name faces.
  const FontFace& FaceById(int id) const { return *faces_.at(static_cast<size_t>(id)); }
  int FaceCount() const { return static_cast<int>(faces_.size()); }
  // The face whose file name is `fileName` ("OpenSans-Bold.ttf"), or nullptr.
  const FontFace* FindFile(const std::string& fileName) const;

  // Faces to try, best first, for a character of `system`: the writing system's own face, then
  // `primary` and every other face, the CJK ones led by `cjk` (the form the text's language wants).
  std::vector<const FontFace*> Chain(WritingSystem system, const FontFace& primary,
                                     FaceRole cjk) const;

 private:
  FontSet() = default;

  FT_LibraryRec_* library_ = nullptr;
  std::vector<std::unique_ptr<FontFace>> faces_;  // by role, destroyed before library_
};

}  // namespace platform
