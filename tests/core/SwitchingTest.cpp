// Weapon switching and the music fade on the real game scene.
#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "platform/audio/AudioSource.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"
#include "support/GameScene.h"
#include "weapons/ShotBarrel.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using platform::Quaternion;
using platform::Vector3;
using test::GameScene;

// Drives the loaded game scene through simulated time and checks which weapon hangs under the
// camera, which index is stored, and how the music volume moves. A switch runs in stages: the
// stored index changes and the old gun and panel are marked at once, the new copy appears 0.05 s
// later, and one frame after that its own start puts it in BarrelG. The waits in the tests follow
// these stages, so reading BarrelG straight after a switch would be too early. Values in Prefs
// that the start should see are set before Load.
const Vector3 kGatlingPlace(0.35f, -0.3f, 0.8f);  // the templates' placement before the view

// Weapon copies under the camera (the hand), by name.
std::vector<GameObject*> WeaponsInHand(GameScene& game) {
  // Matches on the name's prefix, so clones such as "WeaponGatling(Clone)" count and other
  // children of the camera do not. The pointers are raw, so they are used before further frames
  // can remove a weapon.
  std::vector<GameObject*> out;
  for (GameObject* child : game.Find("Player/MainCamera")->Children())
    if (child->Name().rfind("Weapon", 0) == 0) out.push_back(child);
  return out;
}

// With nothing stored, the start itself writes index 1 to Prefs, so the default becomes the stored
// choice before any weapon exists.
TEST(Switching, StartWithoutAStoredIndexBringsTheGatlingGun) {
  GameScene game;
  game.Load();
  game.RunUntil(0.0);
  Main_Camera* controller = Main_Camera::mCameraScr.Get();
  EXPECT_EQ(game.Prefs().Get(saved::kWeaponsInx), 1);
  EXPECT_EQ(controller->tmpWeaInx, 1);
  // Stops just short of the 0.05 s gap, to show that the hand is empty during the wait and not
  // merely filled late.
  game.RunUntil(0.04);
  EXPECT_TRUE(WeaponsInHand(game).empty()) << "0.05 s without a weapon";
  EXPECT_FALSE(controller->BarrelG);
  game.RunUntil(0.05);
  ASSERT_EQ(WeaponsInHand(game).size(), 1u);
  EXPECT_EQ(controller->usingWeaponG->Name(), "WeaponGatling(Clone)");
  // usingWeaponG is set when the copy is made, but BarrelG is filled by the weapon's own start,
  // which needs one more frame.
  game.Frame();
  EXPECT_EQ(controller->BarrelG, controller->usingWeaponG)
      << "the weapon takes the hand in its start";
  EXPECT_EQ(game.Find("Canvas/WeaponsUIShowPos")->ChildCount(), 1) << "and puts up its panel";
}

TEST(Switching, StartWithAStoredIndexBringsThatWeapon) {
  struct Case {
    int32_t stored;
    const char* weapon;
    int32_t rewritten;  // what the switch stores: an index out of range as the nearest one
  };
  // Indices run from 0 to 2 and are clamped: -1 becomes 0 and 3 becomes 2. The two int32_t
  // extremes check that clamping holds at the ends of the type, where adding or subtracting first
  // could overflow.
  for (const Case& c :
       {Case{0, "WeaponShotgun(Clone)", 0}, Case{2, "WeaponLaser(Clone)", 2},
        Case{1, "WeaponGatling(Clone)", 1}, Case{-1, "WeaponShotgun(Clone)", 0},
        Case{3, "WeaponLaser(Clone)", 2}, Case{-2147483647 - 1, "WeaponShotgun(Clone)", 0},
        Case{2147483647, "WeaponLaser(Clone)", 2}}) {
    SCOPED_TRACE(c.stored);
    // A new scene for each case keeps the rewritten index and the weapon of one case out of the
    // next.
    GameScene game;
    game.Prefs().Set(saved::kWeaponsInx, c.stored);
    game.Load();
    // 0.1 s covers the 0.05 s gap and the frame in which the weapon starts.
    game.RunUntil(0.1);
    ASSERT_TRUE(Main_Camera::mCameraScr->BarrelG) << "a weapon in hand";
    EXPECT_EQ(Main_Camera::mCameraScr->BarrelG->Name(), c.weapon);
    EXPECT_EQ(game.Prefs().Get(saved::kWeaponsInx), c.rewritten);
    EXPECT_EQ(Main_Camera::mCameraScr->tmpWeaInx, c.rewritten);

    // The refresh after a purchase reads the stored index the same way.
    game.Prefs().Set(saved::kWeaponsInx, c.stored);
    // The switch at the start has already replaced an out-of-range index, so the raw value was put
    // back to make the refresh do its own clamping.
    Main_Camera::mCameraScr->AssetsRefresh();
    // The old weapon has to go and the new one has to arrive and start before BarrelG is read
    // again.
    game.RunUntil(game.Now() + 0.5);
    ASSERT_TRUE(Main_Camera::mCameraScr->BarrelG);
    EXPECT_EQ(Main_Camera::mCameraScr->BarrelG->Name(), c.weapon);
  }
}

