// Screen images that blur what is behind them ("ui/blur"), on a real offscreen context: a sharp
// black-to-white edge behind such an image comes out smoothed inside its rectangle by about the
// radius, tinted by the image's colour, and untouched outside it; a radius of 0 leaves it sharp;
// multisampled and plain framebuffers alike; the renderer issues what the frame counted; and the
// game scene's video-availability panel blurs the level behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "SdlTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/render/Material.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/ui/UiTestSupport.h"
#include "services/AdsScr.h"
#include "services/noAds.h"
#include "support/GameScene.h"

namespace platform {
namespace {

using sdltest::Near;
using sdltest::OffscreenContext;
using sdltest::Picture;
using sdltest::Show;

constexpr int kWidth = 320, kHeight = 180;
constexpr int kEdge = 160;  // black left of it, white from it on
constexpr int kBlurX0 = 100, kBlurY0 = 40, kBlurX1 = 220, kBlurY1 = 140;  // the blur image
constexpr int kRow = 90;  // a row through the middle of it

class BlurTest : public ::testing::Test {
 protected:
  World world;
  gl::FrameBuilder builder;
  gl::RenderFrame frame;
  Material blur;
  GameObject* canvas = nullptr;
  GameObject* blurImage = nullptr;

  void SetUp() override {
    world.SetScreenSize(kWidth, kHeight);
    canvas = uitest::MakeCanvas(world, "Canvas", {kWidth, kHeight});
    Block("Black", 0, 0, kEdge, kHeight, {0, 0, 0, 1});
    Block("White", kEdge, 0, kWidth, kHeight, Color::White());
    blur.name = "TestBlur";
    blur.shader = "ui/blur";
    blurImage = Block("Blur", kBlurX0, kBlurY0, kBlurX1, kBlurY1, {1, 0.5f, 0.5f, 1});
    blurImage->GetComponent<Image>()->material = &blur;
  }

  // A plain image over the pixels x0..x1, y0..y1.
  GameObject* Block(const char* name, int x0, int y0, int x1, int y1, Color color) {
    GameObject* o = uitest::MakeElement(canvas, name,
                                        {{0, 0},
                                         {0, 0},
                                         {0, 0},
                                         {static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)},
                                         {static_cast<float>(x0), static_cast<float>(y0)}});
    o->AddComponent<Image>()->color = color;
    return o;
  }

  Picture Draw(gl::GlRenderer& gl) {
    world.GetSystem<UiSystem>()->Layout();
    builder.Build(world, kWidth, kHeight, frame);
    gl.Draw(frame, builder.Textures(), builder.Canvas().Atlas(), builder.Canvas().Glyphs());
    return {kWidth, kHeight, gl.ReadPixels(kWidth, kHeight)};
  }
};

struct BlurCase {
  const char* name;
  int samples;
  float radius;
};
void PrintTo(const BlurCase& c, std::ostream* os) {
  *os << c.name;
}

class BlurPixelTest : public BlurTest, public testing::WithParamInterface<BlurCase> {};

TEST_P(BlurPixelTest, TheEdgeIsSmoothedInsideTheImageByAboutTheRadiusAndSharpOutside) {
  const BlurCase& c = GetParam();
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33, c.samples);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  blur.SetFloat("_Size", c.radius);
  const Picture p = Draw(*ctx.Renderer());

  // Outside the image the edge is as drawn, right next to the image and far from it.
  for (int y : {kBlurY1 + 1, kBlurY1 + 5, kBlurY0 - 2, 170}) {
    EXPECT_TRUE(Near(p.At(kEdge - 1, y), {0, 0, 0}, 1))
        << "row " << y << ": " << Show(p.At(kEdge - 1, y));
    EXPECT_TRUE(Near(p.At(kEdge, y), {255, 255, 255}, 1))
        << "row " << y << ": " << Show(p.At(kEdge, y));
  }
  // Inside, clear of the edge, the picture is the tint of what is behind.
  EXPECT_TRUE(Near(p.At(kBlurX1 - 3, kRow), {255, 128, 128}, 3)) << Show(p.At(kBlurX1 - 3, kRow));
  EXPECT_TRUE(Near(p.At(kBlurX0 + 3, kRow), {0, 0, 0}, 3)) << Show(p.At(kBlurX0 + 3, kRow));

  // Across the edge inside the image: how many pixels climb from 10 % to 90 % of white.
  int rising = 0;
  for (int x = kBlurX0; x < kBlurX1; ++x) {
    const int red = p.At(x, kRow)[0];
    rising += red > 25 && red < 230;
  }
  if (c.radius == 0) {
    EXPECT_EQ(rising, 0) << "sharp: " << Show(p.At(kEdge - 1, kRow)) << " "
                         << Show(p.At(kEdge, kRow));
    EXPECT_TRUE(Near(p.At(kEdge - 1, kRow), {0, 0, 0}, 2)) << Show(p.At(kEdge - 1, kRow));
    EXPECT_TRUE(Near(p.At(kEdge, kRow), {255, 128, 128}, 2)) << Show(p.At(kEdge, kRow));
  } else {
    EXPECT_GE(rising, static_cast<int>(c.radius * 0.6f)) << "the edge is smoothed";
    EXPECT_LE(rising, static_cast<int>(c.radius * 1.6f)) << "by about the radius, no more";
    const auto mid = p.At(kEdge, kRow);
    EXPECT_GT(mid[0], 80) << Show(mid);
    EXPECT_LT(mid[0], 200) << Show(mid);
    // Beyond the radius the blur has let go of the edge.
    const int past = static_cast<int>(c.radius * 1.3f) + 1;
    EXPECT_LT(p.At(kEdge - past, kRow)[0], 12) << Show(p.At(kEdge - past, kRow));
    EXPECT_GT(p.At(kEdge + past, kRow)[0], 243) << Show(p.At(kEdge + past, kRow));
    // Down the edge the blur is the same at every row of the image, up to its top and bottom.
    for (int y : {kBlurY0, kBlurY0 + 1, kBlurY1 - 1})
      EXPECT_TRUE(Near(p.At(kEdge, y), mid, 3)) << "row " << y << ": " << Show(p.At(kEdge, y));
  }
  EXPECT_EQ(ctx.Renderer()->LastStats().drawCalls, frame.stats.drawCalls);
  EXPECT_EQ(ctx.Renderer()->LastStats().triangles, frame.stats.triangles);
}

