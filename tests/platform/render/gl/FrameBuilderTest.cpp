// The CPU half of the renderer: what a frame holds for a scene, before any GL call.
// Instanced batches, per-renderer material values, culling, blend order, lights, particles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ParticleSystemRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderNames.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace platform::gl {
namespace {

// Holds a small world with a camera at the origin looking along +z, so tests put visible things at
// positive z. They add objects with the Make helpers, call Build, and read the result from frame
// as plain data; no GL context is needed.
class FrameBuilderTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800, kHeight = 400;
  World world;
  FrameBuilder builder;
  RenderFrame frame;
  GameObject* camera = nullptr;
  // Owns the materials the renderers point to. Holding them by unique_ptr keeps the pointers
  // handed out by MakeMaterial valid when the vector grows.
  std::vector<std::unique_ptr<Material>> materials;

  void SetUp() override {
    // MakeShape looks meshes up by name, so they must be registered before a test adds its first
    // shape.
    RegisterProceduralMeshes();
    world.SetScreenSize(kWidth, kHeight);
    camera = world.CreateObject("MainCamera");
    camera->SetTag("MainCamera");
    // The culling test counts on this distance: its box at z = 150 must lie beyond it.
    camera->AddComponent<Camera>()->farClipPlane = 100;
  }

  Material* MakeMaterial(const std::string& shader, Color color) {
    auto m = std::make_unique<Material>();
    m->name = "m" + std::to_string(materials.size());
    m->shader = shader;
    m->color = color;
    materials.push_back(std::move(m));
    // m has been moved from by now, so the pointer is taken from the vector.
    return materials.back().get();
  }

  GameObject* MakeShape(const char* mesh, Vector3 position, Material* material,
                        GameObject* parent = nullptr) {
    GameObject* o = world.CreateObject(mesh, parent);
    // Relative to the parent when one is given, otherwise the world position.
    o->SetLocalPosition(position);
    o->AddComponent<MeshFilter>()->mesh = Assets<Mesh>::Find(mesh);
    o->AddComponent<MeshRenderer>()->materials = {material};
    return o;
  }

  Light* MakeLight(const std::string& type, Vector3 position, float intensity, float range = 10) {
    GameObject* o = world.CreateObject(type + "Light");
    o->SetPosition(position);
    Light* l = o->AddComponent<Light>();
    l->type = type;
    l->intensity = intensity;
    l->range = range;
    return l;
  }

  void Build() { builder.Build(world, kWidth, kHeight, frame); }

  // The colour of every instance of every batch, as (batch index, r, g, b).
  std::vector<std::vector<Color>> BatchColors() const {
    std::vector<std::vector<Color>> out;
    for (const MeshBatch& b : frame.meshBatches) {
      out.emplace_back();
      for (uint32_t i = 0; i < b.instanceCount; ++i) {
        const InstanceData& d = frame.instances[b.firstInstance + i];
        out.back().push_back({d.color[0], d.color[1], d.color[2], d.color[3]});
      }
    }
    return out;
  }
};

// A third of the 300 shapes are spheres and the rest boxes, with both materials used on both
// meshes. The grid is 20 wide and 15 high at depth 30, well inside the view, so culling does not
// disturb the count.
TEST_F(FrameBuilderTest, ManyObjectsOfFewMeshesAndSurfacesDrawInOneCallPerPair) {
  Material* red = MakeMaterial("standard", {1, 0, 0, 1});
  Material* blue = MakeMaterial("standard", {0, 0, 1, 1});
  for (int i = 0; i < 300; ++i) {
    const Vector3 at{static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 7, 30};
    MakeShape(i % 3 == 0 ? "sphere" : "box", at, i % 2 ? red : blue);
  }
  Build();
  // One batch per mesh: the two materials differ only in colour, which rides in the instances.
  EXPECT_EQ(frame.meshBatches.size(), 2u);
  EXPECT_EQ(frame.stats.instances, 300);
  std::set<const Mesh*> meshes;
  for (const MeshBatch& b : frame.meshBatches) meshes.insert(b.mesh);
  // A set drops repeats, so equal sizes mean that no mesh was split over two batches.
  EXPECT_EQ(meshes.size(), frame.meshBatches.size());
  // The sky and the batches are the whole cost.
  EXPECT_EQ(frame.stats.drawCalls, 1 + static_cast<int>(frame.meshBatches.size()));
}