// Starts each test with the Gatling gun (index 1, as none is stored) in hand and the first switch
// finished, so that a test's own switch is not refused as a second one waiting.
class SwitchTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before Load so that the purchase is already recorded when the scene starts; the test
    // that taps Row0 relies on that tap leading to a switch.
    game.Prefs().Set("_isBuy.800 Shotgun", 1);
    game.Load();
    game.RunUntil(0.1);
    controller = Main_Camera::mCameraScr.Get();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests may use
    // controller and BarrelG without checking them first.
    ASSERT_TRUE(controller->BarrelG);
  }
  // Presses and releases at one point with no frame between, so whatever the click changes can be
  // checked before time moves on. The path must exist, since the found object is dereferenced at
  // once. A failed assertion here leaves Tap but not the calling test.
  void Tap(const std::string& path) {
    auto* ui = game.World().GetSystem<platform::UiSystem>();
    const auto centre = platform::ScreenCenterOf(*game.Find(path));
    ASSERT_TRUE(centre);
    ui->PointerDown(0, *centre);
    ui->PointerUp(0, *centre);
  }

  GameScene game;
  // Borrowed from the scene that game holds, so it is valid no longer than that scene.
  Main_Camera* controller = nullptr;
};

TEST_F(SwitchTest, ChoosingAnotherRowRemovesThePanelAndTheGunThenBringsTheNewOne) {
  // Handles turn false once their object is gone, which lets the test look at the gun and panel
  // after removal, where raw pointers would dangle.
  const Handle<GameObject> gatling = controller->BarrelG;
  const Handle<GameObject> panel = game.Find("Canvas/WeaponsUIShowPos")->Child(0);
  ASSERT_TRUE(panel);
  Tap("Canvas/WeaponSelect/Row0");
  EXPECT_EQ(game.Prefs().Get(saved::kWeaponsInx), 0) << "stored at once";
  // Removal has two stages: the tap marks both objects, which still exist here, and the next frame
  // takes them away.
  EXPECT_TRUE(panel->IsMarkedForRemoval());
  EXPECT_TRUE(gatling->IsMarkedForRemoval());
  // Taken before the frame runs, because the 0.05 s gap counts from the tap and not from the
  // removal.
  const double tapped = game.Now();
  game.Frame();
  EXPECT_FALSE(panel);
  EXPECT_FALSE(gatling);
  game.RunUntil(tapped + 0.05);
  ASSERT_EQ(WeaponsInHand(game).size(), 1u);
  // The copy exists already, but needs this frame to start and enter BarrelG.
  game.Frame();
  ASSERT_TRUE(controller->BarrelG);
  EXPECT_EQ(controller->BarrelG->Name(), "WeaponShotgun(Clone)");
  EXPECT_EQ(controller->tmpWeaInx, 0);
}

TEST_F(SwitchTest, ChoosingTheWeaponInHandReplacesItWithAFreshCopy) {
  const Handle<GameObject> before = controller->BarrelG;
  // Index 1 is the weapon already held. The switch is not skipped: the old handle must turn false,
  // and a count of one shows that the old copy was not left beside the new one.
  controller->SwitchWeapons(1);
  game.RunUntil(game.Now() + 0.1);
  EXPECT_FALSE(before);
  ASSERT_TRUE(controller->BarrelG);
  EXPECT_EQ(controller->BarrelG->Name(), "WeaponGatling(Clone)");
  EXPECT_EQ(WeaponsInHand(game).size(), 1u);
}

TEST_F(SwitchTest, FirePressesInTheGapAreLost) {
  controller->SwitchWeapons(0);
  game.Frame();
  // One frame into the gap the old gun is gone and the new one has not come, so the press reaches
  // no weapon. No release follows, so a remembered button would show up as shots later.
  controller->OnFireEvent(true);
  game.RunUntil(game.Now() + 0.1);
  auto* shotgun = controller->BarrelG->GetComponent<ShotBarrel>();
  ASSERT_NE(shotgun, nullptr);
  game.RunUntil(game.Now() + 2);  // drawn and ready
  // Without this check a full magazine could just mean that the gun was still being drawn and
  // could not have fired yet.
  ASSERT_TRUE(shotgun->isNextFireReady);
  EXPECT_EQ(shotgun->bulletCount, 100) << "the new weapon does not inherit a held button";
}

