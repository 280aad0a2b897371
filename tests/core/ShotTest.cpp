// Shot resolution on the real game scene: the ray, the impact edge, the tag table, the layers the
// weapons' rays pass, the fire button, the view shake and the laser's marks.
#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"
#include "support/GameScene.h"
#include "targets/AIs.h"
#include "targets/AIsChildColl.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"
#include "weapons/GatlinBarrel.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using platform::Quaternion;
using platform::Rigidbody;
using platform::Vector3;
using test::GameScene;

constexpr float kEye = 1.7f;     // the camera's height with the player at y = 1
constexpr float kOrigin = 3.0f;  // the shots' origin, 3 ahead of the camera
// The offset handed to Fireing, relative to the camera. Its x and y of 0 keep the ray in the
// middle of the view, and its z equals kOrigin.
const Vector3 kCentre(0, 0, 3);

// The game scene with its level cleared and the player at the origin looking along +z.
class ShotTest : public testing::Test {
 protected:
  // The level is cleared so that nothing but a test's own targets can stop a ray. The weapon has
  // to be in hand before that, since some tests use BarrelG, and the last frame runs with the
  // player already in its new place.
  void SetUp() override {
    game.Load();
    game.RunUntil(0.1);
    controller = Main_Camera::mCameraScr.Get();
    ASSERT_NE(controller, nullptr);
    game.ClearLevel();
    game.Find("Player")->SetPositionAndRotation({0, 1, 0}, Quaternion::Identity());
    game.Frame();
  }

  // A 1-unit box straight ahead whose near face is `faceDistance` from the shots' origin.
  GameObject* Target(const std::string& tag, float faceDistance, bool body = true, int layer = 0) {
    GameObject* o = game.World().CreateObject("Target");
    o->SetTag(tag);
    o->SetLayer(layer);
    // The half unit is half the box's depth. For a faceDistance of 10 the centre is at z = 3 + 10
    // + 0.5 = 13.5 and the near face at 13, so the hit distance is 10.
    o->SetPosition({0, kEye, kOrigin + faceDistance + 0.5f});
    o->AddComponent<platform::BoxCollider>();
    // Without gravity the target stays in the ray's path, and the shot's push is what changes its
    // velocity.
    if (body) o->AddComponent<Rigidbody>()->SetUseGravity(false);
    return o;
  }
  // Objects of that name anywhere in the scene.
  int Count(const std::string& name) {
    // Walks the whole tree with its own stack, because an impact may be a child of the object hit
    // or stand free. Names have to match exactly, so objects made from templates are asked for
    // with "(Clone)".
    int n = 0;
    std::vector<GameObject*> stack(game.World().Roots().begin(), game.World().Roots().end());
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (o->Name() == name) ++n;
      for (GameObject* c : o->Children()) stack.push_back(c);
    }
    return n;
  }
  // `pow` is the damage a target component loses and `force` the push on its body. Most tests need
  // neither and take the defaults.
  void Shoot(int32_t pow = 3, int32_t force = 600) { controller->Fireing(kCentre, pow, force, 0); }
  // Runs until at least one fixed step has applied the forces of the last shot.
  void Step() { game.RunFrames(2); }
  platform::Animator* CameraAni() { return game.Get<platform::Animator>("Player/MainCamera"); }

  GameScene game;
  Main_Camera* controller = nullptr;
};

