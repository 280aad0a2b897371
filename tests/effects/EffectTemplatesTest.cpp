// The content's effect templates, cloned into the game scene as a level would: the small
// explosion bursts and goes, the laser fence's beams span its posts, the holographic sign's
// screen drifts and breathes.
#include <gtest/gtest.h>

#include "effects/ExplosionEffect.h"
#include "effects/TranslucentPanelEffect.h"
#include "platform/content/Content.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using namespace platform;

// Clones named templates into a running game scene and checks what their effects have done after a
// counted number of frames. SetUp lets the scene run for half a second first, then each test
// places a template with Place, picks out parts by name with Child, and runs a few frames so that
// the effects have started before anything is read. Both helpers report a failure without stopping
// the test, so tests assert on the result of Place before using it.
class EffectTemplatesTest : public ::testing::Test {
 protected:
  test::GameScene game;

  void SetUp() override {
    game.Load();
    game.RunUntil(0.5);
  }
  // Returns null when the template is missing. The check is a non-fatal one because the fatal kind
  // cannot be used in a function that returns a value.
  GameObject* Place(const std::string& name, Vector3 at) {
    const GameObject* original = ResourceStore::FindTemplate(name);
    EXPECT_TRUE(original) << "no template " << name;
    return original ? game.World().Instantiate(original, at, Quaternion::Identity()) : nullptr;
  }
  // Searches direct children and not deeper ones. On a miss it records a failure and returns the
  // root, so a chained call on the result does not meet a null pointer.
  static GameObject* Child(GameObject* root, const std::string& name) {
    for (GameObject* c : root->Children())
      if (c->Name() == name) return c;
    ADD_FAILURE() << root->Name() << " has no child " << name;
    return root;
  }
};

TEST_F(EffectTemplatesTest, TheSmallExplosionBurstsFlashesSoundsAndGoes) {
  GameObject* boom = Place("ExplosionSmall", {0, 0, 5});
  ASSERT_TRUE(boom);
  // The object removes itself later, after which boom dangles; the handle can still be asked.
  const Handle<GameObject> handle(boom);
  // The scene has been running for half a second and may have logged sounds of its own, so the
  // explosion's sound is counted as a difference.
  const size_t soundsBefore = game.Events("sound").size();
  game.RunFrames(3);
  int particles = 0;
  for (ParticleSystem* ps : boom->GetComponentsInChildren<ParticleSystem>())
    particles += ps->particleCount();
  EXPECT_GT(particles, 20) << "fireball, core and sparks";
  EXPECT_EQ(game.Events("sound").size(), soundsBefore + 1);
  // Belongs to the explosion, so it may be read only while that still exists, which is before the
  // last run of frames below.
  Light* flash = Child(boom, "Flash")->GetComponent<Light>();
  EXPECT_GT(flash->intensity, 3) << "a bright flash";
  // 33 frames after placing, a little over half a second, the flash is out but the object remains.
  // The remaining 120 frames, two seconds, must outlast its lifetime.
  game.RunFrames(30);
  EXPECT_FALSE(flash->Enabled()) << "the flash has died";
  EXPECT_TRUE(handle);
  game.RunFrames(120);
  EXPECT_FALSE(handle) << "gone after its lifetime";
}

TEST_F(EffectTemplatesTest, TheLaserFencesBeamsRunFromPostToPost) {
  GameObject* fence = Place("LaserFence", {3, 0, 8});
  ASSERT_TRUE(fence);
  game.RunFrames(2);
  for (const char* row : {"High", "Low"}) {
    SCOPED_TRACE(row);
    // The row's name is a prefix to its parts: "High" gives the ends HighA and HighB and the
    // pieces HighBeam and HighHalo.
    const Vector3 from = Child(fence, std::string(row) + "A")->Position();
    const Vector3 to = Child(fence, std::string(row) + "B")->Position();
    for (const char* part : {"Beam", "Halo"}) {
      GameObject* beam = Child(fence, std::string(row) + part);
      EXPECT_LT(Vector3::Distance(beam->Position(), (from + to) * 0.5f), 1e-3f) << part;
      // The mesh is two units long at scale 1, so a scale of 2.5 spans posts 5 apart. Together
      // with the midpoint check this fixes both ends.
      EXPECT_NEAR(beam->LocalScale().y * 2, Vector3::Distance(from, to), 1e-3f) << part;
    }
  }
}

TEST_F(EffectTemplatesTest, TheHoloSignsScreenDriftsAndBreathes) {
  GameObject* sign = Place("HoloSign", {-3, 0, 8});
  ASSERT_TRUE(sign);
  GameObject* screen = Child(sign, "Screen");
  game.RunFrames(2);
  // The renderer's own copy of the material, which is what the effects change. The pointer is kept
  // across the frames below, so both readings come from the same copy.
  const Material* m = screen->GetComponent<Renderer>()->InstanceOf(0);
  ASSERT_TRUE(m);
  // Read after the effects have started, so the checks below measure change over exactly 36 frames
  // and do not depend on the start values.
  const float y0 = m->GetFloat("_OffsetY"), a0 = m->color.a;
  game.RunFrames(36);  // 0.6 s: a quarter of a breath
  // 0.35 per second over 0.6 s is 0.21. A plain difference works as long as the offset does not
  // wrap round between the two readings.
  EXPECT_NEAR(m->GetFloat("_OffsetY") - y0, 0.35f * 0.6f, 1e-3f);
  EXPECT_GT(m->color.a, a0 + 0.1f);
  EXPECT_EQ(m->texture, "noise");
}

}  // namespace
}  // namespace barrage
