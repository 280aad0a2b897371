// The decorating effects, frame by frame at 1/60 s: the explosion's burst, flash, sound and
// removal; a light dying away; a texture sliding; a panel breathing; a beam stretched and
// flickering between its ends.
//
// An effect starts in the first frame after it is made, so after frame k it has run (k - 1)/60 s.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "effects/ExplosionEffect.h"
#include "effects/LaserBeamEffect.h"
#include "effects/LightDecayEffect.h"
#include "effects/TextureScrollEffect.h"
#include "effects/TranslucentPanelEffect.h"
#include "platform/audio/AudioSource.h"
#include "platform/automation/EventLog.h"
#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/gl/FrameBuilder.h"
#include "platform/ui/Image.h"

namespace barrage {
namespace {

using namespace platform;

// Runs five effects in a bare world and compares lights, particles, materials and transforms with
// values worked out by hand for chosen frames. The fixture owns the world, the event log and the
// materials; tests build their objects, add an effect, and step time with RunTo. RunTo goes
// forward and does nothing for a frame already passed, so checkpoints must be listed in rising
// order. Effects that change a material are also checked to leave the shared one alone, unless it
// was given to them directly. The laser tests add their own setup on top, and the light decay
// table uses separate worlds.
class EffectsTest : public ::testing::Test {
 protected:
  World world;
  // Built on the world, so it is declared after it and is destroyed before it.
  EventLog eventLog{world};  // the test reads what left the game
  // The last frame that has run; frame k is run at time k/60 s.
  int frame = 0;
  // Held by unique_ptr so that the raw pointers handed to renderers and effects stay valid when
  // the vector grows.
  std::vector<std::unique_ptr<Material>> materials;

  // MakeShape looks its meshes up by name, so they must be registered before any shape is made.
  void SetUp() override { RegisterProceduralMeshes(); }

  // Runs frames up to and including frame `k`.
  void RunTo(int k) {
    while (frame < k) world.RunFrameAt(++frame / 60.0);
  }
  // Frame 1 gives 0 and frame 31 gives 0.5. It holds for effects made before the first frame.
  static float SecondsAfter(int k) { return static_cast<float>(k - 1) / 60.0f; }

