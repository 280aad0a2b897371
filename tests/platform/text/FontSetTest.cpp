// Loading the font folder, its faults, and whether the built subsets hold what the game writes.
#include <filesystem>
#include <fstream>
#include <set>

#include "TextTestSupport.h"
#include "platform/text/Utf8.h"

namespace fs = std::filesystem;

namespace platform::texttest {
namespace {

// Gathers text from the samples and the game's JSON content, breaks it into characters and asks
// the loaded faces whether any of them can draw each one. This function feeds that check: it walks
// nested arrays and objects and appends every string value, while object keys are left out. The
// other tests check that each role is tied to its file, that the subsets stay small, and what
// loading reports when a file is missing or unreadable.
void CollectStrings(const Json& j, std::vector<std::string>& out) {
  if (j.is_string()) {
    out.push_back(j.get<std::string>());
  } else if (j.is_array() || j.is_object()) {
    for (const Json& v : j) CollectStrings(v, out);
  }
}

// Characters no face is expected to draw: controls and those private-use ones tests feed in.
bool NeedsAGlyph(char32_t c) {
  return c >= 0x20 && c != 0x7F && !(c >= 0xE000 && c <= 0xF8FF);
}

// A character counts as covered once any face has it, whichever role that face plays, and the
// search stops there. The set reports each missing character once.
std::set<char32_t> Uncovered(const FontSet& fonts, const std::vector<std::string>& strings) {
  std::set<char32_t> missing;
  for (const std::string& s : strings) {
    for (const char32_t c : DecodeUtf8(s).chars) {
      bool covered = false;
      for (int i = 0; i < fonts.FaceCount() && !covered; ++i) covered = fonts.FaceById(i).Covers(c);
      if (!covered && NeedsAGlyph(c)) missing.insert(c);
    }
  }
  return missing;
}

using FontFolder = TextTest;

TEST_F(FontFolder, EveryRoleLoadsItsFile) {
  for (int i = 0; i < kFaceRoleCount; ++i) {
    // The cast relies on the roles being numbered from 0 without gaps; the same number must serve
    // as the face's id.
    const auto role = static_cast<FaceRole>(i);
    EXPECT_EQ(Fonts().Face(role).FileName(), FontSet::FileName(role));
    EXPECT_EQ(Fonts().Face(role).Id(), i);
    EXPECT_EQ(Fonts().FindFile(FontSet::FileName(role)), &Fonts().Face(role));
  }
  EXPECT_EQ(Fonts().FindFile("Arial.ttf"), nullptr);
  EXPECT_EQ(Fonts().Face(FaceRole::LatinBold).FamilyName(), "Open Sans");
}

TEST_F(FontFolder, TheSubsetsDrawEveryCharacterTheContentAndSamplesUse) {
  std::vector<std::string> strings;
  CollectStrings(Samples(), strings);
  for (const auto& entry : fs::recursive_directory_iterator(BARRAGE_SOURCE_CONTENT_DIR)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    CollectStrings(Json::parse(in), strings);
  }
  // Adds the 95 printable ASCII characters, space to tilde, whether or not the content uses them.
  for (char c = 0x20; c < 0x7F; ++c) strings.emplace_back(1, c);
  const std::set<char32_t> missing = Uncovered(Fonts(), strings);
  std::string list;
  for (const char32_t c : missing) list += EncodeUtf8(std::u32string(1, c)) + " ";
  EXPECT_TRUE(missing.empty()) << "no face draws: " << list;
}

TEST_F(FontFolder, TheSubsetsAreSmall) {
  uintmax_t total = 0;
  for (int i = 0; i < Fonts().FaceCount(); ++i) total += fs::file_size(Fonts().FaceById(i).Path());
  // The full faces are tens of megabytes; subsets over the game's text are a few hundred kilobytes.
  EXPECT_LT(total, 1u << 20);
  // Shows that the Japanese face really is a subset.
  EXPECT_FALSE(Fonts().Face(FaceRole::Japanese).Covers(0x4E01))
      << "a Han character the game never writes";
}

// Takes one folder through three states: empty, complete but with one broken file, and repaired.
// Load must give null and a message for the first two and a font set for the last.
TEST(FontSetLoad, AFaultNamesTheFileAndWhatIsWrong) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("barrage-fonts-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string error;
  EXPECT_EQ(FontSet::Load(dir.string(), error), nullptr);
  // Every file is missing here, so the message also shows which one is tried first.
  EXPECT_EQ(error, (dir / "OpenSans-Regular.ttf").string() + ": cannot be opened");

  for (int i = 0; i < kFaceRoleCount; ++i) {
    const char* file = FontSet::FileName(static_cast<FaceRole>(i));
    fs::copy_file(fs::path(BARRAGE_FONT_DIR) / file, dir / file);
  }
  // The unnamed stream closes at the end of this statement, so the text is on disk before Load
  // reads the file.
  std::ofstream(dir / "NotoSansThai-Regular.ttf", std::ios::trunc) << "not a font";
  // Cleared so that the earlier message cannot be mistaken for a new one.
  error.clear();
  EXPECT_EQ(FontSet::Load(dir.string(), error), nullptr);
  EXPECT_EQ(error, (dir / "NotoSansThai-Regular.ttf").string() + ": not a font FreeType can read");

  // Without overwrite_existing the copy would fail, as the broken file is still in place.
  fs::copy_file(fs::path(BARRAGE_FONT_DIR) / "NotoSansThai-Regular.ttf",
                dir / "NotoSansThai-Regular.ttf", fs::copy_options::overwrite_existing);
  error.clear();
  // The trailing slash checks that a folder path written that way loads as well.
  EXPECT_NE(FontSet::Load(dir.string() + "/", error), nullptr) << error;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform::texttest
