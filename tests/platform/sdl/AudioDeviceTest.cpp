// The sound device of a window run: the SDL backend opens one and the engine's mixer feeds it.
// SDL's disk driver stands in for the sound card: it writes what the device is given to a file
// (32-bit float stereo, as the backend asks for), at a quick pace so a short run writes plenty.
//
// The scene is one looping engine hum that plays from the start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "SdlTestSupport.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBufferSamples = 1024 * 2;  // one device buffer, both channels

class AudioDeviceTest : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("barrage-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir / "content" / "scenes");
    fs::create_directories(dir / "data");
    std::ofstream(dir / "content" / "scenes" / "Hum.json") << R"({"objects": [
      {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Speaker", "components": [{"type": "AudioSource",
        "fields": {"clip": "CarEngine", "loop": true, "playOnAwake": true}}]}]})";
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the scene with `script` and returns the samples the device was given.
  std::vector<float> Run(const std::string& script) {
    const fs::path scriptFile = dir / "script.txt", written = dir / "device.raw";
    std::ofstream(scriptFile) << script;
    fs::remove(written);
    const auto out = testsupport::RunGame(
        {"--content", (dir / "content").string(), "--scene", "Hum", "--data-dir",
         (dir / "data").string(), "--script", scriptFile.string()},
        {{"SDL_VIDEODRIVER", "offscreen"},
         {"SDL_AUDIODRIVER", "disk"},
         {"SDL_DISKAUDIOFILE", written.string()},
         {"SDL_DISKAUDIODELAY", "2"}});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.err.find("no sound"), std::string::npos) << out.err;
    std::ifstream in(written, std::ios::binary);
    std::vector<float> samples;
    for (float v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    return samples;
  }
  static bool Silent(const float* from, const float* to) {
    return std::all_of(from, to, [](float v) { return std::abs(v) < 1e-6f; });
  }
};

TEST_F(AudioDeviceTest, ThePlayingClipReachesTheDevice) {
  const std::vector<float> samples = Run("300 quit\n");
  ASSERT_GE(samples.size(), 4 * kBufferSamples) << "the device was opened and read";
  float peak = 0;
  double sum = 0;
  size_t sounding = 0;
  for (float v : samples) {
    peak = std::max(peak, std::abs(v));
    if (std::abs(v) > 1e-6f) ++sounding, sum += static_cast<double>(v) * v;
  }
  ASSERT_GT(sounding, kBufferSamples) << "the hum is heard";
  // Heard at its own level: loud, and never past full scale.
  EXPECT_GT(std::sqrt(sum / static_cast<double>(sounding)), 0.05);
  EXPECT_LE(peak, 1.0f);
}

TEST_F(AudioDeviceTest, OutOfFocusTheDeviceIsSilent) {
  // Heard for a minute, then out of focus for the rest of an hour: everything written after it
  // is silence.
  const std::vector<float> heard = Run("60 focus false\n3600 quit\n");
  ASSERT_GE(heard.size(), 20 * kBufferSamples);
  size_t last = heard.size();
  while (last > 0 && std::abs(heard[last - 1]) < 1e-6f) --last;
  EXPECT_GT(last, 0u) << "the hum was heard while in focus";
  EXPECT_GE(heard.size() - last, 10 * kBufferSamples) << "a long silence after the focus went";
  // Out of focus from the first frame: the game plays nothing at all, though the clip was started.
  const std::vector<float> never = Run("0 focus false\n3600 quit\n");
  ASSERT_GE(never.size(), 4 * kBufferSamples);
  EXPECT_TRUE(Silent(never.data(), never.data() + never.size()));
}

}  // namespace
}  // namespace platform
