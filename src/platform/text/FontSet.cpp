/*
 * Loads one face per role and works out the order in which faces are tried for a character. A
 * role's number is at once its index in the file table, its position in the set and its face's id,
 * so these orders must stay in step. Load fails as a whole if one face fails, which lets Chain use
 * every role without checking.
 */
#include "platform/text/FontSet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>

namespace platform {
namespace {

// Listed in the order of FaceRole, whose values index this table.
constexpr std::array<const char*, kFaceRoleCount> kFiles = {
    "OpenSans-Regular.ttf",       "OpenSans-Bold.ttf",         "NotoSansArabic-Regular.ttf",
    "NotoSansHebrew-Regular.ttf", "NotoSansThai-Regular.ttf",  "NotoSansCJKsc-Regular.otf",
    "NotoSansCJKtc-Regular.otf",  "NotoSansCJKjp-Regular.otf", "NotoSansCJKkr-Regular.otf",
};

bool IsCjk(FaceRole r) {
  return r == FaceRole::ChineseSimplified || r == FaceRole::ChineseTraditional ||
         r == FaceRole::Japanese || r == FaceRole::Korean;
}

// The CJK face a writing system asks for, when the text's language did not already pick one.
FaceRole CjkFor(WritingSystem system, FaceRole fromLanguage) {
  // Kana and Hangul each point to one language, but Han characters are shared, so for them the
  // language's choice stands.
  if (system == WritingSystem::Kana) return FaceRole::Japanese;
  if (system == WritingSystem::Hangul) return FaceRole::Korean;
  return fromLanguage;
}

}  // namespace

const char* FontSet::FileName(FaceRole role) {
  return kFiles[static_cast<size_t>(role)];
}

std::unique_ptr<FontSet> FontSet::Load(const std::string& dir, std::string& error) {
  std::unique_ptr<FontSet> set(new FontSet());
  if (FT_Init_FreeType(&set->library_) != 0) {
    error = "FreeType could not start";
    return nullptr;
  }
  // An empty folder stays empty, which keeps the paths relative instead of starting at the root.
  const std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  for (int i = 0; i < kFaceRoleCount; ++i) {
    std::unique_ptr<FontFace> face = FontFace::Open(set->library_, folder + kFiles[i], i, error);
    // Dropping the partly filled set releases the faces loaded so far and then the library.
    if (!face) return nullptr;
    set->faces_.push_back(std::move(face));
  }
  return set;
}

FontSet::~FontSet() {
  // The faces must go first: FT_Done_FreeType also frees the library's remaining faces, and their
  // destructors would then free them again.
  faces_.clear();
  if (library_) FT_Done_FreeType(library_);
}

const FontFace* FontSet::FindFile(const std::string& fileName) const {
  for (const auto& face : faces_) {
    if (face->FileName() == fileName) return face.get();
  }
  return nullptr;
}

std::vector<const FontFace*> FontSet::Chain(WritingSystem system, const FontFace& primary,
                                            FaceRole cjk) const {
  std::vector<const FontFace*> chain;
  const auto add = [&](const FontFace& f) {
    // Compares addresses, so a face added twice keeps its earliest place.
    if (std::find(chain.begin(), chain.end(), &f) == chain.end()) chain.push_back(&f);
  };
  const FaceRole cjkFirst = CjkFor(system, cjk);
  switch (system) {
    case WritingSystem::Arabic:
      add(Face(FaceRole::Arabic));
      break;
    case WritingSystem::Hebrew:
      add(Face(FaceRole::Hebrew));
      break;
    case WritingSystem::Thai:
      add(Face(FaceRole::Thai));
      break;
    case WritingSystem::Han:
    case WritingSystem::Kana:
    case WritingSystem::Hangul:
      add(Face(cjkFirst));
      break;
    case WritingSystem::Alphabetic:
      break;
  }
  add(primary);
  add(Face(FaceRole::Latin));
  // For Thai text with the bold Latin face as primary and Japanese as cjk, the chain is Thai,
  // LatinBold, Latin, Arabic, Hebrew, Japanese, ChineseSimplified, ChineseTraditional, Korean. The
  // last loop only adds the CJK faces still left out.
  for (int i = 0; i < kFaceRoleCount; ++i) {
    if (!IsCjk(static_cast<FaceRole>(i))) add(*faces_[static_cast<size_t>(i)]);
  }
  add(Face(cjkFirst));
  for (int i = 0; i < kFaceRoleCount; ++i) add(*faces_[static_cast<size_t>(i)]);
  return chain;
}

}  // namespace platform