TEST_F(FrameBuilderTest, ARenderersOwnInstanceColourReachesOnlyItsInstance) {
  Material* grey = MakeMaterial("standard", {0.5f, 0.5f, 0.5f, 1});
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 5; ++i)
    boxes.push_back(MakeShape("box", {static_cast<float>(i) * 2 - 4, 0, 10}, grey));
  // Setting a value through the renderer's material() affects that renderer alone. Box 3 turns
  // black, box 1 gets a green glow, and the other three keep the shared grey.
  boxes[3]->GetComponent<MeshRenderer>()->material()->SetColor(Color::Black());
  boxes[1]->GetComponent<MeshRenderer>()->material()->SetColor("_EmissionColor", {0, 1, 0, 1});
  Build();
  // Values of a renderer's own travel in the instance data, so they do not break the batch.
  ASSERT_EQ(frame.meshBatches.size(), 1u);
  // The instances are counted by kind, so the test does not depend on their order within the
  // batch.
  int black = 0, glowing = 0, plain = 0;
  for (const InstanceData& d : frame.instances) {
    if (d.color[0] == 0 && d.color[1] == 0 && d.color[2] == 0)
      ++black;
    else if (d.emission[1] == 1)
      ++glowing;
    else if (d.color[0] == 0.5f && d.emission[1] == 0)
      ++plain;
  }
  EXPECT_EQ(black, 1);
  EXPECT_EQ(glowing, 1);
  EXPECT_EQ(plain, 3);
  // The shared material itself is untouched.
  EXPECT_EQ(grey->color, Color(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(FrameBuilderTest, InstanceMatricesPlaceMeshPointsWhereTheObjectTreeDoes) {
  Material* m = MakeMaterial("standard", Color::White());
  GameObject* parent = world.CreateObject("Parent");
  // Turn, uneven scale and offset on the parent plus a turn on the child: with these, a matrix
  // multiplied in the wrong order no longer gives the right points by chance.
  parent->SetPosition({1, 2, 20});
  parent->SetRotation(Quaternion::Euler(10, 35, -20));
  parent->SetLocalScale({2, 0.5f, 1.5f});
  GameObject* child = MakeShape("box", {0.5f, -1, 2}, m, parent);
  child->SetLocalRotation(Quaternion::Euler(0, 0, 90));
  Build();
  ASSERT_EQ(frame.instances.size(), 1u);
  // Three rows of four floats: entries 3, 7 and 11 hold the translation, and the fourth row, 0 0 0
  // 1, is implied.
  const float* r = frame.instances[0].model;
  // Points off the centre are needed, as the origin would test the translation only.
  for (const Vector3 p :
       {Vector3{0.5f, 0.5f, 0.5f}, Vector3{-0.5f, 0.25f, 0}, Vector3{0, 0, -0.5f}}) {
    const Vector3 expected = child->TransformPoint(p);
    const Vector3 got{r[0] * p.x + r[1] * p.y + r[2] * p.z + r[3],
                      r[4] * p.x + r[5] * p.y + r[6] * p.z + r[7],
                      r[8] * p.x + r[9] * p.y + r[10] * p.z + r[11]};
    EXPECT_NEAR(got.x, expected.x, 1e-4f);
    EXPECT_NEAR(got.y, expected.y, 1e-4f);
    EXPECT_NEAR(got.z, expected.z, 1e-4f);
  }
}

TEST_F(FrameBuilderTest, WhatTheCameraCannotSeeIsLeftOut) {
  Material* m = MakeMaterial("standard", Color::White());
  struct Case {
    const char* what;
    Vector3 at;
    bool drawn;
  };
  // At depth 10 the view reaches 10 * tan 30 = 5.77 up and, with the screen twice as wide as high,
  // 11.54 sideways. The box at x = 11.84 has its centre outside but spans 11.34 to 12.34, so
  // culling by centre alone would wrongly drop it.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, true},
      {"behind", {0, 0, -10}, false},
      {"beyond the far plane", {0, 0, 150}, false},
      {"far to the left", {-80, 0, 10}, false},
      {"half out at the right edge", {10 * 2.0f * 0.577f + 0.3f, 0, 10}, true},
      {"above the top", {0, 40, 10}, false},
  };
  for (const Case& c : cases) MakeShape("box", c.at, m)->SetName(c.what);
  Build();
  int drawn = 0;
  // A bool adds as 0 or 1: two of the six are drawn, so four must be counted as culled.
  for (const Case& c : cases) drawn += c.drawn;
  EXPECT_EQ(frame.stats.instances, drawn);
  EXPECT_EQ(frame.stats.culled, static_cast<int>(std::size(cases)) - drawn);
  // Entry 11 is the z of the translation, and the camera looks along +z from the origin.
  for (const InstanceData& d : frame.instances)
    EXPECT_GT(d.model[11], 0) << "an instance behind the camera";
}

// Blending mixes with what is already on the screen, so opaque surfaces go first and blended ones
// follow from back to front. The shapes are created in another order than expected, and the opaque
// box lies behind three of the blended shapes yet in front of the cylinder.
TEST_F(FrameBuilderTest, BlendedSurfacesComeAfterOpaqueOnesFarthestFirst) {
  Material* solid = MakeMaterial("standard", Color::White());
  Material* glass = MakeMaterial("transparent", {1, 1, 1, 0.5f});
  // The shader name alone would make this opaque; the alpha of 0.4 is what moves it to the blended
  // group.
  Material* fading = MakeMaterial("standard", {1, 0, 0, 0.4f});  // a standard surface fading out
  Material* glow = MakeMaterial("additive", {1, 0.5f, 0, 1});
  MakeShape("box", {0, 0, 20}, solid);
  MakeShape("sphere", {0, 0, 8}, glass);
  MakeShape("cylinder", {1, 0, 30}, glass);
  MakeShape("cone", {-1, 0, 15}, fading);
  MakeShape("capsule", {0, 1, 5}, glow);
  Build();
  ASSERT_EQ(frame.meshBatches.size(), 5u);
  // The alpha surfaces sort by depth 30, 15, 8, across both materials. Each shape has its own
  // mesh, so the mesh identifies it in the batch list.
  const char* order[] = {"box", "cylinder", "cone", "sphere", "capsule"};
  const Blend blends[] = {Blend::Opaque, Blend::Alpha, Blend::Alpha, Blend::Alpha, Blend::Additive};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(frame.meshBatches[i].mesh, Assets<Mesh>::Find(order[i])) << i;
    EXPECT_EQ(frame.meshBatches[i].surface.blend, blends[i]) << i;
  }
}

