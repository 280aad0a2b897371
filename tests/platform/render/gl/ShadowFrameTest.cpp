// The sun's shadow map as the frame builder fits it, before any GL call: the light's box holds
// the view out to the shadow distance whichever way the camera turns, it moves by whole texels
// only (so still edges do not crawl), and it takes its casters from near the view alone.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/FrameBuilder.h"

namespace platform::gl {
namespace {

class ShadowFrameTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1600, kHeight = 900;
  World world;
  FrameBuilder builder;
  RenderFrame frame;
  GameObject* camera = nullptr;
  Material material;

  void SetUp() override {
    RegisterProceduralMeshes();
    world.SetScreenSize(kWidth, kHeight);
    camera = world.CreateObject("MainCamera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    GameObject* sun = world.CreateObject("Sun");
    sun->SetRotation(Quaternion::Euler(42, 135, 0));
    Light* light = sun->AddComponent<Light>();
    light->type = "Directional";
    light->shadows = true;
    material.name = "grey";
  }
  void Build() { builder.Build(world, kWidth, kHeight, frame); }
  GameObject* MakeBox(Vector3 at) {
    GameObject* o = world.CreateObject("Box");
    o->SetPosition(at);
    o->AddComponent<MeshFilter>()->mesh = Assets<Mesh>::Find("box");
    o->AddComponent<MeshRenderer>()->materials = {&material};
    return o;
  }
  // Where a world point falls in the shadow map: texels across, depth 0..1.
  Vector3 InMap(Vector3 p) const {
    const auto c = frame.shadow.viewProjection.Project(p);
    const float size = static_cast<float>(frame.shadow.size);
    return {(c[0] / c[3] * 0.5f + 0.5f) * size, (c[1] / c[3] * 0.5f + 0.5f) * size,
            c[2] / c[3] * 0.5f + 0.5f};
  }
};

TEST_F(ShadowFrameTest, TheLightsBoxHoldsTheViewOutToTheShadowDistanceWhereverTheCameraLooks) {
  const Camera& cam = *camera->GetComponent<Camera>();
  const float distance = 40;  // the default shadow distance
  float texel = 0;
  for (const Vector3 euler :
       {Vector3{0, 0, 0}, Vector3{10, 180, 0}, Vector3{-30, 75, 0}, Vector3{60, -120, 5}}) {
    SCOPED_TRACE("camera turned " + std::to_string(euler.x) + ", " + std::to_string(euler.y));
    camera->SetPosition({3, 1.6f, 20});
    camera->SetRotation(Quaternion::Euler(euler.x, euler.y, euler.z));
    Build();
    ASSERT_TRUE(frame.shadow.enabled);
    if (texel == 0) texel = frame.shadow.texelWorld;
    EXPECT_FLOAT_EQ(frame.shadow.texelWorld, texel)
        << "the map's scale does not change as the view turns";
    // The corners of the view at the near plane and at the shadow distance, inside the map.
    const float tanY = std::tan(cam.fieldOfView * kDeg2Rad / 2), tanX = tanY * kWidth / kHeight;
    for (const float d : {cam.nearClipPlane, distance})
      for (const float sx : {-1.0f, 1.0f})
        for (const float sy : {-1.0f, 1.0f}) {
          const Vector3 p = camera->Position() + camera->Forward() * d +
                            camera->Right() * (sx * tanX * d) + camera->Up() * (sy * tanY * d);
          const Vector3 m = InMap(p);
          EXPECT_TRUE(m.x > 0 && m.x < frame.shadow.size && m.y > 0 && m.y < frame.shadow.size &&
                      m.z > 0 && m.z < 1)
              << "corner at " << d << ": " << m.x << ", " << m.y << ", " << m.z;
        }
  }
}

TEST_F(ShadowFrameTest, TheMapMovesByWholeTexelsAsThePlayerWalks) {
  const Vector3 mark{2, 0, 5};
  camera->SetPosition({0, 1.6f, 0});
  Build();
  const Vector3 before = InMap(mark);
  for (const float step : {0.013f, 0.2f, 1.37f}) {
    camera->SetPosition({step, 1.6f, step * 0.5f});
    Build();
    const Vector3 after = InMap(mark);
    EXPECT_NEAR(after.x - before.x, std::round(after.x - before.x), 0.02f) << "a step of " << step;
    EXPECT_NEAR(after.y - before.y, std::round(after.y - before.y), 0.02f) << "a step of " << step;
  }
}

TEST_F(ShadowFrameTest, CastersComeFromNearTheViewAndSwitchesTurnTheMapOff) {
  camera->SetPosition({0, 1.6f, 0});
  MakeBox({0, 0.5f, 4});       // in view, near
  MakeBox({0, 0.5f, 30});      // in view, further
  MakeBox({0, 0.5f, -6});      // behind the camera, near: its shadow may fall into view
  MakeBox({0, 0.5f, 400});     // far beyond the shadow distance
  MakeBox({300, 0.5f, -300});  // far off to the side and behind
  Build();
  ASSERT_TRUE(frame.shadow.enabled);
  EXPECT_EQ(frame.shadow.batches.size(), 1u);
  EXPECT_EQ(frame.stats.shadowInstances, 3);
  EXPECT_EQ(frame.stats.shadowDrawCalls, 1);
  EXPECT_EQ(frame.stats.drawCalls, 1 + static_cast<int>(frame.meshBatches.size()) + 1)
      << "sky, view, shadow map";

  RenderSettings* rs = world.CreateObject("Environment")->AddComponent<RenderSettings>();
  rs->shadowDistance = 5;
  Build();
  EXPECT_EQ(frame.stats.shadowInstances, 1)
      << "a shorter shadow distance keeps only the nearest box";
  rs->shadowStrength = 0;
  Build();
  EXPECT_FALSE(frame.shadow.enabled);
  EXPECT_EQ(frame.stats.shadowDrawCalls, 0);
}

}  // namespace
}  // namespace platform::gl
