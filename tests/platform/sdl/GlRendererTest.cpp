// The GL renderer on a real (offscreen, software) context: the shaders build for both dialects,
// what it issues is what the frame builder counted, and pixels come out where and as they
// should: projection, canvas, sun, fog, the heat haze and smoothed edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GlScene.h"
#include "SdlTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/ui/UiTestSupport.h"

namespace platform {
namespace {

using sdltest::Near;
using sdltest::OffscreenContext;
using sdltest::Picture;
using sdltest::Show;

// Apart from the first build check, the tests fill the fixture's world with shapes, open an
// offscreen context and pass its renderer to Draw. Draw lays out the UI, rebuilds the shared frame
// from the world, renders it and hands back the pixels. Expected places come from PixelOf, which
// asks the camera itself, and pixel rows count from the bottom. Renderer() is null when setup
// failed, so every context is asserted before it is used.
constexpr int kWidth = sdltest::GlScene::kWidth, kHeight = sdltest::GlScene::kHeight;

using GlRendererTest = sdltest::GlScene;

TEST_F(GlRendererTest, TheShadersBuildForDesktopGl) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  EXPECT_FALSE(ctx.Renderer()->Description().empty());
}

TEST_F(GlRendererTest, TheSameShadersBuildAndDrawForOpenGlEs) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Es30);
  // Only a machine without an ES context may skip. An error that mentions a shader means the
  // context came up but the sources did not build, so it falls through to the assertion and fails.
  if (!ctx.Renderer() && ctx.Error().find("shader") == std::string::npos)
    GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << ctx.Error();
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  MakeShape("box", {0, 0, 5}, MakeMaterial("unlit", Color::Red()));
  const Picture p = Draw(*ctx.Renderer());
  EXPECT_TRUE(Near(p.At(kWidth / 2, kHeight / 2), {255, 0, 0}, 2))
      << Show(p.At(kWidth / 2, kHeight / 2));
}

TEST_F(GlRendererTest, ItIssuesExactlyTheDrawCallsAndTrianglesTheFrameCounted) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  Material* a = MakeMaterial("standard", {0.8f, 0.3f, 0.2f, 1});
  Material* b = MakeMaterial("standard", {0.2f, 0.3f, 0.8f, 1}, "wood");
  // Mesh alternates by twos and material by threes, so both meshes appear with both materials: 0
  // is a sphere in b, 1 a box in a, 2 a sphere in a, 3 a box in b. The grid is eight columns by
  // five rows, x from -4 to 3 and y from -2 to 2.
  for (int i = 0; i < 40; ++i)
    MakeShape(i % 2 ? "box" : "sphere",
              {static_cast<float>(i % 8) - 4, static_cast<float>(i / 8) - 2, 12}, i % 3 ? a : b);
  MakeShape("cylinder", {0, 0, 6}, MakeMaterial("transparent", {1, 1, 1, 0.5f}));
  MakeShape("capsule", {1, 0, 7}, MakeMaterial("additive", {1, 0.6f, 0.1f, 1}));
  for (const char* shader : {"particles/additive", "distortion"}) {
    GameObject* fx = world.CreateObject("Effect");
    fx->SetPosition({0, 0, 8});
    auto* ps = fx->AddComponent<ParticleSystem>();
    // Nothing plays by itself; the particles in the frame come from the explicit Emit below.
    ps->playOnAwake = false;
    ps->shape = "sphere";
    fx->AddComponent<ParticleSystemRenderer>()->materials = {MakeMaterial(shader, Color::White())};
    ps->Emit(30);
  }
  GameObject* canvas = uitest::MakeCanvas(world, "Canvas", {kWidth, kHeight});
  uitest::MakePanel(canvas, "Panel", {0, 0}, {50, 30}, false)->GetComponent<Image>()->sprite =
      "panel";
  Draw(*ctx.Renderer());
  const gl::FrameStats& issued = ctx.Renderer()->LastStats();
  // A floor on the count keeps the equalities below from passing on an empty frame, where both
  // sides would be zero.
  EXPECT_GT(frame.stats.drawCalls, 6);
  EXPECT_EQ(issued.drawCalls, frame.stats.drawCalls);
  EXPECT_EQ(issued.triangles, frame.stats.triangles);
  EXPECT_EQ(issued.instances, frame.stats.instances);
  EXPECT_EQ(issued.particles, frame.stats.particles);
  EXPECT_EQ(issued.uiTriangles, frame.stats.uiTriangles);
}