TEST_F(FrameBuilderTest, MirroredPlacementsDrawApartWithTheirWindingFlipped) {
  Material* m = MakeMaterial("standard", Color::White());
  MakeShape("box", {-2, 0, 10}, m);
  // A negative scale on one axis turns the triangles' winding round. Front faces are chosen per
  // draw call, so this box cannot share a batch with the other, though mesh and material are the
  // same.
  MakeShape("box", {2, 0, 10}, m)->SetLocalScale({-1, 1, 1});
  Build();
  ASSERT_EQ(frame.meshBatches.size(), 2u);
  // Only the difference is checked, as the order of the two batches does not matter here.
  EXPECT_NE(frame.meshBatches[0].surface.mirrored, frame.meshBatches[1].surface.mirrored);
}

TEST(SurfaceForShader, EveryNameAMaterialMayLoadWithHasASurface) {
  for (std::string_view name : kShaderNames) {
    Surface s;
    // The particle flag is on because some names, such as distortion, have a surface only there.
    EXPECT_TRUE(SurfaceForShader(std::string(name), true, s)) << name;
  }
}

TEST(SurfaceForShader, EveryShaderNameTheMaterialsUse) {
  // known is the expected return value. Where it is false, shading and blend are fillers that the
  // loop does not compare.
  struct Case {
    const char* shader;
    bool particles;
    bool known;
    Shading shading;
    Blend blend;
  };
  const Case cases[] = {
      {"standard", false, true, Shading::Lit, Blend::Opaque},
      {"transparent", false, true, Shading::Lit, Blend::Alpha},
      {"unlit", false, true, Shading::Unlit, Blend::Opaque},
      {"unlit/transparent", false, true, Shading::Unlit, Blend::Alpha},
      {"additive", false, true, Shading::Unlit, Blend::Additive},
      {"particles/additive", true, true, Shading::Unlit, Blend::Additive},
      {"particles/alpha", true, true, Shading::Unlit, Blend::Alpha},
      {"distortion", true, true, Shading::Distortion, Blend::Alpha},
      {"distortion", false, false, Shading::Lit, Blend::Opaque},  // needs the particle pass
      {"Standard", false, false, Shading::Lit, Blend::Opaque},
      {"", false, false, Shading::Lit, Blend::Opaque},
  };
  for (const Case& c : cases) {
    // distortion appears twice with different results, so the trace has to name the flag as well.
    SCOPED_TRACE(std::string(c.shader) + (c.particles ? " (particles)" : ""));
    Surface s;
    EXPECT_EQ(SurfaceForShader(c.shader, c.particles, s), c.known);
    if (!c.known) continue;
    EXPECT_EQ(s.shading, c.shading);
    EXPECT_EQ(s.blend, c.blend);
  }
}

