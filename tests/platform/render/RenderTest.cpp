// The render model: procedural meshes, shared materials and a renderer's own instances, and
// particle effects that play, stop and say whether they run.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"

namespace platform {
namespace {

// Checks the geometry of the built-in meshes, the split between shared materials and a renderer's
// own copies, the reading of materials from JSON, and the timing of particle effects. Meshes and
// shared materials are looked up by name in the Assets registry, while each fixture test gets a
// World of its own for its objects. Particle effects advance only when that world runs a frame, so
// their tests express time as a number of 1/60 s steps and derive the expected counts from it.
constexpr double kFrame = 1.0 / 60;

TEST(ProceduralMeshes, EveryShapeIsClosedWoundOutwardsAndOfItsSize) {
  struct Case {
    const char* name;
    Vector3 min, max;
  };
  const Case cases[] = {
      {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {"cone", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {"plane", {-5, 0, -5}, {5, 0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh* mesh = Assets<Mesh>::Find(c.name);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->uvs.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    ASSERT_FALSE(mesh->indices.empty());
    Vector3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vector3& v : mesh->vertices)
      for (int i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], v[i]);
        hi[i] = std::max(hi[i], v[i]);
      }
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(lo[i], c.min[i], 1e-4f);
      EXPECT_NEAR(hi[i], c.max[i], 1e-4f);
    }
    int inward = 0;
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], d = mesh->indices[t + 2];
      // Checked before the indices are used, so a bad one ends the test instead of reading outside
      // the vertex array.
      ASSERT_LT(std::max({a, b, d}), mesh->vertices.size());
      const Vector3& pa = mesh->vertices[a];
      // The order of the corners decides the sign: for a = (0, 0, 0), b = (0, 0, 1), d = (1, 0, 0)
      // the cross product is (0, 1, 0), so that triangle faces up. Swapping b and d would turn it
      // to face down.
      const Vector3 face = Vector3::Cross(mesh->vertices[b] - pa, mesh->vertices[d] - pa);
      if (face.SqrMagnitude() < 1e-14f) continue;  // a sliver at a pole
      // Every shape is convex around the origin (the plane faces up): outward is away from it.
      const Vector3 centre = (pa + mesh->vertices[b] + mesh->vertices[d]) / 3;
      // The plane's triangles lie at y = 0, so their centres are at right angles to the face
      // normal and the dot product would be 0, which counts as inward. It needs a fixed up
      // direction instead.
      const Vector3 out = std::string(c.name) == "plane" ? Vector3::Up() : centre;
      if (Vector3::Dot(face, out) <= 0) ++inward;
      EXPECT_GT(Vector3::Dot(mesh->normals[a], out), 0.0f) << "vertex " << a;
    }
    EXPECT_EQ(inward, 0);
  }
}

class MaterialTest : public ::testing::Test {
 protected:
  // The registry takes ownership of each material through the move, so the tests get their plain
  // pointers by looking the names up afterwards. The renderer starts with the shared wood in its
  // only slot and has no copy of its own until a test calls material().
  void SetUp() override {
    for (const char* name : {"TestWood", "TestGlow"}) {
      auto m = std::make_unique<Material>();
      m->name = name;
      m->color = std::string(name) == "TestWood" ? Color(0.6f, 0.4f, 0.2f, 1) : Color(1, 1, 0, 1);
      Assets<Material>::Add(std::move(m));
    }
    wood = FindSharedMaterial("TestWood");
    glow = FindSharedMaterial("TestGlow");
    box = world.CreateObject("Box");
    box->AddComponent<MeshFilter>()->mesh = Assets<Mesh>::Find("box");
    renderer = box->AddComponent<MeshRenderer>();
    renderer->materials = {wood};
  }

  World world;
  Material* wood = nullptr;
  Material* glow = nullptr;
  GameObject* box = nullptr;
  MeshRenderer* renderer = nullptr;
};

TEST_F(MaterialTest, TheRenderersOwnInstanceLeavesTheSharedMaterialAlone) {
  // The first call copies the shared material for this renderer and later calls return the same
  // copy, so edits through it cannot reach wood.
  Material* own = renderer->material();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, wood);
  EXPECT_EQ(own->name, "TestWood (Instance)");
  EXPECT_EQ(renderer->material(), own);  // made once
  own->SetColor(Color::Black());
  own->SetFloat("_Glossiness", 0.8f);
  EXPECT_EQ(wood->color, Color(0.6f, 0.4f, 0.2f, 1));
  EXPECT_FALSE(wood->HasProperty("_Glossiness"));
  EXPECT_EQ(renderer->sharedMaterial(), wood);
  EXPECT_EQ(renderer->DrawnMesh(), Assets<Mesh>::Find("box"));

  // A second box sharing the wood is untouched by the first one's instance.
  GameObject* other = world.CreateObject("Other");
  auto* r2 = other->AddComponent<MeshRenderer>();
  r2->materials = {wood};
  EXPECT_EQ(r2->material()->color, Color(0.6f, 0.4f, 0.2f, 1));
}

