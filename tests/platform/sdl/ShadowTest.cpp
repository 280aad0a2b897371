// The sun's shadow on a real (offscreen, software) context: a caster darkens the ground on its
// far side from the sun and nothing else, surfaces do not shadow themselves, see-through
// surfaces cast nothing, a caster out of view still throws its shadow into it, the switches turn
// it off, and the shadow map's draw calls are the ones the frame counted.
//
// The camera looks straight down on grey ground from 10 units up; the sun shines along +x and
// down at 45 degrees, so a caster's shadow lies on its +x side.
#include <gtest/gtest.h>

#include <memory>

#include "GlScene.h"
#include "SdlTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/FrameBuilder.h"

namespace platform {
namespace {

using sdltest::Near;
using sdltest::OffscreenContext;
using sdltest::Picture;
using sdltest::Show;

constexpr int kWidth = sdltest::GlScene::kWidth, kHeight = sdltest::GlScene::kHeight;

class ShadowTest : public sdltest::GlScene {
 protected:
  Light* sun = nullptr;

  void SetUp() override {
    GlScene::SetUp();
    camera->SetPosition({0, 10, 0});
    camera->SetRotation(
        Quaternion::Euler(90, 0, 0));  // looking down, +x to the right of the picture
    GameObject* light = world.CreateObject("Sun");
    light->SetRotation(Quaternion::LookRotation(Vector3{1, -1, 0}.Normalized()));
    sun = light->AddComponent<Light>();
    sun->type = "Directional";
    sun->shadows = true;
    MakeShape("plane", {0, 0, 0}, Grey(), {3, 1, 3});
  }

  Material* Grey() { return MakeMaterial("standard", {0.6f, 0.6f, 0.6f, 1}); }

  std::array<int, 3> At(const Picture& p, Vector3 spot) const {
    const auto px = PixelOf(spot);
    return p.At(px[0], px[1]);
  }
  static int Brightness(std::array<int, 3> c) { return c[0] + c[1] + c[2]; }
};

// Ground spots on the sun's side of a caster at the origin, on its far side, and the caster's top.
const Vector3 kFront{-1.5f, 0, 0}, kBehind{1.5f, 0, 0}, kTop{0, 2, 0.2f};

TEST_F(ShadowTest, ACasterDarkensTheGroundAwayFromTheSunAndNothingElse) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  const Picture open = Draw(*ctx.Renderer());
  MakeShape("box", {0, 1, 0}, Grey(), {1, 2, 1});
  const Picture shadowed = Draw(*ctx.Renderer());
  sun->shadows = false;
  const Picture unshadowed = Draw(*ctx.Renderer());

  EXPECT_LT(Brightness(At(shadowed, kBehind)), Brightness(At(open, kBehind)) - 120)
      << Show(At(shadowed, kBehind)) << " against the open ground " << Show(At(open, kBehind));
  // The sun's side and ground clear of the shadow are as lit as before; so is the caster's own
  // top, which faces the sun (no surface shadows itself).
  for (const Vector3& spot : {kFront, Vector3{1.5f, 0, 2.5f}, Vector3{-2, 0, -2}})
    EXPECT_TRUE(Near(At(shadowed, spot), At(open, spot), 3))
        << Show(At(shadowed, spot)) << " " << Show(At(open, spot));
  EXPECT_TRUE(Near(At(shadowed, kTop), At(unshadowed, kTop), 3))
      << Show(At(shadowed, kTop)) << " " << Show(At(unshadowed, kTop));
  // Shadows switched off on the light: the far side is lit as the open ground is.
  EXPECT_TRUE(Near(At(unshadowed, kBehind), At(open, kBehind), 3)) << Show(At(unshadowed, kBehind));
}

TEST_F(ShadowTest, TheShadowsEdgeIsSoftAndItsStrengthIsTheScenes) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  const Picture open = Draw(*ctx.Renderer());
  MakeShape("box", {0, 1, 0}, Grey(), {1, 2, 1});
  RenderSettings* rs = world.CreateObject("Environment")->AddComponent<RenderSettings>();
  rs->shadowStrength = 1;
  const Picture full = Draw(*ctx.Renderer());
  rs->shadowStrength = 0.5f;
  const Picture half = Draw(*ctx.Renderer());
  const int lit = Brightness(At(open, kBehind));
  const int dark = Brightness(At(full, kBehind));
  const int between = Brightness(At(half, kBehind));
  EXPECT_LT(dark, lit - 150);
  EXPECT_NEAR(between, (lit + dark) / 2, 25) << lit << " " << dark;
  // Across the shadow's side edge (at z = 0.5) the ground steps through values between lit and
  // dark over a few pixels rather than jumping.
  const int inner = Brightness(At(full, {1.5f, 0, 0.2f}));
  const int outer = Brightness(At(full, {1.5f, 0, 0.8f}));
  int between_count = 0;
  for (float z = 0.3f; z <= 0.7f; z += 0.05f) {
    const int b = Brightness(At(full, {1.5f, 0, z}));
    if (b > inner + 20 && b < outer - 20) ++between_count;
  }
  EXPECT_GE(between_count, 1) << "the edge is a hard step from " << inner << " to " << outer;
  rs->shadows = false;
  const Picture off = Draw(*ctx.Renderer());
  EXPECT_TRUE(Near(At(off, kBehind), At(open, kBehind), 3)) << Show(At(off, kBehind));
  EXPECT_FALSE(frame.shadow.enabled);
}