// The weak sun is made first, so taking the first directional light would fail. The point lights
// compete for a fixed number of slots, and those nearest to the camera win.
TEST_F(FrameBuilderTest, TheBrightestSunAndTheNearestEightPointLightsLightTheFrame) {
  Light* weakSun = MakeLight("Directional", {}, 0.3f);
  Light* sun = MakeLight("Directional", {}, 1.2f);
  sun->gameObject()->SetRotation(Quaternion::Euler(50, 30, 0));
  sun->color = {1, 0.9f, 0.8f, 1};
  (void)weakSun;
  // Made from the farthest, z = 49, to the nearest, z = 5, so that creation order cannot pass for
  // sorting by distance.
  for (int i = 0; i < 12; ++i)
    MakeLight("Point", {0, 0, 5.0f + 4.0f * static_cast<float>(11 - i)}, 1, 3);
  // Brighter than the other point lights, yet 50 away with a range of 3, so intensity must not
  // earn it a slot.
  MakeLight("Point", {0, 0, -50}, 5, 3);  // behind the view, out of reach
  Light* spot = MakeLight("Spot", {0, 2, 1}, 2, 6);
  spot->spotAngle = 60;
  Build();
  const FrameLighting& L = frame.lighting;
  const Vector3 forward = sun->gameObject()->Forward();
  EXPECT_NEAR(L.sunDirection.x, forward.x, 1e-5f);
  EXPECT_NEAR(L.sunDirection.y, forward.y, 1e-5f);
  // The colour is stored already multiplied by the intensity: 0.9 * 1.2 = 1.08 for green.
  EXPECT_NEAR(L.sunColor.y, 0.9f * 1.2f, 1e-5f);
  ASSERT_EQ(L.pointCount, kMaxPointLights);
  // The spot the camera stands in first, then the points from the nearest on.
  EXPECT_NEAR(L.points[0].spotCosine, std::cos(30 * kDeg2Rad), 1e-5f);
  // Slot 0 belongs to the spot, whose 60 degree cone is stored as the cosine of its half angle,
  // about 0.866. Slot 1 is then the point light at z = 5, slot 2 the one at 9, and so on in steps
  // of 4. Point lights hold a value below -1, which no cosine reaches.
  for (int i = 1; i < kMaxPointLights; ++i) {
    EXPECT_LT(L.points[i].spotCosine, -1);
    EXPECT_NEAR(L.points[i].position.z, 5.0f + 4.0f * static_cast<float>(i - 1), 1e-4f);
  }
}