TEST_F(GlRendererTest, ShapesAndScreenElementsLandWhereTheirPlacesSay) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  // Moving and turning the camera makes the view lopsided, so a flipped axis or an ignored camera
  // rotation would shift the shapes off their probes.
  camera->SetPosition({0, 1, -2});
  camera->SetRotation(Quaternion::Euler(5, 10, 0));
  GameObject* red = MakeShape("box", {-2, 0.5f, 10}, MakeMaterial("unlit", Color::Red()));
  GameObject* green =
      MakeShape("sphere", {3, 2, 12}, MakeMaterial("unlit", {0, 1, 0, 1}), {2, 2, 2});
  GameObject* canvas = uitest::MakeCanvas(world, "Canvas", {kWidth, kHeight});
  // Pinned by its top-left corner, 40 by 20, moved 10 right and 10 down: it covers x 10 to 50 and,
  // counted from the bottom, y 150 to 170. The probe at (30, 160) is its centre, and x = 52 below
  // is two pixels past its right edge.
  GameObject* corner =
      uitest::MakeElement(canvas, "Corner", {{0, 1}, {0, 1}, {0, 1}, {40, 20}, {10, -10}});
  corner->AddComponent<Image>()->color = {0, 0, 1, 1};
  const Picture p = Draw(*ctx.Renderer());
  struct Probe {
    const char* what;
    std::array<int, 2> at;
    std::array<int, 3> colour;
  };
  const Probe probes[] = {
      {"the red box's centre", PixelOf(red->Position()), {255, 0, 0}},
      {"the green sphere's centre", PixelOf(green->Position()), {0, 255, 0}},
      {"inside the blue corner panel", {10 + 20, kHeight - 10 - 10}, {0, 0, 255}},
  };
  for (const Probe& pr : probes) {
    const auto got = p.At(pr.at[0], pr.at[1]);
    EXPECT_TRUE(Near(got, pr.colour, 3))
        << pr.what << " at " << pr.at[0] << "," << pr.at[1] << ": " << Show(got);
  }
  // Just outside the panel is sky, and the sky is lighter at the horizon than at the top.
  EXPECT_FALSE(Near(p.At(10 + 40 + 2, kHeight - 20), {0, 0, 255}, 60));
  const auto top = p.At(kWidth / 2, kHeight - 1);
  // A point at the camera's own height, y = 1, projects onto the horizon row whatever the pitch,
  // so the row follows the camera instead of being a fixed number.
  const auto horizon = p.At(kWidth / 2, PixelOf({0, 1, 500})[1]);
  EXPECT_GT(horizon[0] + horizon[1] + horizon[2], top[0] + top[1] + top[2])
      << Show(top) << " " << Show(horizon);
}

TEST_F(GlRendererTest, TheSideFacingTheSunIsBrighterAndFogSwallowsTheDistance) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  GameObject* sun = world.CreateObject("Sun");
  sun->SetRotation(Quaternion::LookRotation({1, -0.2f, 0}));  // shining towards +x
  auto* light = sun->AddComponent<Light>();
  light->type = "Directional";
  GameObject* ball =
      MakeShape("sphere", {0, 0, 6}, MakeMaterial("standard", {0.6f, 0.6f, 0.6f, 1}), {2, 2, 2});
  // The box's near face is at z = 299.5, beyond the fog's end at 200, so none of its red may
  // survive. The ball at z = 6 lies before the fog's start at 20, which leaves the light
  // comparison untouched by fog.
  GameObject* far =
      MakeShape("box", {0, 0, 300}, MakeMaterial("unlit", {1, 0, 0, 1}), {400, 400, 1});
  RenderSettings* rs = world.CreateObject("Environment")->AddComponent<RenderSettings>();
  rs->fog = true;
  rs->fogMode = FogMode::Linear;
  rs->fogStartDistance = 20;
  rs->fogEndDistance = 200;
  rs->fogColor = {0.5f, 0.6f, 0.7f, 1};
  const Picture p = Draw(*ctx.Renderer());
  const auto sunSide = p.At(PixelOf(ball->Position() + Vector3{-0.8f, 0, 0})[0], kHeight / 2);
  const auto shadeSide = p.At(PixelOf(ball->Position() + Vector3{0.8f, 0, 0})[0], kHeight / 2);
  // The ball is grey, so one channel is enough to compare brightness. The light travels towards
  // +x, which makes the -x side the lit one.
  EXPECT_GT(sunSide[0], shadeSide[0] + 40) << Show(sunSide) << " against " << Show(shadeSide);
  const auto farPixel = PixelOf(far->Position() + Vector3{150, 100, 0});  // clear of the ball
  const auto fogged = p.At(farPixel[0], farPixel[1]);
  // The fog colour in bytes: 0.5, 0.6 and 0.7 times 255 give about 128, 153 and 179.
  EXPECT_TRUE(Near(fogged, {128, 153, 179}, 3)) << Show(fogged);
}

