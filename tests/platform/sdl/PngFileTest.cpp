// Screenshot files: what is written reads back the same, and a file that cannot be written says
// so with its name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/backend/sdl/PngFile.h"

namespace platform {
namespace {

// Round-trips a small picture through a temporary file, then checks that failed writes and reads
// return false with a message that starts with the path. Colour bytes must survive, while alpha
// comes back as 255 whatever was written.
TEST(PngFile, APictureReadsBackAsWrittenWithoutItsAlpha) {
  const int w = 7, h = 3;
  std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
  // 37 is odd, so the 84 bytes all differ even after wrapping at 256 (11, 48, 85 and so on);
  // swapped channels, rows or pixels cannot go unnoticed.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 + 11);
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("barrage-png-" + std::to_string(getpid()) + ".png"))
                               .string();
  std::string error;
  ASSERT_TRUE(WritePng(path, w, h, rgba, error)) << error;
  int rw = 0, rh = 0;
  std::vector<uint8_t> back;
  ASSERT_TRUE(ReadPng(path, rw, rh, back, error)) << error;
  std::filesystem::remove(path);
  ASSERT_EQ(rw, w);
  ASSERT_EQ(rh, h);
  ASSERT_EQ(back.size(), rgba.size());
  for (size_t px = 0; px < static_cast<size_t>(w * h); ++px) {
    for (int k = 0; k < 3; ++k) ASSERT_EQ(back[px * 4 + k], rgba[px * 4 + k]) << "pixel " << px;
    ASSERT_EQ(back[px * 4 + 3], 255) << "screenshots are opaque";
  }
}

TEST(PngFile, FaultsNameTheFile) {
  std::string error;
  const std::vector<uint8_t> one(4, 0);
  EXPECT_FALSE(WritePng("/no/such/folder/shot.png", 1, 1, one, error));
  // Finding the text at position 0 makes this a prefix test.
  EXPECT_EQ(error.rfind("/no/such/folder/shot.png: ", 0), 0u) << error;
  EXPECT_FALSE(WritePng("x.png", 2, 2, one, error)) << "four bytes are not a 2x2 picture";
  int w = 0, h = 0;
  std::vector<uint8_t> out;
  EXPECT_FALSE(ReadPng("/no/such/file.png", w, h, out, error));
  EXPECT_EQ(error.rfind("/no/such/file.png: ", 0), 0u) << error;
}

}  // namespace
}  // namespace platform