TEST_F(FrameBuilderTest, SceneSettingsGiveTheSkyAmbientAndFog) {
  GameObject* env = world.CreateObject("Environment");
  RenderSettings* rs = env->AddComponent<RenderSettings>();
  rs->fog = true;
  rs->fogMode = FogMode::Exponential;
  rs->fogDensity = 0.05f;
  rs->fogColor = {0.2f, 0.3f, 0.4f, 1};
  rs->ambientIntensity = 0.5f;
  rs->ambientSkyColor = {0.8f, 0.6f, 0.4f, 1};
  Build();
  // The frame holds the fog mode as a plain number: 2 for exponential, and 0 for no fog, as the
  // second build shows.
  EXPECT_EQ(frame.fog.mode, 2);
  EXPECT_FLOAT_EQ(frame.fog.density, 0.05f);
  EXPECT_FLOAT_EQ(frame.fog.color.z, 0.4f);
  // Sky colour times ambient intensity: 0.8 * 0.5.
  EXPECT_FLOAT_EQ(frame.lighting.ambientSky.x, 0.4f);
  EXPECT_TRUE(frame.drawSky);
  // Two separate switches: the camera's solid clear removes the sky, and deactivating the object
  // that holds the settings removes the fog. With no meshes in the scene, no draw call is left.
  camera->GetComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
  env->SetActive(false);
  Build();
  EXPECT_EQ(frame.fog.mode, 0);
  EXPECT_FALSE(frame.drawSky);
  EXPECT_EQ(frame.stats.drawCalls, 0);
}

TEST_F(FrameBuilderTest, ASunFarBrighterThanDaylightFloodsTheSkyInItsTint) {
  Light* sun = MakeLight("Directional", {}, 1);
  // The sky under a sun of intensity 1 is the baseline for the comparison below.
  Build();
  const Vector3 daySky = frame.skyColor, dayGround = frame.groundColor;
  sun->intensity = 6;
  sun->color = {1, 0.8f, 0.5f, 1};
  Build();
  // About 3.5, so the sky grows more slowly than the sixfold sun. The sun's colour then scales the
  // channels: blue ends at 3.5 * 0.5 = 1.75 times its day value, while red gets the full boost.
  const float boost = std::pow(6.0f, 0.7f);
  EXPECT_NEAR(frame.skyColor.x, daySky.x * boost, 1e-4f);
  EXPECT_NEAR(frame.skyColor.z, daySky.z * boost * 0.5f, 1e-4f);
  EXPECT_NEAR(frame.groundColor.y, dayGround.y * boost * 0.8f, 1e-4f);
}

// The renderer and Camera reach a screen position by separate calls. If they drifted apart, things
// placed or picked by screen point would no longer match what is drawn.
TEST_F(FrameBuilderTest, TheFrameProjectsAsTheCameraSaysPointsFallOnTheScreen) {
  camera->SetPosition({3, 2, -4});
  camera->SetRotation(Quaternion::Euler(15, -25, 0));
  camera->GetComponent<Camera>()->fieldOfView = 50;
  Build();
  const Camera* cam = camera->GetComponent<Camera>();
  for (const Vector3 p : {Vector3{0, 0, 10}, Vector3{-5, 3, 6}, Vector3{2, -1, 3}}) {
    const auto screen = cam->WorldToScreenPoint(p);
    ASSERT_TRUE(screen);
    const auto clip = frame.camera.viewProjection.Project(p);
    // Dividing by w gives -1 to 1 across the screen, which is shifted and scaled to pixels: 0
    // becomes 400 of 800. w itself is the distance along the view direction, the same value the
    // camera returns as z.
    EXPECT_NEAR((clip[0] / clip[3] + 1) * 0.5f * kWidth, screen->x, 1e-2f);
    EXPECT_NEAR((clip[1] / clip[3] + 1) * 0.5f * kHeight, screen->y, 1e-2f);
    EXPECT_NEAR(clip[3], screen->z, 1e-4f);
  }
  // Left-handed: a point to the camera's right lands on the right half of the screen.
  const Vector3 right = camera->Position() + camera->Forward() * 5 + camera->Right() * 1;
  EXPECT_GT(cam->WorldToScreenPoint(right)->x, kWidth / 2.0f);
}