TEST_F(SwitchTest, OnlyOneSwitchWaitsAtATime) {
  controller->SwitchWeapons(0);
  EXPECT_TRUE(controller->SwitchPending());
  // The first switch is still in its gap. Storing 2 now would leave the stored index out of step
  // with the shotgun that is on its way.
  controller->SwitchWeapons(2);
  EXPECT_EQ(game.Prefs().Get(saved::kWeaponsInx), 0) << "the second choice is refused";
  game.RunUntil(game.Now() + 0.1);
  ASSERT_EQ(WeaponsInHand(game).size(), 1u);
  EXPECT_EQ(WeaponsInHand(game)[0]->Name(), "WeaponShotgun(Clone)");
  EXPECT_FALSE(controller->SwitchPending());
  // The same request succeeds once the pending switch has finished, so a refusal is not remembered
  // and does not block later choices.
  controller->SwitchWeapons(2);
  game.RunUntil(game.Now() + 0.1);
  EXPECT_EQ(controller->BarrelG->Name(), "WeaponLaser(Clone)");
}

// The copy takes the template's placement as its place under the camera, so it stays in front
// of the view after the player has walked and turned.
TEST_F(SwitchTest, TheWeaponSitsInFrontOfTheViewWhereverThePlayerStands) {
  GameObject* player = game.Find("Player");
  // Moved and turned before the switch, so a copy placed by world coordinates would stay near the
  // origin and fail the checks below.
  player->SetPositionAndRotation({30, 1, -10}, Quaternion::Euler(0, 90, 0));
  controller->SwitchWeapons(1);
  game.RunUntil(game.Now() + 0.1);
  GameObject* gun = controller->usingWeaponG.Get();
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->Parent(), game.Find("Player/MainCamera"));
  EXPECT_NEAR((gun->LocalPosition() - kGatlingPlace).Magnitude(), 0, 1e-5);
  EXPECT_NEAR(Quaternion::Angle(gun->LocalRotation(), Quaternion::Identity()), 0, 1e-3);
  // TransformPoint applies the camera's current position and rotation to the local offset, giving
  // the world position the gun must have if it truly hangs on the camera.
  const Vector3 expected = game.Find("Player/MainCamera")->TransformPoint(kGatlingPlace);
  EXPECT_NEAR((gun->Position() - expected).Magnitude(), 0, 1e-4);
}

// Volume of the music after each 0.04-second step, from the volume the scene configures.
TEST(Switching, MusicFadesInToExactlyTwoTenths) {
  struct Case {
    float start;
    std::vector<float> steps;  // volume after step 1, 2, ...; the last is final
  };
  // Each step adds 0.03 and stops at 0.2: from 0 the seventh step would give 0.21 and is cut to
  // 0.2, and 0.19 would give 0.22. A start above the goal drops to 0.2 in a single step.
  const Case cases[] = {
      {0.0f, {0.03f, 0.06f, 0.09f, 0.12f, 0.15f, 0.18f, 0.2f}},
      {0.19f, {0.2f}},
      {0.5f, {0.2f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    GameScene game;
    game.Load();
    auto* music = game.Get<platform::AudioSource>("Player/MainCamera");
    ASSERT_NE(music, nullptr);
    // Set between Load and the first frame, so the fade takes this value as its starting point.
    music->volume = c.start;
    game.RunUntil(0.0);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, c.start) << "plays from its configured volume";
    for (size_t k = 1; k <= c.steps.size(); ++k) {
      // Looks 1 ms before the step is due, which catches a step that comes early.
      game.RunUntil(0.04 * static_cast<double>(k) - 0.001);
      // steps[0] holds the volume after step 1, so the value before step k is at k - 2, and before
      // the first step it is the start volume.
      const float before = k == 1 ? c.start : c.steps[k - 2];
      EXPECT_NEAR(music->volume, before, 1e-5) << "before step " << k;
      // A step due between two frames happens in the later one, so one frame length is added. That
      // is well under 0.04 s, so the following step cannot slip in.
      game.RunUntil(0.04 * static_cast<double>(k) + 1.0 / 60);
      EXPECT_NEAR(music->volume, c.steps[k - 1], 1e-5) << "after step " << k;
    }
    // Compared without tolerance: the last step must assign 0.2f itself, as repeated additions of
    // 0.03f would merely come close.
    EXPECT_EQ(music->volume, 0.2f) << "exactly";
    // A fade still running would pull 0.7 back to 0.2 in one step, as the 0.5 case shows, and many
    // step times pass before 1.0 s.
    music->volume = 0.7f;
    game.RunUntil(1.0);
    EXPECT_EQ(music->volume, 0.7f) << "the fade has ended";
  }
}

}  // namespace
}  // namespace barrage