INSTANTIATE_TEST_SUITE_P(Radii, BlurPixelTest,
                         testing::Values(BlurCase{"Multisampled8", 4, 8}, BlurCase{"Plain8", 0, 8},
                                         BlurCase{"Multisampled20", 4, 20},
                                         BlurCase{"Multisampled0", 4, 0}, BlurCase{"Plain0", 0, 0}),
                         [](const testing::TestParamInfo<BlurCase>& i) {
                           return std::string(i.param.name);
                         });

TEST_F(BlurTest, TheBlurredImageIsABatchOfItsOwnAndCostsTwoCallsOnlyWhileShown) {
  const int plain = [&] {
    blurImage->SetActive(false);
    builder.Build(world, kWidth, kHeight, frame);
    return frame.stats.drawCalls;
  }();
  EXPECT_EQ(plain, 1) << "the two blocks share one batch";
  EXPECT_EQ(frame.BlurPasses(), 0);

  blurImage->SetActive(true);
  Block("Over", 10, 10, 30, 30, {0, 1, 0, 1});  // drawn after the blur, on top of it
  blur.SetFloat("_Size", 6);
  world.GetSystem<UiSystem>()->Layout();
  builder.Build(world, kWidth, kHeight, frame);
  ASSERT_EQ(frame.uiBatches.size(), 3u);
  EXPECT_EQ(frame.uiBatches[0].blur, -1);
  EXPECT_EQ(frame.uiBatches[1].blur, 6);
  EXPECT_EQ(frame.uiBatches[1].vertexCount, 6u);
  EXPECT_FLOAT_EQ(frame.uiBatches[1].bounds[0], kBlurX0);
  EXPECT_FLOAT_EQ(frame.uiBatches[1].bounds[3], kBlurY1);
  EXPECT_EQ(frame.uiBatches[2].blur, -1);
  EXPECT_EQ(frame.stats.drawCalls, 3 + 1) << "three batches and the blur's extra pass";

  blur.SetFloat("_Size", 0);
  builder.Build(world, kWidth, kHeight, frame);
  EXPECT_EQ(frame.stats.drawCalls, 3) << "a sharp copy needs no extra pass";
}

TEST_F(BlurTest, TheBlurDrawsOnOpenGlEsToo) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Es30);
  if (!ctx.Renderer() && ctx.Error().find("shader") == std::string::npos)
    GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << ctx.Error();
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  blur.SetFloat("_Size", 8);
  const Picture p = Draw(*ctx.Renderer());
  const auto mid = p.At(kEdge, kRow);
  EXPECT_GT(mid[0], 80) << Show(mid);
  EXPECT_LT(mid[0], 200) << Show(mid);
  EXPECT_TRUE(Near(p.At(kEdge, kBlurY1 + 1), {255, 255, 255}, 1)) << Show(p.At(kEdge, kBlurY1 + 1));
}

// The video-availability panel of the game scene: shown over the level, its background is one
// blurred batch over the whole screen with the radius the panel set on its material.
TEST(BlurPanel, TheGameScenesPanelBlursTheLevelBehindItByItsRadius) {
  barrage::test::GameScene game;
  game.World().SetScreenSize(1280, 720);
  game.Load("Gatling");
  game.RunUntil(26);
  gl::FrameBuilder builder;
  gl::RenderFrame frame;
  builder.Build(game.World(), 1280, 720, frame);
  EXPECT_EQ(frame.BlurPasses(), 0) << "nothing blurs while the panel is hidden";
  const int before = frame.stats.drawCalls;

  game.Get<barrage::AdsScr>("LevelController")->ShowAd();
  game.Frame();
  ASSERT_TRUE(game.Find("NoAdsCanvas/NoAds")->ActiveInHierarchy());
  const auto* panel = game.Get<barrage::noAds>("NoAdsCanvas/NoAds");
  ASSERT_TRUE(panel->backBlurMat);
  EXPECT_EQ(game.Get<Image>("NoAdsCanvas/NoAds")->material, panel->backBlurMat)
      << "the image blurs by the panel's material";
  builder.Build(game.World(), 1280, 720, frame);
  const auto blurred = std::find_if(frame.uiBatches.begin(), frame.uiBatches.end(),
                                    [](const gl::UiBatch& b) { return b.blur >= 0; });
  ASSERT_NE(blurred, frame.uiBatches.end());
  EXPECT_FLOAT_EQ(blurred->blur, barrage::noAds::BlurSize(720));
  EXPECT_FLOAT_EQ(blurred->bounds[0], 0);
  EXPECT_FLOAT_EQ(blurred->bounds[1], 0);
  EXPECT_FLOAT_EQ(blurred->bounds[2], 1280);
  EXPECT_FLOAT_EQ(blurred->bounds[3], 720);
  EXPECT_EQ(frame.BlurPasses(), 1);
  EXPECT_LE(frame.stats.drawCalls, 150) << before << " calls before the panel";
}

}  // namespace
}  // namespace platform