TEST_F(GlRendererTest, TheHeatHazeBendsThePictureBehindItAndNothingElse) {
  OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33);
  ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
  Material* stripes = MakeMaterial("unlit", Color::White(), "stripes");
  stripes->floats = {{"_TilingX", 30}, {"_TilingY", 20}};  // a stripe every half unit
  MakeShape("box", {0, 0, 10}, stripes, {30, 20, 1});
  // The baseline. The world is not stepped between the two draws, so the haze object is the only
  // difference between the pictures.
  const Picture plain = Draw(*ctx.Renderer());
  GameObject* fx = world.CreateObject("Haze");
  fx->SetPosition({-2, 0, 8});
  auto* ps = fx->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  // With no speed and a point shape, the single particle stays at the object's position, which
  // lets PixelOf find its centre on screen.
  ps->startSpeed = 0;
  ps->startSize = 2;
  ps->shape = "point";
  fx->AddComponent<ParticleSystemRenderer>()->materials = {
      MakeMaterial("distortion", Color::White())};
  ps->Emit(1);
  const Picture hazy = Draw(*ctx.Renderer());
  const auto centre = PixelOf(fx->Position());
  int changedInside = 0, changedOutside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (Near(plain.At(x, y), hazy.At(x, y), 2)) continue;
      // A 49 by 49 pixel window around the particle. Changes inside prove the haze is drawn; a
      // single one outside would mean the pass disturbs the rest of the picture.
      const bool inside = std::abs(x - centre[0]) < 25 && std::abs(y - centre[1]) < 25;
      (inside ? changedInside : changedOutside)++;
    }
  EXPECT_GT(changedInside, 50);
  EXPECT_EQ(changedOutside, 0);
}

TEST_F(GlRendererTest, MultisamplingSmoothsEdgesWithoutMovingThem) {
  // The 20 degree turn makes the edges cut across pixels at a slant. Upright edges could fall
  // exactly on pixel borders and leave nothing to blend.
  MakeShape("box", {0, 0, 5}, MakeMaterial("unlit", Color::White()), {2, 2, 2})
      ->SetRotation(Quaternion::Euler(0, 0, 20));
  camera->GetComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
  camera->GetComponent<Camera>()->backgroundColor = Color::Black();
  // Pixels that are neither the background nor the box: the blend along the edges.
  auto partial = [](const Picture& p) {
    int n = 0;
    // White on black keeps the three channels equal, so red alone decides; the margins of 3 leave
    // out pixels that are all but pure.
    for (size_t i = 0; i < p.rgba.size(); i += 4) n += p.rgba[i] > 3 && p.rgba[i] < 252;
    return n;
  };
  // Declared outside the blocks because each context must be gone before the next one starts: its
  // destructor shuts SDL down for the whole process.
  int hard = 0, smooth = 0;
  std::array<int, 3> hardCentre{}, smoothCentre{};
  {
    OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33, 0);
    ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
    const Picture p = Draw(*ctx.Renderer());
    EXPECT_EQ(ctx.Renderer()->Samples(), 0);
    hard = partial(p);
    hardCentre = p.At(kWidth / 2, kHeight / 2);
  }
  {
    OffscreenContext ctx(kWidth, kHeight, gl::Flavor::Desktop33, 4);
    ASSERT_TRUE(ctx.Renderer()) << ctx.Error();
    const Picture p = Draw(*ctx.Renderer());
    // Samples() tells what the renderer really got, not what was asked for. Without multisampling
    // there is nothing to compare, so the test skips.
    if (ctx.Renderer()->Samples() == 0) GTEST_SKIP() << "this context has no multisampling";
    smooth = partial(p);
    smoothCentre = p.At(kWidth / 2, kHeight / 2);
  }
  EXPECT_EQ(hardCentre, smoothCentre);
  EXPECT_LT(hard, 5);
  EXPECT_GT(smooth, 100);
}

}  // namespace
}  // namespace platform
