// The game's own sound recipes: each one is heard, none is squashed against full scale, one-shots
// fade out instead of ending in a click, and loops join end to start without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/audio/AudioClip.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Clips the game plays on a looping source.
const std::set<std::string> kLoops = {"Music", "GatlingFire", "CarEngine"};

struct Levels {
  float peak = 0;
  double clippedShare = 0;  // samples at full scale
  float tailPeak = 0;       // the last 5 ms
  float joinJump = 0;       // last sample to first
};

Levels Measure(const AudioClip& clip) {
  Levels l;
  const auto& s = clip.samples;
  size_t clipped = 0;
  for (float v : s) {
    l.peak = std::max(l.peak, std::fabs(v));
    if (std::fabs(v) >= 0.999f) ++clipped;
  }
  l.clippedShare = s.empty() ? 0 : static_cast<double>(clipped) / s.size();
  const size_t tail = std::min(s.size(), static_cast<size_t>(clip.sampleRate * 0.005));
  for (size_t i = s.size() - tail; i < s.size(); ++i)
    l.tailPeak = std::max(l.tailPeak, std::fabs(s[i]));
  if (!s.empty()) l.joinJump = std::fabs(s.back() - s.front());
  return l;
}

TEST(ContentSounds, EveryRecipeIsHeardCleanlyAndEndsOrLoopsSmoothly) {
  const fs::path folder = fs::path(BARRAGE_SOURCE_CONTENT_DIR) / "sounds";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    std::ifstream in(entry.path());
    AudioClip clip;
    LoadContext ctx(entry.path().string());
    ASSERT_TRUE(RenderSoundRecipe(Json::parse(in), clip, ctx)) << ctx.Error();
    ++count;
    const Levels l = Measure(clip);
    EXPECT_GT(clip.Length(), 0.03f);
    EXPECT_GE(l.peak, 0.2f) << "too quiet to hear over the game";
    EXPECT_LT(l.clippedShare, 0.002) << "flattened against full scale";
    if (kLoops.count(name)) {
      EXPECT_LT(l.joinJump, 0.2f) << "clicks where the loop starts again";
    } else {
      EXPECT_LT(l.tailPeak, 0.05f) << "stops with a click instead of fading out";
    }
  }
  EXPECT_GE(count, 20);
}

}  // namespace
}  // namespace platform