// 199.9 and 200.0 fix the limit as strictly less than 200. The target at 250 is still found and
// stored in hitT, so the limit is on the impact and not on the ray.
TEST_F(ShotTest, ImpactOnlyCloserThanTwoHundred) {
  struct Case {
    float distance;
    bool impact;
  };
  for (const Case& c :
       {Case{199.9f, true}, Case{200.0f, false}, Case{250.0f, false}, Case{3.0f, true}}) {
    SCOPED_TRACE(c.distance);
    const Handle<GameObject> target = Target("Untagged", c.distance, false);
    // A shot beyond the reach makes no impact, so the field is emptied first, or the mark of an
    // earlier row could pass for this row's.
    controller->cloneT = nullptr;
    Shoot();
    EXPECT_EQ(controller->hitT, target.Get());
    EXPECT_NEAR(controller->hit.distance, c.distance, 1e-3);
    EXPECT_EQ(static_cast<bool>(controller->cloneT), c.impact);
    if (c.impact) {
      EXPECT_EQ(controller->cloneT->Name(), "ImpactBullet(Clone)");
      // Facing into the surface: its forward is the ray's direction here.
      EXPECT_NEAR(Vector3::Angle(controller->cloneT->Forward(), Vector3::Forward()), 0, 0.1);
      EXPECT_NEAR(controller->cloneT->Position().z, kOrigin + c.distance, 1e-3);
    }
    // The impact on an untagged target is not its child, so it doesn't go with the target and is
    // destroyed separately. The frame then clears both away, or this target could stand in front
    // of the next one.
    platform::Destroy(target);
    platform::Destroy(controller->cloneT);
    game.Frame();
  }
}

