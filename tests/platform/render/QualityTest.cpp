// Quality tiers: what each draws, how a choice is read, where Auto starts and when it steps down.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Quality.h"

namespace platform {
namespace {

TEST(Quality, TiersSpendLessFromHighToLowAndLowShrinksOnlyHighDensityScreens) {
  const QualitySettings high = SettingsOf(QualityTier::High),
                        medium = SettingsOf(QualityTier::Medium),
                        low = SettingsOf(QualityTier::Low),
                        lowDense = SettingsOf(QualityTier::Low, 2);
  EXPECT_GT(high.samples, medium.samples);
  EXPECT_LE(low.samples, 1);
  EXPECT_GT(high.shadowSize, medium.shadowSize);
  EXPECT_EQ(low.shadowSize, 0);
  EXPECT_GT(high.particleShare, low.particleShare);
  EXPECT_FALSE(low.highlights);
  EXPECT_EQ(low.renderScale, 1.0f);
  EXPECT_LT(lowDense.renderScale, 1.0f);
  EXPECT_EQ(SettingsOf(QualityTier::High, 2).renderScale, 1.0f);
}

TEST(Quality, ChoicesReadByTheirNamesOnly) {
  for (const QualityChoice c :
       {QualityChoice::Low, QualityChoice::Medium, QualityChoice::High, QualityChoice::Auto}) {
    QualityChoice read = QualityChoice::Auto;
    EXPECT_TRUE(ParseQualityChoice(NameOf(c), read)) << NameOf(c);
    EXPECT_EQ(read, c);
  }
  QualityChoice untouched = QualityChoice::Medium;
  for (const char* bad : {"", "Low", "ultra", "high "}) {
    EXPECT_FALSE(ParseQualityChoice(bad, untouched)) << bad;
    EXPECT_EQ(untouched, QualityChoice::Medium);
  }
}

TEST(Quality, AutoStartsFromTheRenderersName) {
  struct Case {
    const char* renderer;
    QualityTier tier;
  };
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits), 4.5 (Core Profile) Mesa 22.3.6", QualityTier::Low},
      {"Google SwiftShader", QualityTier::Low},
      {"Mali-400 MP", QualityTier::Low},
      {"Mali-G52 MC2", QualityTier::Medium},
      {"Adreno (TM) 506", QualityTier::Medium},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", QualityTier::High},
      {"AMD Radeon RX 6600 (radeonsi, navi23)", QualityTier::High}};
  for (const Case& c : cases) EXPECT_EQ(StartingTier(c.renderer), c.tier) << c.renderer;
}

// Frames over budget for a window step down one tier, and only once per window; the first frames
// of a tier (uploads) are not counted; fast frames and Low stay where they are.
TEST(Quality, AutoStepsDownAWindowOfLongFramesAtATimeAndNeverBelowLow) {
  AutoQuality automatic(QualityTier::High);
  auto feed = [&](int frames, double ms) {
    int changes = 0;
    for (int i = 0; i < frames; ++i) changes += automatic.AddFrame(ms);
    return changes;
  };
  EXPECT_EQ(feed(AutoQuality::kSkippedFrames + 3 * AutoQuality::kWindow, 16), 0);
  EXPECT_EQ(automatic.Tier(), QualityTier::High);
  EXPECT_EQ(feed(AutoQuality::kWindow - 1, 40), 0) << "a window not yet full";
  EXPECT_EQ(feed(1, 40), 1);
  EXPECT_EQ(automatic.Tier(), QualityTier::Medium);
  EXPECT_EQ(feed(AutoQuality::kSkippedFrames, 400), 0)
      << "the new tier's first frames are not held against it";
  EXPECT_EQ(feed(AutoQuality::kWindow, 40), 1);
  EXPECT_EQ(automatic.Tier(), QualityTier::Low);
  EXPECT_EQ(feed(AutoQuality::kSkippedFrames + 2 * AutoQuality::kWindow, 400), 0);
  EXPECT_EQ(automatic.Tier(), QualityTier::Low);
  EXPECT_EQ(automatic.Steps(), 2);
  // A few long frames in a window of fast ones do not step down.
  AutoQuality steady(QualityTier::High);
  for (int i = 0; i < AutoQuality::kSkippedFrames + 4 * AutoQuality::kWindow; ++i)
    steady.AddFrame(i % 5 == 0 ? 90 : 12);
  EXPECT_EQ(steady.Tier(), QualityTier::High);
}

// At Low, windows of long frames shrink the scene, one step a window, down to half; fast windows
// leave it, and the tiers above Low never shrink it.
TEST(Quality, AutoAtLowDrawsSmallerWhileFramesStayLong) {
  AutoQuality automatic(QualityTier::Medium);
  auto feed = [&](int frames, double ms) {
    for (int i = 0; i < frames; ++i) automatic.AddFrame(ms);
  };
  feed(AutoQuality::kSkippedFrames + AutoQuality::kWindow, 40);
  EXPECT_EQ(automatic.Tier(), QualityTier::Low);
  EXPECT_EQ(automatic.Scale(), 1.0f) << "stepping down a tier does not shrink the scene as well";
  feed(AutoQuality::kSkippedFrames + 2 * AutoQuality::kWindow, 12);
  EXPECT_EQ(automatic.Scale(), 1.0f) << "Low fast enough keeps its resolution";
  feed(AutoQuality::kWindow - 1, 40);
  EXPECT_EQ(automatic.Scale(), 1.0f) << "a window not yet full";
  feed(1, 40);
  EXPECT_EQ(automatic.Scale(), 0.75f);
  feed(AutoQuality::kSkippedFrames, 400);
  EXPECT_EQ(automatic.Scale(), 0.75f) << "the smaller scene's first frames are not held against it";
  feed(AutoQuality::kWindow, 40);
  EXPECT_EQ(automatic.Scale(), 0.5f);
  feed(AutoQuality::kSkippedFrames + 3 * AutoQuality::kWindow, 400);
  EXPECT_EQ(automatic.Scale(), 0.5f) << "never below half";
  EXPECT_EQ(automatic.Steps(), 1);
  AutoQuality high(QualityTier::High);
  for (int i = 0; i < AutoQuality::kSkippedFrames + 3 * AutoQuality::kWindow; ++i)
    high.AddFrame(12);
  EXPECT_EQ(high.Scale(), 1.0f);
}

TEST(Quality, TheChoiceIsKeptForTheRun) {
  EXPECT_EQ(GetQualityChoice(), QualityChoice::Auto);
  SetQualityChoice(QualityChoice::Low);
  EXPECT_EQ(GetQualityChoice(), QualityChoice::Low);
  SetQualityChoice(QualityChoice::Auto);
}

}  // namespace
}  // namespace platform