// Four boxes stand at the same visible spot, so culling cannot explain a missing one. The first
// lies below a canvas, the second is inactive, the third has its renderer disabled; only the last
// may be drawn.
TEST_F(FrameBuilderTest, ScreenElementsAndInactiveObjectsAreNoSceneMeshes) {
  Material* m = MakeMaterial("standard", Color::White());
  GameObject* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  MakeShape("box", {0, 0, 10}, m, canvas);
  MakeShape("box", {0, 0, 10}, m)->SetActive(false);
  MakeShape("box", {0, 0, 10}, m)->GetComponent<MeshRenderer>()->SetEnabled(false);
  MakeShape("box", {0, 0, 10}, m);
  Build();
  EXPECT_EQ(frame.stats.instances, 1);
}

TEST_F(FrameBuilderTest, WithoutACameraOnlyTheCanvasIsDrawn) {
  Material* m = MakeMaterial("standard", Color::White());
  MakeShape("box", {0, 0, 10}, m);
  // The camera object stays in the world with its tag; a disabled component is enough to count as
  // no camera.
  camera->GetComponent<Camera>()->SetEnabled(false);
  Build();
  EXPECT_FALSE(frame.hasCamera);
  EXPECT_TRUE(frame.meshBatches.empty());
  EXPECT_EQ(frame.stats.drawCalls, 0);
}

// Adds effects with an exact particle count: they do not start by themselves and have an emission
// rate of 0, so only the Emit call creates particles. Tests can then compare quads and vertices
// with fixed numbers.
class ParticleFrameTest : public FrameBuilderTest {
 protected:
  ParticleSystem* MakeEffect(Vector3 at, const std::string& shader, int count) {
    GameObject* o = world.CreateObject("Effect");
    o->SetPosition(at);
    ParticleSystem* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->startSpeed = 2;
    ps->startSize = 0.5f;
    ps->startLifetime = 2;
    ps->startColor = {1, 0.5f, 0.25f, 1};
    ps->shape = "sphere";
    ps->emissionRate = 0;
    // Without a shader name no renderer is added, which lets a test see the default look.
    if (!shader.empty())
      o->AddComponent<ParticleSystemRenderer>()->materials = {MakeMaterial(shader, Color::White())};
    ps->Emit(count);
    return ps;
  }
};

TEST_F(ParticleFrameTest, EachParticleIsOneQuadFacingTheCamera) {
  MakeEffect({0, 0, 10}, "", 25);
  Build();
  ASSERT_EQ(frame.particleBatches.size(), 1u);
  EXPECT_EQ(frame.particleBatches[0].quadCount, 25u);
  EXPECT_EQ(frame.particleVertices.size(), 100u);
  // Without a renderer: additive soft dots.
  EXPECT_EQ(frame.particleBatches[0].surface.blend, Blend::Additive);
  EXPECT_EQ(frame.particleBatches[0].surface.texture, builder.Textures().Id("disc_soft"));
  // Vertices 0 and 2 are opposite corners. The camera is not turned, so a facing quad lies in the
  // x-y plane and its sides are the start size of 0.5 along both axes.
  for (size_t q = 0; q < 25; ++q) {
    const float* a = frame.particleVertices[q * 4].position;
    const float* c = frame.particleVertices[q * 4 + 2].position;
    EXPECT_NEAR(a[2], c[2], 1e-5f) << "a camera-facing quad has one depth";
    EXPECT_NEAR(c[0] - a[0], 0.5f, 1e-5f);
    EXPECT_NEAR(c[1] - a[1], 0.5f, 1e-5f);
  }
  // Two triangles per particle, plus the single one that draws the sky.
  EXPECT_EQ(frame.stats.triangles, 1 + 50);
}

