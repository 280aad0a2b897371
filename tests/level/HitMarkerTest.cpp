// The hit marker on the crosshair, on the real game scene: which shots flash it (hits on the
// level's counted targets, directly or on a part of one), which do not (misses, the ground,
// things outside the count), the kill colour, the laser beam, and how long the flash lasts.
#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "level/HitMarker.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "support/GameScene.h"
#include "targets/AIs.h"
#include "weapons/LaserBoxCollider.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using platform::Quaternion;
using platform::Vector3;
using test::GameScene;

constexpr float kEye = 1.7f;  // the camera's height with the player at y = 1
const Vector3 kCentre(0, 0, 3);

// The game scene with the player at the origin looking along +z and the placed level replaced by
// a plain ground and an empty counted-targets node of the test's own, so each case builds exactly
// what it shoots.
class HitMarkerTest : public testing::Test {
 protected:
  void SetUp() override {
    game.Load();
    game.RunUntil(0.1);
    controller = Main_Camera::mCameraScr.Get();
    ASSERT_NE(controller, nullptr);
    marker = controller->hitMarker.Get();
    ASSERT_NE(marker, nullptr) << "the game scene's controller holds the crosshair's marker";
    FinishPlane* level = game.Get<FinishPlane>("LevelController");
    game.ClearLevel();  // the level's own ground goes with it: a plain one in its place
    counted = game.World().CreateObject("DynamicObjects");
    level->ModelsDynamicObjectsT = counted.Get();
    game.Find("Player")->SetPositionAndRotation({0, 1, 0}, Quaternion::Identity());
    game.Frame();
  }

  // A 1-unit box 10 ahead of the shots' origin, under `parent` (a root when null).
  GameObject* Box(const std::string& name, const std::string& tag, GameObject* parent) {
    GameObject* o = game.World().CreateObject(name);
    if (parent) o->SetParent(parent);
    o->SetTag(tag);
    o->SetPosition({0, kEye, 13.5f});
    o->AddComponent<platform::BoxCollider>();
    o->AddComponent<platform::Rigidbody>()->SetUseGravity(false);
    return o;
  }
  float MarkAlpha() { return marker->markIma->color.a; }

  GameScene game;
  Main_Camera* controller = nullptr;
  HitMarker* marker = nullptr;
  Handle<GameObject> counted;
};

TEST_F(HitMarkerTest, OnlyHitsOnCountedTargetsFlashIt) {
  struct Case {
    const char* what;
    const char* tag;
    bool inCount;  // placed under the counted-targets node
    bool asPart;   // the collider is on a child of the placed object
    bool flashes;
  };
  const Case cases[] = {
      {"a counted box", "WoodenBox", true, false, true},
      {"a part of a counted vehicle", "GameController", true, true, true},
      {"a loose counted object", "Dynamics", true, false, true},
      {"the same box outside the count", "WoodenBox", false, false, false},
      {"a vehicle outside the count", "GameController", false, true, false},
      {"the ground", "Ground", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* placed = c.asPart ? game.World().CreateObject("Vehicle") : nullptr;
    if (placed && c.inCount) placed->SetParent(counted.Get());
    GameObject* parent = placed ? placed : (c.inCount ? counted.Get() : nullptr);
    const Handle<GameObject> box = Box("Target", c.tag, parent);
    const Handle<GameObject> root = placed ? placed : box.Get();
    const int32_t before = marker->hits;
    controller->Fireing(kCentre, 1, 0, 0);
    ASSERT_EQ(controller->hitT, box.Get()) << "the shot reached the box";
    game.Frame();
    EXPECT_EQ(marker->hits - before, c.flashes ? 1 : 0);
    EXPECT_EQ(MarkAlpha() > 0.9f, c.flashes) << "shown in the frame after the shot";
    platform::Destroy(root);
    game.RunUntil(game.Now() + 0.5);
    EXPECT_EQ(MarkAlpha(), 0.0f);
  }
}

TEST_F(HitMarkerTest, AMissShowsNothing) {
  controller->Fireing(kCentre, 1, 0, 0);
  game.Frame();
  EXPECT_FALSE(controller->hitT) << "nothing ahead";
  EXPECT_EQ(marker->hits, 0);
  EXPECT_EQ(MarkAlpha(), 0.0f);
  EXPECT_LT(marker->shownAt, 0);
}

TEST_F(HitMarkerTest, AHitThatRemovesTheTargetShowsTheKillColour) {
  const Handle<GameObject> first = Box("Target", "GameController", counted.Get());
  AIs* health = first->AddComponent<AIs>();
  health->life = 3;
  game.Frame();  // the vehicle starts
  controller->Fireing(kCentre, 1, 0, 0);
  game.Frame();
  EXPECT_FALSE(marker->isKill);
  EXPECT_EQ(marker->markIma->color.r, marker->hitColor.r);
  controller->Fireing(kCentre, 5, 0, 0);
  game.Frame();
  ASSERT_TRUE(health->isDie);
  EXPECT_TRUE(marker->isKill);
  EXPECT_EQ(marker->hits, 2);
  EXPECT_EQ(marker->markIma->color.g, marker->killColor.g);
  EXPECT_GT(MarkAlpha(), 0.9f);
}

TEST_F(HitMarkerTest, TheFlashHoldsThenFadesOutWithinAFifthOfASecond) {
  Box("Target", "Dynamics", counted.Get());
  controller->Fireing(kCentre, 1, 0, 0);
  ASSERT_EQ(marker->hits, 1);
  const double shotAt = game.Now();
  float last = 1;
  bool faded = false;
  while (game.Now() < shotAt + 0.3) {
    game.Frame();
    const double since = game.Now() - shotAt;
    const float alpha = MarkAlpha();
    if (since < marker->holdTime - 1e-4) {
      EXPECT_GT(alpha, 0.9f) << since;
    }
    EXPECT_LE(alpha, last + 1e-6f) << "only fades after the hit, at " << since;
    if (since > marker->holdTime + marker->fadeTime + 1e-4) {
      EXPECT_EQ(alpha, 0.0f) << since;
    }
    faded = faded || (alpha > 0 && alpha < 0.9f);
    last = alpha;
  }
  EXPECT_TRUE(faded) << "fades rather than vanishing at once";
  EXPECT_NEAR(marker->holdTime + marker->fadeTime, 0.2, 0.05) << "short: over before the next look";
}

TEST_F(HitMarkerTest, TheLaserBeamFlashesItForWhatItBurnsOrHitsInTheCount) {
  GameObject* beamObject = game.World().CreateObject("Beam");
  LaserBoxCollider* beam = beamObject->AddComponent<LaserBoxCollider>();
  const Handle<GameObject> box = Box("Target", "WoodenBox", counted.Get());
  beam->OnTriggerEnter(box->GetComponent<platform::Collider>());
  game.Frame();
  EXPECT_EQ(marker->hits, 1);
  EXPECT_TRUE(marker->isKill) << "a burnt box is on its way out";

  const Handle<GameObject> outside = Box("Loose", "Dynamics", nullptr);
  beam->OnTriggerEnter(outside->GetComponent<platform::Collider>());
  beam->OnTriggerEnter(game.Find("Player")->GetComponent<platform::Collider>());
  game.Frame();
  EXPECT_EQ(marker->hits, 1) << "neither the loose object nor the player is counted";
}

}  // namespace
}  // namespace barrage