TEST_F(ShadowTest, SeeThroughAndAdditiveSurfacesCastNoShadow) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  const Picture open = Draw(*ctx.Renderer());
  MakeShape("box", {0, 1, 0}, MakeMaterial("transparent", {0.6f, 0.6f, 0.6f, 0.4f}), {1, 2, 1});
  MakeShape("box", {0, 1, 2.5f}, MakeMaterial("additive", {0.2f, 0.1f, 0.0f, 1}), {1, 2, 1});
  MakeShape("box", {0, 1, -2.5f}, MakeMaterial("standard", {0.6f, 0.6f, 0.6f, 0.5f}),
            {1, 2, 1});  // faded out
  const Picture p = Draw(*ctx.Renderer());
  for (const Vector3& spot : {kBehind, Vector3{1.5f, 0, 2.5f}, Vector3{1.5f, 0, -2.5f}})
    EXPECT_TRUE(Near(At(p, spot), At(open, spot), 3))
        << Show(At(p, spot)) << " " << Show(At(open, spot));
  EXPECT_EQ(frame.stats.shadowDrawCalls, 1) << "only the ground casts";
}

TEST_F(ShadowTest, ACasterOutOfViewThrowsItsShadowIntoIt) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  // A low sun (20 degrees up) shining along +z, and a block 4 high well below the picture (z from
  // -12.5 to -11.5): its shadow reaches z = -0.5.
  sun->gameObject()->SetRotation(Quaternion::LookRotation(Vector3{0, -0.342f, 0.940f}));
  const Picture open = Draw(*ctx.Renderer());
  MakeShape("box", {0, 2, -12}, Grey(), {1, 4, 1});
  const Picture p = Draw(*ctx.Renderer());
  EXPECT_EQ(frame.meshBatches.size(), 1u) << "the tower is out of view";
  const Vector3 spot{0, 0, -3};
  EXPECT_LT(Brightness(At(p, spot)), Brightness(At(open, spot)) - 120) << Show(At(p, spot));
}

TEST_F(ShadowTest, TheShadowMapsCallsAreCountedAndIssuedAsTheFrameSays) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  Material* a = Grey();
  Material* b = MakeMaterial("standard", {0.8f, 0.3f, 0.2f, 1});
  // Two materials on boxes and spheres: four view batches, but the map groups by mesh alone.
  for (int i = 0; i < 12; ++i)
    MakeShape(i % 2 ? "box" : "sphere",
              {static_cast<float>(i % 4) - 1.5f, 0.5f, static_cast<float>(i / 4) - 1},
              i % 3 ? a : b);
  Draw(*ctx.Renderer());
  const gl::FrameStats& issued = ctx.Renderer()->LastStats();
  EXPECT_EQ(frame.stats.shadowDrawCalls, 3) << "plane, box and sphere";
  EXPECT_EQ(frame.stats.shadowInstances, 13);
  EXPECT_EQ(issued.shadowDrawCalls, frame.stats.shadowDrawCalls);
  EXPECT_EQ(issued.shadowInstances, frame.stats.shadowInstances);
  EXPECT_EQ(issued.drawCalls, frame.stats.drawCalls);
  EXPECT_EQ(issued.triangles, frame.stats.triangles);
  EXPECT_EQ(issued.instances, frame.stats.instances);
}

TEST_F(ShadowTest, TheSameShadowsDrawOnOpenGlEs) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Es30);
  if (!ctx.Renderer() && ctx.Error().find("shader") == std::string::npos)
    GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << ctx.Error();
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  const Picture open = Draw(*ctx.Renderer());
  MakeShape("box", {0, 1, 0}, Grey(), {1, 2, 1});
  const Picture p = Draw(*ctx.Renderer());
  EXPECT_LT(Brightness(At(p, kBehind)), Brightness(At(open, kBehind)) - 120)
      << Show(At(p, kBehind));
  EXPECT_TRUE(Near(At(p, kFront), At(open, kFront), 3)) << Show(At(p, kFront));
}

}  // namespace
}  // namespace platform