TEST_F(ParticleFrameTest, ParticlesShrinkAndFadeOverTheirLifeAsTheRendererSays) {
  ParticleSystem* ps = MakeEffect({0, 0, 10}, "particles/alpha", 1);
  auto* look = ps->gameObject()->GetComponent<ParticleSystemRenderer>();
  look->endSize = 0;
  look->endColor = {1, 1, 1, 0};
  // 0.5 of 2 seconds gives a quarter: alpha goes from 1 to 0.75 and the side from 0.5 to 0.375.
  // Green stays at the start colour's 0.5, which shows that the end colour multiplies the
  // particle's colour; blending towards 1 would give 0.625.
  ps->Simulate(0.5f);  // a quarter of the particle's life
  Build();
  ASSERT_EQ(frame.particleVertices.size(), 4u);
  const ParticleVertex& v = frame.particleVertices[0];
  EXPECT_NEAR(v.color[3], 0.75f, 1e-4f);
  EXPECT_NEAR(v.color[1], 0.5f, 1e-4f);
  EXPECT_NEAR(frame.particleVertices[2].position[0] - v.position[0], 0.5f * 0.75f, 1e-4f);
}

TEST_F(ParticleFrameTest, StretchedParticlesTrailAlongTheirMotion) {
  ParticleSystem* ps = MakeEffect({0, 0, 10}, "particles/additive", 1);
  auto* look = ps->gameObject()->GetComponent<ParticleSystemRenderer>();
  look->renderMode = ParticleRenderMode::Stretch;
  look->lengthScale = 2;
  look->velocityScale = 0.5f;
  Build();
  ASSERT_EQ(frame.particleVertices.size(), 4u);
  const Particle& p = ps->Particles()[0];
  // The camera looks along +z, so dropping that part of the velocity leaves the direction the
  // motion has on screen.
  const Vector3 along = Vector3::ProjectOnPlane(p.velocity, Vector3::Forward()).Normalized();
  auto at = [&](int k) {
    const float* q = frame.particleVertices[static_cast<size_t>(k)].position;
    return Vector3{q[0], q[1], q[2]};
  };
  // Vertex 0 to vertex 1 runs along the streak from tail to head. Its length is size * lengthScale
  // + speed * velocityScale = 0.5 * 2 + 2 * 0.5 = 2.
  const Vector3 length = at(1) - at(0);
  EXPECT_NEAR(length.Magnitude(), 0.5f * 2 + 2 * 0.5f, 1e-4f);
  EXPECT_NEAR(Vector3::Dot(length.Normalized(), along), 1, 1e-4f);
  // The head of the streak is at the particle.
  EXPECT_NEAR(Vector3::Dot((at(1) + at(2)) * 0.5f - p.position, along), 0, 1e-4f);
}

// The blend kind comes before depth: the additive effect at 40 is the farthest, yet it follows
// both alpha effects. Depth sorts the particles within the alpha batch, where the effect at 30
// precedes the one at 8 although it was made later.
TEST_F(ParticleFrameTest, BlendedEffectsDrawFarthestFirstAndHazeLast) {
  MakeEffect({0, 0, 40}, "particles/additive", 3);
  MakeEffect({0, 0, 20}, "distortion", 3);
  MakeEffect({0, 0, 8}, "particles/alpha", 3);
  MakeEffect({0, 0, 30}, "particles/alpha", 3);
  Build();
  ASSERT_EQ(frame.particleBatches.size(), 3u);  // the two alpha effects share one batch
  EXPECT_EQ(frame.particleBatches[0].surface.blend, Blend::Alpha);
  EXPECT_EQ(frame.particleBatches[0].quadCount, 6u);
  // Quad 0 belongs to the far effect and quad 5, starting at vertex 20, to the near one.
  EXPECT_GT(frame.particleVertices[0].position[2], frame.particleVertices[4 * 5].position[2]);
  EXPECT_EQ(frame.particleBatches[1].surface.blend, Blend::Additive);
  EXPECT_EQ(frame.particleBatches[2].surface.shading, Shading::Distortion);
  // Haze bends the picture behind it, so it needs a copy of what has been drawn so far; this is
  // also why it comes last.
  EXPECT_TRUE(frame.NeedsScreenCopy());
}

}  // namespace
}  // namespace platform::gl