TEST_F(MaterialTest, ReplacingTheListByOneEmptySlotThenSettingTheMaterial) {
  renderer->material()->SetColor(Color::Red());
  // This is a list of one empty slot, not an empty list, so the count stays 1. An empty slot has
  // nothing to copy, and material() answers null for it.
  renderer->SetMaterials({nullptr});
  EXPECT_EQ(renderer->MaterialCount(), 1);
  EXPECT_EQ(renderer->material(), nullptr);
  renderer->SetMaterial(glow);
  EXPECT_EQ(renderer->sharedMaterial(), glow);
  // Must come before the next material() call, which makes a new copy of glow. That copy is
  // yellow, which shows that the red of the first one did not carry over.
  EXPECT_EQ(renderer->InstanceOf(0), nullptr);  // the old instance went with the old list
  EXPECT_EQ(renderer->material()->color, Color(1, 1, 0, 1));
}

TEST_F(MaterialTest, AnotherRenderersInstanceIsCopiedNotShared) {
  GameObject* other = world.CreateObject("Other");
  auto* r2 = other->AddComponent<MeshRenderer>();
  r2->materials = {glow};
  r2->material()->SetColor(Color::Black());
  // The argument is the other renderer's own copy, not a shared material. The shared slot must go
  // back to glow, from which that copy was made, while the black colour arrives in a separate copy
  // that does not depend on the other object's lifetime.
  renderer->SetMaterial(r2->material());
  EXPECT_EQ(renderer->sharedMaterial(), glow);
  ASSERT_NE(renderer->material(), r2->material());
  EXPECT_EQ(renderer->material()->color, Color::Black());
  Destroy(other);
  world.RunFrame(kFrame);
  EXPECT_EQ(renderer->material()->color, Color::Black());  // still its own after the other goes
}

TEST_F(MaterialTest, ASharedMaterialChangedAtRunTimeShowsEverywhere) {
  FindSharedMaterial("TestGlow")->SetFloat("_Size", 12.9f);
  EXPECT_FLOAT_EQ(glow->GetFloat("_Size"), 12.9f);
  EXPECT_FLOAT_EQ(glow->GetFloat("_Missing"), 0.0f);
}

TEST(MaterialContent, LoadsParametersAndRejectsBadOnes) {
  Material m;
  LoadContext ok("content/materials/Blur.json");
  // The last two hex digits are the alpha: 80 is 128, so 128 / 255 or about 0.502. A colour given
  // as three numbers gets alpha 1.
  ASSERT_TRUE(
      m.Load(Json::parse(R"({"shader": "transparent", "color": "#ff000080", "floats": {"_Size": 3},
                                      "colors": {"_EmissionColor": [0, 1, 0]}})"),
             ok))
      << ok.Error();
  EXPECT_EQ(m.shader, "transparent");
  EXPECT_NEAR(m.color.a, 128.0f / 255, 1e-6f);
  EXPECT_FLOAT_EQ(m.GetFloat("_Size"), 3);
  EXPECT_EQ(m.GetColor("_EmissionColor"), Color(0, 1, 0, 1));
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"floats": {"_Size": "big"}})", "$.floats._Size: expected a number, found a string"},
      {R"({"colour": [1, 1, 1]})",
       "$.colour: unknown key 'colour' (known: shader, color, texture, floats, colors)"},
      {R"({"colors": [1, 1, 1]})",
       "$.colors: expected an object of parameter names and values, found an array"},
      {R"({"shader": "blur"})",
       "$.shader: unknown shader 'blur' (known: standard, transparent, unlit, unlit/transparent, "
       "additive, "
       "particles/additive, particles/alpha, distortion, ui/blur)"},
      {R"({"shader": "Standard"})",
       "$.shader: unknown shader 'Standard' (known: standard, transparent, unlit, "
       "unlit/transparent, additive, particles/additive, particles/alpha, distortion, ui/blur)"},
  };
  for (const Case& c : cases) {
    Material bad;
    LoadContext ctx("content/materials/Bad.json");
    EXPECT_FALSE(bad.Load(Json::parse(c.text), ctx));
    EXPECT_EQ(ctx.Error(), std::string("content/materials/Bad.json: ") + c.error);
  }
}

class ParticleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.RunFrame(kFrame);
    GameObject* o = world.CreateObject("Sparks");
    // The object stays inactive until every field is set, because activation is what starts an
    // effect with playOnAwake. Each burst is a time and a count: 30 particles at 0 s and 10 at 0.5
    // s, within a duration of 1 s.
    o->SetActive(false);
    fx = o->AddComponent<ParticleSystem>();
    fx->playOnAwake = false;
    fx->loop = false;
    fx->duration = 1;
    fx->startLifetime = 0.5f;
    fx->emissionRate = 0;
    fx->startSpeed = 2;
    fx->bursts = {{0, 30}, {0.5f, 10}};
    o->SetActive(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }

  World world;
  ParticleSystem* fx = nullptr;
};

TEST_F(ParticleTest, ABurstEffectRunsUntilItsLastParticleDies) {
  EXPECT_FALSE(fx->isPlaying());
  fx->Play();
  Frames(1);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->particleCount(), 30);
  Frames(30);  // 0.517 s: the first burst has died, the second is out
  EXPECT_EQ(fx->particleCount(), 10);
  Frames(30);  // 1.017 s: the emission is over; the second burst lives until 1.0..1.017
  EXPECT_FALSE(fx->isEmitting());
  // Makes 64 frames, or 1.067 s, which is past the latest moment at which a particle of the second
  // burst can die.
  Frames(3);
  EXPECT_EQ(fx->particleCount(), 0);
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_FALSE(fx->IsAlive());
}

TEST_F(ParticleTest, StopEndsTheEffectAtOnceWhileParticlesFlyOn) {
  fx->Play();
  Frames(2);
  fx->Stop();
  EXPECT_FALSE(fx->isPlaying());
  EXPECT_TRUE(fx->IsAlive());
  // Taken by value, since the frames below move the particle itself. All particles of the burst
  // share one lifetime of 0.5 s and none dies within these frames, so the front one is still the
  // same.
  const Vector3 before = fx->Particles().front().position;
  Frames(6);  // 0.1 s at speed 2
  EXPECT_NEAR(Vector3::Distance(fx->Particles().front().position, before), 0.2f, 1e-3f);
  Frames(40);  // 0.8 s: the burst due at 0.5 s would still fly had the emission gone on
  EXPECT_EQ(fx->particleCount(), 0);
  fx->Play();
  fx->Stop(true, true);
  EXPECT_EQ(fx->particleCount(), 0);
}

TEST_F(ParticleTest, ARateEmitsItsCountEverySecondAndALoopStartsOver) {
  fx->bursts.clear();
  fx->emissionRate = 30;
  fx->startLifetime = 5;
  fx->loop = true;
  fx->Play();
  // 61 frames are 1.017 s, which at 30 a second makes 30.5, so 30 whole particles; 121 frames make
  // 60.5, so 60. The extra frame keeps the count clear of rounding at the full second. With a
  // lifetime of 5 s none has died, so the count equals all emitted so far, across the loop's
  // restart at 1 s.
  Frames(61);  // one second
  EXPECT_EQ(fx->particleCount(), 30);
  Frames(60);
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_EQ(fx->particleCount(), 60);
}

TEST_F(ParticleTest, PlayOnAwakeStartsWithTheObjectAndPlayReachesChildEffects) {
  GameObject* parent = world.CreateObject("Explosion");
  parent->SetActive(false);
  auto* main = parent->AddComponent<ParticleSystem>();
  GameObject* child = world.CreateObject("Smoke", parent);
  auto* smoke = child->AddComponent<ParticleSystem>();
  smoke->playOnAwake = false;
  parent->SetActive(true);
  EXPECT_TRUE(main->isPlaying());
  EXPECT_FALSE(smoke->isPlaying());
  main->Stop();
  // The child was left idle by activation, so it can only be running now because the parent's Play
  // passed the call down.
  main->Play();
  EXPECT_TRUE(smoke->isPlaying());
  main->Stop(true);
  EXPECT_FALSE(smoke->isPlaying());
}

TEST_F(ParticleTest, TheSameSeedEmitsTheSameParticles) {
  GameObject* o = world.CreateObject("Twin");
  auto* twin = o->AddComponent<ParticleSystem>();
  twin->playOnAwake = false;
  twin->shape = fx->shape;
  twin->startSpeed = fx->startSpeed;
  twin->bursts = fx->bursts;
  twin->loop = false;
  fx->Play();
  twin->Play();
  Frames(1);
  // Neither effect sets a seed, so both run on the default one and must draw the same velocities,
  // compared exactly. Equal counts are required first because the loop indexes both lists with one
  // counter.
  ASSERT_EQ(twin->particleCount(), fx->particleCount());
  for (int i = 0; i < fx->particleCount(); ++i)
    EXPECT_EQ(twin->Particles()[i].velocity, fx->Particles()[i].velocity);
  // Inside the cone: within 25 degrees of the object's forward.
  for (const Particle& p : fx->Particles())
    EXPECT_LE(Vector3::Angle(p.velocity, Vector3::Forward()), 25.01f);
}

}  // namespace
}  // namespace platform