  Light* MakeLight(GameObject* on, float intensity, float range) {
    Light* l = on->AddComponent<Light>();
    l->intensity = intensity;
    l->range = range;
    return l;
  }
  // Names count up as fx0, fx1 and so on; they stay distinct because materials are never taken out
  // of the list. The fixture keeps ownership of the returned pointer.
  Material* MakeMaterial(const std::string& shader, Color color) {
    auto m = std::make_unique<Material>();
    m->name = "fx" + std::to_string(materials.size());
    m->shader = shader;
    m->color = color;
    materials.push_back(std::move(m));
    return materials.back().get();
  }
  // The mesh name serves as the object's name too. The material is shared and not copied, so two
  // shapes given the same one slide together in the scroll test.
  GameObject* MakeShape(const char* mesh, Material* m, GameObject* parent = nullptr) {
    GameObject* o = world.CreateObject(mesh, parent);
    o->AddComponent<MeshFilter>()->mesh = Assets<Mesh>::Find(mesh);
    o->AddComponent<MeshRenderer>()->materials = {m};
    return o;
  }
};

// --- explosion ---

TEST_F(EffectsTest, AnExplosionBurstsFlashesAndSoundsAtOnceThenTheFlashDiesAndTheObjectGoes) {
  AudioClip bang;
  bang.samples.assign(22050, 0.0f);
  // A tone with a peak of 0.5 leaves room above the 0.2 that the level check asks for; a silent
  // clip would log a sound event without proving that anything is heard.
  for (size_t i = 0; i < bang.samples.size(); ++i)
    bang.samples[i] = 0.5f * std::sin(static_cast<float>(i) * 0.05f);
  GameObject* blast = world.CreateObject("Blast");
  auto* fx = blast->AddComponent<ExplosionEffect>();
  fx->flashIntensity = 8;
  fx->flashRange = 9;
  fx->flashTime = 0.5f;
  fx->lifetime = 1;
  fx->sound = &bang;
  GameObject* flashObject = world.CreateObject("Flash", blast);
  // Starts dark and with a different range, so the brightness and range seen later must come from
  // the explosion.
  Light* flash = MakeLight(flashObject, 0, 1);
  auto* sparks = world.CreateObject("Sparks", blast)->AddComponent<ParticleSystem>();
  // With self-start, looping and steady emission off, the burst of 20 at time 0 is the sole source
  // of particles, so the count can be exact.
  sparks->playOnAwake = false;
  sparks->loop = false;
  sparks->emissionRate = 0;
  sparks->bursts = {{0, 20}};
  const Handle<GameObject> handle(blast);

  world.GetSystem<AudioSystem>()->AttachReader(true);
  RunTo(2);
  EXPECT_TRUE(sparks->isPlaying());
  EXPECT_EQ(sparks->particleCount(), 20) << "the whole burst at once";
  int sounds = 0;
  for (const EventRecord& e : EventsOf(world))
    if (e.kind == "sound") ++sounds;
  EXPECT_EQ(sounds, 1) << "the sound plays once";
  RunTo(3);
  EXPECT_GT(world.GetSystem<AudioSystem>()->LastLevel().peak, 0.2f) << "the blast is heard";

  // Frame 4 is 0.05 s in: 0.9 is left, giving 8 * 0.81 = 6.48 and 9 * 0.9 = 8.1. Frame 16 is 0.25
  // s in: half is left, giving 2 and 4.5. Frame 25 is 0.4 s in: a fifth is left, giving 0.32 and
  // 1.8.
  struct Point {
    int frame;
    float intensity, range;
  };
  // (1 - t/0.5)^2 for the intensity, its square root for the range.
  for (const Point& p : {Point{4, 8 * std::pow(1 - 3 / 30.0f, 2.0f), 9 * (1 - 3 / 30.0f)},
                         Point{16, 2, 4.5f}, Point{25, 8 * std::pow(0.2f, 2.0f), 9 * 0.2f}}) {
    RunTo(p.frame);
    EXPECT_NEAR(flash->intensity, p.intensity, 1e-3f) << "frame " << p.frame;
    EXPECT_NEAR(flash->range, p.range, 1e-3f) << "frame " << p.frame;
    EXPECT_TRUE(flash->Enabled());
  }
  // Frame 31 is exactly 0.5 s in, the whole flash time. The light must be switched off then, not
  // just dimmed to zero.
  RunTo(31);
  EXPECT_EQ(flash->intensity, 0);
  EXPECT_FALSE(flash->Enabled()) << "the flash is off once it has died";
  // Frame 60 is 59/60 s in, just under the lifetime of 1 s. The lifetime is reached at frame 61,
  // and frame 62 leaves one more for the removal.
  RunTo(60);
  EXPECT_TRUE(handle) << "still there before its lifetime is over";
  RunTo(62);
  EXPECT_FALSE(handle) << "removed once its lifetime is over";
}

TEST_F(EffectsTest, AnExplosionThatWaitsBurstsOnlyWhenToldAndItsRemovalCountsFromThere) {
  GameObject* blast = world.CreateObject("Blast");
  auto* fx = blast->AddComponent<ExplosionEffect>();
  fx->playOnStart = false;
  fx->flashTime = 0.5f;
  fx->lifetime = 0.5f;
  Light* flash = MakeLight(world.CreateObject("Flash", blast), 0, 1);
  auto* sparks = world.CreateObject("Sparks", blast)->AddComponent<ParticleSystem>();
  sparks->Stop(false, true);  // it played when it was made
  sparks->loop = false;
  sparks->emissionRate = 0;
  sparks->bursts = {{0, 5}};
  const Handle<GameObject> handle(blast);
  // About a second passes, twice the flash time and the lifetime, so an explosion that counted
  // from its creation would be gone by now.
  RunTo(60);
  EXPECT_EQ(flash->intensity, 0);
  EXPECT_EQ(sparks->particleCount(), 0);
  // The message is handled inside the call, so the flash is at its peak before another frame runs,
  // while the particles appear in the next one.
  ASSERT_TRUE(SendMessage(blast, "Play"));
  EXPECT_EQ(flash->intensity, fx->flashIntensity) << "the flash at its peak at once";
  RunTo(61);
  EXPECT_EQ(sparks->particleCount(), 5);
  // 15 frames after Play is 0.25 s, half the flash time, so a quarter of the peak is left. Time
  // counts from frame 60 here, without the one-frame start delay.
  RunTo(75);
  EXPECT_NEAR(flash->intensity, fx->flashIntensity * std::pow(1 - 15 / 30.0f, 2.0f), 1e-3f);
  // The lifetime ends 30 frames after Play, at frame 90; two more allow for the removal.
  RunTo(92);
  EXPECT_FALSE(handle) << "removed half a second after the burst";
}

// --- light decay ---

// Each case in a world of its own (one world exists at a time, so not beside the fixture's).
TEST(LightDecay, ALightFallsToNothingAlongItsCurve) {
  struct Case {
    float power, delay;
    int frame;
    float share;  // of the starting intensity and range
  };
  // The share is (1 - (t - delay) / 0.5) raised to the power. Frame 16 is t = 0.25, so half is
  // left: 0.5 for power 1, 0.25 for power 2 and about 0.707 for power 0.5. With a delay of 0.1,
  // frame 7 is just at its end and still full, and frame 22 is t = 0.35, 0.25 s into the fade.
  const Case cases[] = {
      {1, 0, 1, 1},
      {1, 0, 16, 0.5f},
      {1, 0, 28, 0.1f},
      {2, 0, 16, 0.25f},
      {1, 0.1f, 7, 1},
      {1, 0.1f, 22, 0.5f},
      {0.5f, 0, 16, std::sqrt(0.5f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("power " + std::to_string(c.power) + ", delay " + std::to_string(c.delay) +
                 ", frame " + std::to_string(c.frame));
    World w;
    GameObject* o = w.CreateObject("Glow");
    Light* light = o->AddComponent<Light>();
    light->intensity = 4;
    light->range = 6;
    auto* fx = o->AddComponent<LightDecayEffect>();
    fx->duration = 0.5f;
    fx->power = c.power;
    fx->delay = c.delay;
    // Steps through every frame from the first, because the effect takes its start from the frame
    // in which it begins.
    for (int k = 1; k <= c.frame; ++k) w.RunFrameAt(k / 60.0);
    EXPECT_NEAR(light->intensity, 4 * c.share, 1e-3f);
    EXPECT_NEAR(light->range, 6 * c.share, 1e-3f);
    // No case reaches a share of zero, so the light must still be on in each of them.
    EXPECT_TRUE(light->Enabled());
  }
}

TEST_F(EffectsTest, ALightThatFellToNothingGoesOffAndARestartBringsItBack) {
  GameObject* o = world.CreateObject("Glow");
  Light* light = MakeLight(o, 4, 6);
  auto* fx = o->AddComponent<LightDecayEffect>();
  fx->duration = 0.5f;
  fx->fadeRange = false;
  RunTo(31);
  EXPECT_EQ(light->intensity, 0);
  EXPECT_FALSE(light->Enabled());
  EXPECT_EQ(light->range, 6) << "the range stays when it is not to fade";
  RunTo(40);
  // The light's own intensity is zero by now, so the effect must have kept the starting value to
  // be able to restore it. The call takes effect before the next frame.
  EXPECT_TRUE(SendMessage(o, "Restart"));
  EXPECT_TRUE(light->Enabled());
  EXPECT_EQ(light->intensity, 4) << "back to where it started";
  // 15 frames after the restart is 0.25 s, half the duration, so 4 has fallen to 2. Counted from
  // the first start the light would be out already.
  RunTo(55);
  EXPECT_NEAR(light->intensity, 2, 1e-3f) << "and fading again from the restart";
}

// --- texture scroll ---

TEST_F(EffectsTest, ATextureSlidesAtItsSpeedWrappedAndTheRendererDrawsTheOffset) {
  GameObject* camera = world.CreateObject("MainCamera");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>();
  Material* water = MakeMaterial("standard", Color::White());
  // A starting offset other than zero shows that the scroll adds to what the material has instead
  // of replacing it.
  water->floats["_OffsetX"] = 0.25f;
  GameObject* own = MakeShape("box", water);
  own->SetPosition({-1, 0, 6});
  auto* scroll = own->AddComponent<TextureScrollEffect>();
  scroll->speedX = 0.5f;
  scroll->speedY = -0.25f;
  // A second scroller moves a shared material: every surface made of it slides together.
  Material* belt = MakeMaterial("standard", Color::White());
  GameObject* a = MakeShape("sphere", belt);
  a->SetPosition({1, 0, 6});
  GameObject* b = MakeShape("sphere", belt);
  b->SetPosition({2, 0, 6});
  // This object has no renderer; the effect works purely on the material it is given, and so moves
  // both spheres.
  auto* shared = world.CreateObject("Belt")->AddComponent<TextureScrollEffect>();
  shared->material = belt;
  shared->speedX = 0;
  shared->speedY = 2;

  struct Point {
    int frame;
    float ownX, ownY, beltY;
  };
  // Offsets are start + speed * t, wrapped into 0 to 1. At frame 31, t = 0.5, y is -0.125 and
  // wraps to 0.875. At frame 91, t = 1.5, x reaches 1.0 and wraps to 0. At frame 100, t = 1.65, x
  // is 1.075, so 0.075, y is -0.4125, so 0.5875, and the belt is 3.3, so 0.3.
  for (const Point& p : {Point{1, 0.25f, 0, 0}, Point{31, 0.5f, 0.875f, 0},
                         Point{91, 0.0f, 0.625f, 0}, Point{100, 0.075f, 0.5875f, 0.3f}}) {
    RunTo(p.frame);
    const Material* m = own->GetComponent<Renderer>()->InstanceOf(0);
    ASSERT_TRUE(m) << "the renderer's own material scrolls";
    EXPECT_NEAR(m->GetFloat("_OffsetX"), p.ownX, 1e-3f) << "frame " << p.frame;
    EXPECT_NEAR(m->GetFloat("_OffsetY"), p.ownY, 1e-3f) << "frame " << p.frame;
    EXPECT_NEAR(belt->GetFloat("_OffsetY"), p.beltY, 1e-3f) << "frame " << p.frame;
  }
  EXPECT_EQ(water->GetFloat("_OffsetX"), 0.25f)
      << "the shared material under the renderer's own stays";

  gl::FrameBuilder builder;
  gl::RenderFrame f;
  builder.Build(world, 800, 400, f);
  // Counts the drawn instances whose texture offset, in elements 2 and 3 of uvTransform, matches
  // on both axes. The box and the belt end at different offsets, so neither is counted as the
  // other.
  auto drawnWith = [&](float offsetX, float offsetY) {
    int n = 0;
    for (const gl::InstanceData& d : f.instances)
      if (std::abs(d.uvTransform[2] - offsetX) < 1e-4f &&
          std::abs(d.uvTransform[3] - offsetY) < 1e-4f)
        ++n;
    return n;
  };
  EXPECT_EQ(drawnWith(0.075f, 0.5875f), 1) << "the box is drawn with its own offset";
  EXPECT_EQ(drawnWith(0, 0.3f), 2) << "both spheres are drawn with the belt's offset";
}

// --- translucent panel ---

TEST_F(EffectsTest, APanelsAlphaBreathesBetweenItsTwoValuesAndItsColourStays) {
  GameObject* panel = world.CreateObject("Panel");
  Image* image = panel->AddComponent<Image>();
  // An alpha of 1 lies outside the range from 0.2 to 0.8, so the value in the first frame must
  // come from the effect.
  image->color = {0.2f, 0.4f, 0.6f, 1};
  auto* fx = panel->AddComponent<TranslucentPanelEffect>();
  fx->minAlpha = 0.2f;
  fx->maxAlpha = 0.8f;
  fx->period = 2;
  // A see-through box fades its own material the same way.
  Material* glass = MakeMaterial("transparent", {1, 1, 1, 0.5f});
  GameObject* box = MakeShape("box", glass);
  box->AddComponent<TranslucentPanelEffect>()->period = 1;

  struct Point {
    int frame;
    float panelAlpha, boxAlpha;
  };
  // Alpha follows 0.5 - 0.5 * cos(2 pi t / period) from low to high. At frame 16, t = 0.25, the
  // panel is an eighth into its 2 s breath, about 0.288, while the box with its 1 s breath is a
  // quarter in, at its middle of 0.5. Frame 61 is the panel's top and the end of the box's first
  // breath.
  for (const Point& p :
       {Point{1, 0.2f, 0.25f}, Point{16, 0.2f + 0.6f * (0.5f - 0.5f * std::cos(kPi / 4)), 0.5f},
        Point{31, 0.5f, 0.75f}, Point{61, 0.8f, 0.25f}, Point{91, 0.5f, 0.75f},
        Point{121, 0.2f, 0.25f}}) {
    RunTo(p.frame);
    EXPECT_NEAR(image->color.a, p.panelAlpha, 1e-3f) << "frame " << p.frame;
    const Material* m = box->GetComponent<Renderer>()->InstanceOf(0);
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->color.a, p.boxAlpha, 1e-3f) << "frame " << p.frame;
  }
  EXPECT_FLOAT_EQ(image->color.r, 0.2f);
  EXPECT_FLOAT_EQ(image->color.b, 0.6f);
  EXPECT_EQ(glass->color.a, 0.5f) << "the shared material stays";
}

// --- laser beam ---

class LaserBeamTest : public EffectsTest {
 protected:
  GameObject* emitter = nullptr;
  GameObject* target = nullptr;
  GameObject* beamObject = nullptr;
  LaserBeamEffect* beam = nullptr;
  // Its red is 1, so the red of the renderer's own copy reads directly as the brightness factor.
  Material* glow = nullptr;

  void SetUp() override {
    // Must come first, because the cylinder made below needs the registered meshes.
    EffectsTest::SetUp();
    emitter = world.CreateObject("Muzzle");
    emitter->SetPosition({0, 1, 0});
    target = world.CreateObject("Spot");
    target->SetPosition({0, 1, 10});
    glow = MakeMaterial("additive", {1, 0.2f, 0.1f, 1});
    // Made without a parent, so its local position and scale are also those in the world, which
    // the tests rely on.
    beamObject = MakeShape("cylinder", glow);
    beam = emitter->AddComponent<LaserBeamEffect>();
    beam->beam = beamObject;
    beam->target = target;
    beam->width = 0.1f;
  }
};

TEST_F(LaserBeamTest, TheBeamSpansItsTwoEndsAndFollowsThemTheSameFrame) {
  struct Case {
    const char* what;
    Vector3 to;
  };
  // The lengths are 10, 10 (6 across and 8 up) and 4. Straight up is the case where the beam lies
  // along the world's up axis, which a rotation built from a view direction and that axis could
  // not handle.
  for (const Case& c : {Case{"straight ahead", {0, 1, 10}}, Case{"to the side and up", {6, 9, 0}},
                        Case{"straight up", {0, 5, 0}}}) {
    SCOPED_TRACE(c.what);
    target->SetPosition(c.to);
    // Exactly one frame after the move: a beam that used the target's previous position would miss
    // the new end here.
    RunTo(frame + 1);
    const Vector3 from = emitter->Position();
    const float length = Vector3::Distance(from, c.to);
    // The cylinder runs from -1 to 1 along its y: its two ends are the beam's.
    const Vector3 axis = beamObject->Rotation() * Vector3::Up() * beamObject->LocalScale().y;
    EXPECT_LT(Vector3::Distance(beamObject->Position() - axis, from), 1e-3f);
    EXPECT_LT(Vector3::Distance(beamObject->Position() + axis, c.to), 1e-3f);
    EXPECT_NEAR(beamObject->LocalScale().y * 2, length, 1e-3f);
    EXPECT_NEAR(beamObject->LocalScale().x, beamObject->LocalScale().z, 1e-6f) << "round across";
  }
  // With the target gone, the beam points along the emitter's forward direction with its own
  // length, so its centre lies half that length ahead of the emitter.
  world.Destroy(target);
  RunTo(frame + 2);
  EXPECT_NEAR(beamObject->LocalScale().y * 2, beam->length, 1e-3f)
      << "without a target it reaches its length ahead";
  EXPECT_LT(Vector3::Distance(beamObject->Position(),
                              emitter->Position() + emitter->Forward() * (beam->length / 2)),
            1e-3f);
}

TEST_F(LaserBeamTest, ItsWidthAndBrightnessFlickerWithinTheirBoundsAndNeverRepeatEvenly) {
  std::set<int> widths;
  // The lows start above and the highs below what the beam can show, so the first frame replaces
  // them.
  float lowest = 10, highest = 0, dimmest = 10, brightest = 0;
  for (int k = 1; k <= 60; ++k) {
    RunTo(k);
    const float w = beamObject->LocalScale().x;
    const float red = beamObject->GetComponent<Renderer>()->InstanceOf(0)->color.r;
    // Rounded to ten-thousandths, so a width of 0.1 counts as 1000 and tiny float differences do
    // not pass as different widths.
    widths.insert(static_cast<int>(std::round(w * 1e4f)));
    lowest = std::min(lowest, w), highest = std::max(highest, w);
    dimmest = std::min(dimmest, red), brightest = std::max(brightest, red);
    // The width depends on the time since the start alone, so WidthAt can be asked for the same
    // moment and must agree with what was applied.
    EXPECT_NEAR(w, beam->WidthAt(SecondsAfter(k)), 1e-5f);
  }
  EXPECT_GE(lowest, 0.1f * (1 - beam->flickerWidth) - 1e-5f);
  EXPECT_LE(highest, 0.1f * (1 + beam->flickerWidth) + 1e-5f);
  // The full swing allowed is twice this amount, so at least half of it must be used within the
  // second.
  EXPECT_GT(highest - lowest, 0.1f * beam->flickerWidth) << "the width visibly wobbles";
  // Brightness flickers downward from full and does not exceed it, unlike the width, which goes
  // both ways round its base value.
  EXPECT_GE(dimmest, 1 - beam->flickerBrightness - 1e-5f);
  EXPECT_LE(brightest, 1 + 1e-5f);
  EXPECT_GT(brightest - dimmest, beam->flickerBrightness * 0.5f)
      << "the brightness visibly flickers";
  // More than 40 of the 60 frames must differ; a flicker with a short, even cycle would keep
  // returning to the same few widths.
  EXPECT_GT(widths.size(), 40u) << "a second of frames shows many different widths";
  EXPECT_EQ(glow->color.r, 1) << "the shared material stays";
}

}  // namespace
}  // namespace barrage