TEST_F(ShotTest, EachTagHasItsImpactPushAndDamage) {
  struct Case {
    const char* tag;
    bool attached;      // the impact becomes a child of the object hit
    bool impactStays;   // the impact outlives the frame
    bool dust;          // a ground dust effect is added
    float push;         // multiple of the shot's force the body receives
    int32_t lifeAfter;  // of the object's target component, or -1 for none
  };
  // "woodenbox" shows that tags are matched by case: the target has a WoodenBox component, yet its
  // life stays at 5 and its body gets no push. "GameController" is the one row where the body gets
  // twice the force.
  const Case cases[] = {
      {"Dynamics", true, true, false, 1, -1},     {"Ground", false, true, true, 0, -1},
      {"WoodenBox", true, true, false, 1, 5 - 3}, {"Drums", true, true, false, 1, 10 - 3},
      {"brokenBox", false, false, false, 1, -1},  {"GameController", true, true, false, 2, 100 - 3},
      {"Untagged", false, true, false, 0, -1},    {"woodenbox", false, true, false, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const Handle<GameObject> target = Target(c.tag, 10);
    WoodenBox* box = nullptr;
    Drums* drum = nullptr;
    AIs* vehicle = nullptr;
    const std::string tag = c.tag;
    // The target component follows the tag, and both spellings of the box get one, so the last row
    // fails for its tag and not for want of a component.
    if (tag == "WoodenBox" || tag == "woodenbox") box = target->AddComponent<WoodenBox>();
    if (tag == "Drums") drum = target->AddComponent<Drums>();
    if (tag == "GameController") vehicle = target->AddComponent<AIs>();
    game.Frame();  // components start

    Shoot(3, 600);
    // The handle is taken before any frame runs, so it can show afterwards whether the impact was
    // destroyed within the frame, as for "brokenBox".
    const Handle<GameObject> impact = controller->cloneT;
    ASSERT_TRUE(impact);
    EXPECT_EQ(impact->Parent() == target.Get(), c.attached);
    EXPECT_EQ(Count("ImpactDust(Clone)"), c.dust ? 1 : 0);
    Step();
    EXPECT_EQ(static_cast<bool>(impact), c.impactStays);
    // Force mode: F·0.02/m once, m = 1.
    EXPECT_NEAR(target->GetComponent<Rigidbody>()->Velocity().z, 600 * 0.02f * c.push, 1e-3);
    // Takes the life of whichever component this row added, or -1 if there is none, which matches
    // the table's -1.
    const int32_t life = box ? box->life : drum ? drum->life : vehicle ? vehicle->life : -1;
    EXPECT_EQ(life, c.lifeAfter);

    platform::Destroy(target);
    platform::Destroy(impact);
    // 0.6 s is longer than the dust lasts, so this row's dust is gone before the next row counts
    // its own.
    game.RunUntil(game.Now() + 0.6);
    EXPECT_EQ(Count("ImpactDust(Clone)"), 0) << "dust lasts half a second";
  }
}

TEST_F(ShotTest, ImpactsLastFiveSecondsAndGoWithWhatTheyAreOn) {
  const Handle<GameObject> wall = Target("Untagged", 10, false);
  Shoot();
  const Handle<GameObject> loose = controller->cloneT;
  // The crate's near face is at 5 and the wall's at 10, so the second shot stops at the crate. No
  // frame runs between the shots, so one `shotAt` serves for the age of both impacts.
  const Handle<GameObject> crate = Target("Dynamics", 5);
  Shoot();
  const Handle<GameObject> onCrate = controller->cloneT;
  const double shotAt = game.Now();
  game.RunUntil(shotAt + 1);
  platform::Destroy(crate);
  game.Frame();
  EXPECT_FALSE(onCrate) << "removed with the object it is attached to";
  EXPECT_TRUE(loose);
  game.RunUntil(shotAt + 4.95);
  EXPECT_TRUE(loose);
  game.RunUntil(shotAt + 5.0);
  EXPECT_FALSE(loose);
  EXPECT_TRUE(wall);
}

// Dust and impact follow different rules: at 250 the impact is left out because of its limit of
// 200, but the ground's dust still appears.
TEST_F(ShotTest, GroundBeyondTheReachGetsOnlyTheDust) {
  Target("Ground", 250, false);
  controller->cloneT = nullptr;
  Shoot();
  EXPECT_FALSE(controller->cloneT);
  EXPECT_EQ(Count("ImpactDust(Clone)"), 1);
  EXPECT_EQ(Count("ImpactBullet(Clone)"), 0);
}

TEST_F(ShotTest, RaysPassLayersFourAndTen) {
  struct Case {
    int layer;
    bool passes;
  };
  for (const Case& c : {Case{0, false}, Case{2, false}, Case{4, true}, Case{9, false},
                        Case{10, true}, Case{31, false}}) {
    SCOPED_TRACE(c.layer);
    // The blocker fills the distances 5 to 6 and the box starts at 10, both on the same ray. If
    // the blocker's layer is passed, the box behind takes the 1 damage and goes from 5 to 4.
    // Otherwise the blocker is hit and the box keeps its 5.
    const Handle<GameObject> blocker = Target("Untagged", 5, false, c.layer);
    const Handle<GameObject> behind = Target("WoodenBox", 10, true);
    WoodenBox* box = behind->AddComponent<WoodenBox>();
    Shoot(1);
    EXPECT_EQ(controller->hitT, c.passes ? behind.Get() : blocker.Get());
    EXPECT_EQ(box->life, c.passes ? 4 : 5);
    platform::Destroy(blocker);
    platform::Destroy(behind);
    game.Frame();
  }
  // All 32 bits set except bit 4 (0x10) and bit 10 (0x400): 0xFFFFFFFF - 0x410 = 0xFFFFFBEF. The
  // cast is needed because the field is a signed 32-bit number.
  EXPECT_EQ(controller->layerMask, static_cast<int32_t>(0xFFFFFBEF));
}

TEST_F(ShotTest, ParallelRaysFromAShiftedOrigin) {
  // The spread moves the ray sideways; it stays parallel to the view. Measured from where the
  // camera is, wherever the player's controller has settled it.
  const Vector3 eye = game.Find("Player/MainCamera")->Position();
  GameObject* left = game.World().CreateObject("Left");
  left->SetPosition({eye.x - 0.6f, eye.y + 0.4f, 20});
  // The box is only 0.2 wide, so it tells a parallel ray from a slanted one. A ray from the eye
  // through the offset point would be about 4 units to the left at z = 20 and would miss it.
  left->AddComponent<platform::BoxCollider>()->SetSize({0.2f, 0.2f, 1});
  controller->Fireing(Vector3(-0.6f, 0.4f, 3), 1, 600, 0);
  EXPECT_EQ(controller->hitT, left);
  EXPECT_NEAR(controller->hit.point.x, eye.x - 0.6f, 1e-4);
  EXPECT_NEAR(controller->hit.point.y, eye.y + 0.4f, 1e-4);
}

TEST_F(ShotTest, NoHitChangesNothing) {
  controller->hitT = nullptr;
  controller->cloneT = nullptr;
  Shoot();
  EXPECT_FALSE(controller->hitT);
  EXPECT_FALSE(controller->cloneT);
}

// The push needs a Rigidbody but the damage and the attached impact don't: with no body the
// vehicle still goes from 100 to 70.
TEST_F(ShotTest, VehicleWithoutABodyIsStillHit) {
  const Handle<GameObject> car = Target("GameController", 10, false);
  AIs* health = car->AddComponent<AIs>();
  game.Frame();
  Shoot(30);
  EXPECT_EQ(health->life, 70);
  EXPECT_EQ(controller->cloneT->Parent(), car.Get());
}

TEST_F(ShotTest, ChildColliderPassesTheHitButThePushNeedsItsOwnBody) {
  GameObject* car = Target("GameController", 20);
  AIs* health = car->AddComponent<AIs>();
  GameObject* cabin = game.World().CreateObject("Cabin", car);
  cabin->SetTag("GameController");
  // The cabin's near face is at 10, ahead of the car's own at 20, so the ray meets the child
  // first. The cabin has no life of its own: aisScr leads the damage to the car, which goes from
  // 100 to 75. The push is not passed on, so the car's body stays at rest.
  cabin->SetPosition({0, kEye, kOrigin + 10.5f});
  cabin->AddComponent<platform::BoxCollider>();
  cabin->AddComponent<AIsChildColl>()->aisScr = health;
  game.Frame();
  Shoot(25);
  EXPECT_EQ(controller->hitT, cabin);
  EXPECT_EQ(health->life, 75);
  Step();
  EXPECT_NEAR(car->GetComponent<Rigidbody>()->Velocity().Magnitude(), 0, 1e-4);
}

// Presses and releases go through the UI system at the button's centre, so the whole way from
// pointer to weapon is tested and not just the controller's methods.
TEST_F(ShotTest, FireButtonReachesTheWeaponOnlyWhileALevelRuns) {
  auto* ui = game.World().GetSystem<platform::UiSystem>();
  const auto centre = platform::ScreenCenterOf(*game.Find("Canvas/FireButton"));
  ASSERT_TRUE(centre);
  auto* gun = controller->BarrelG->GetComponent<GatlinBarrel>();
  ASSERT_NE(gun, nullptr);
  platform::Animator* ani = CameraAni();

  // Set to false first, so that the true seen after the release can only come from the release.
  ani->SetBool("ToNewState", false);
  ui->PointerDown(0, *centre);
  EXPECT_TRUE(gun->IsInvoking("Fireing")) << "the gun starts its steps";
  ui->PointerUp(0, *centre);
  EXPECT_FALSE(gun->IsInvoking("Fireing"));
  EXPECT_TRUE(ani->GetBool("ToNewState")) << "a release sets the shake back to rest";

  // With the flag off, both the press and the release are dropped. The flag is static, but the
  // game scene resets such fields when it goes, so the test doesn't put it back.
  FinishPlane::isRuning = false;
  ani->SetBool("ToNewState", false);
  ui->PointerDown(0, *centre);
  EXPECT_FALSE(gun->IsInvoking("Fireing")) << "dropped between levels";
  ui->PointerUp(0, *centre);
  EXPECT_FALSE(ani->GetBool("ToNewState")) << "a dropped release changes nothing";
}

TEST_F(ShotTest, ViewShakeOnceForAShotAndThroughoutABurst) {
  platform::Animator* ani = CameraAni();
  // The waits below are multiples of the clip's own length, so they still fit if the clip is made
  // longer or shorter. The extra 0.05 s leaves room for the change of state.
  const float clip = ani->StateLength("shockOnFire");
  ASSERT_GT(clip, 0);

  controller->FireShot();
  EXPECT_EQ(ani->CurrentState(), "shockOnFire");
  game.RunUntil(game.Now() + clip + 0.05);
  EXPECT_EQ(ani->CurrentState(), "New State");

  controller->FireBeginAndEnd(true);
  EXPECT_FALSE(ani->GetBool("ToNewState"));
  // A single shake would be over after one clip length, so still being in the shake after four
  // shows that the burst keeps it going.
  game.RunUntil(game.Now() + clip * 4);
  EXPECT_EQ(ani->CurrentState(), "shockOnFire") << "shakes as long as the burst lasts";
  controller->FireBeginAndEnd(false);
  game.RunUntil(game.Now() + clip + 0.05);
  EXPECT_EQ(ani->CurrentState(), "New State");
}

TEST_F(ShotTest, LaserSpotFollowsTheBeamAndBurnsAtMostTenTimesASecond) {
  GameObject* spot = game.World().CreateObject("LaserSpot");
  spot->SetActive(false);
  // The test puts in its own spot, inactive at first, so that the laser has to be what turns it
  // on.
  controller->LaserSpotT = spot;
  const Handle<GameObject> wall = Target("Untagged", 40, false);

  controller->FireingLaser(true);
  game.Frame();
  EXPECT_TRUE(spot->ActiveSelf());
  // The spot is placed 1 unit ahead of the camera along the view, not on the wall 40 units away.
  const Vector3 expected = game.Find("Player/MainCamera")->TransformPoint({0, 0, 1});
  EXPECT_NEAR((spot->Position() - expected).Magnitude(), 0, 1e-4);
  EXPECT_EQ(controller->hitT, wall.Get());

  const double start = game.Now();
  game.RunUntil(start + 1.0);
  // Burn marks become children of what the beam hits, even an untagged wall. They last five
  // seconds, so none is lost in this one second. The range of 8 to 10 allows for steps that fall
  // on frame boundaries.
  int marks = 0;
  for (GameObject* child : wall->Children())
    if (child->Name() == "ImpactBurn(Clone)") ++marks;
  EXPECT_LE(marks, 10);
  EXPECT_GE(marks, 8);

  platform::Destroy(wall);
  game.RunFrames(3);
  EXPECT_FALSE(spot->ActiveSelf()) << "nothing in the beam hides the spot";

  const Handle<GameObject> far = Target("Untagged", 4000, false);
  // 0.15 s is longer than the tenth of a second between marks, so at least one burn is due on the
  // far target.
  game.RunUntil(game.Now() + 0.15);
  EXPECT_TRUE(spot->ActiveSelf()) << "the laser's ray has no length limit";
  EXPECT_EQ(controller->hitT, far.Get());
  EXPECT_GE(far->ChildCount(), 1) << "burn marks at any distance";

  controller->FireingLaser(false);
  EXPECT_FALSE(spot->ActiveSelf());
  // Switching off has to end the repeated step as well as hide the spot, or the next step could
  // show the spot and burn again.
  EXPECT_FALSE(controller->IsInvoking("LaserHitingEff"));
}

TEST_F(ShotTest, LaserBurnMarksFaceIntoTheSurfaceAndLastFiveSeconds) {
  const Handle<GameObject> wall = Target("Untagged", 40, false);
  // The laser is on for a single frame, which leaves exactly one mark to follow. Its age is
  // counted from that frame, because switching the laser off takes no game time.
  controller->FireingLaser(true);
  game.Frame();
  controller->FireingLaser(false);
  ASSERT_EQ(wall->ChildCount(), 1) << "the first step burns at once";
  const Handle<GameObject> burn = wall->Child(0);
  EXPECT_EQ(burn->Name(), "ImpactBurn(Clone)");
  EXPECT_NEAR(Vector3::Angle(burn->Forward(), Vector3::Forward()), 0, 0.1);
  EXPECT_NEAR(burn->Position().z, controller->hit.point.z, 1e-4);
  const double made = game.Now();
  game.RunUntil(made + 4.98);
  EXPECT_TRUE(burn);
  game.RunUntil(made + 5.0);
  EXPECT_FALSE(burn);
  EXPECT_TRUE(wall);
}

}  // namespace
}  // namespace barrage
