// The shotgun on the real game scene: drawing, the fire-and-reload cycle timed by its clips,
// shells written after every shot, presses dropped while drawing or cycling, the empty click.
#include <gtest/gtest.h>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Text.h"
#include "player/PlayerScene.h"
#include "store/BuyingBulletUI.h"
#include "targets/WoodenBox.h"
#include "weapons/EmptyGunHint.h"
#include "weapons/ShotBarrel.h"

namespace barrage {
namespace {

using test::PlayerScene;

// The fixture owns the scene and borrows the gun from it. The gun is null and both times are zero
// until Start has run, so each test calls Start first.
class ShotgunTest : public testing::Test {
 protected:
  // The preferences go in before the scene starts, because the gun takes its ownership and shells
  // from them. The default of -1 leaves the shell count unwritten, so the gun falls back to its
  // own 100, while 0 or more is stored as given.
  void Start(int32_t shells = -1) {
    scene.game.Prefs().Set("_isBuy.800 Shotgun", 1);
    scene.game.Prefs().Set("_WeaponsInx", 0);
    if (shells >= 0) scene.game.Prefs().Set("_bulletCount_Shot", shells);
    scene.Start();
    gun = scene.Weapon<ShotBarrel>();
    ASSERT_NE(gun, nullptr);
    ready = gun->ReadyAniClip->length;
    // The shortest time from one shot to the next: both clips plus 0.1 s. The tests time their
    // presses against it, so it follows the clips if their lengths change.
    cycle = gun->FireAniClip->length + gun->ReloadAniClip->length + 0.1f;
  }
  // A press and release of the fire button; true when it fired a shot.
  bool Tap() {
    // Two frames pass here, one with the button down and one with it up, so the clock is a frame
    // past the shot on return. An empty click leaves the count alone and gives false.
    const int32_t before = gun->bulletCount;
    scene.PressFire(true);
    scene.game.Frame();
    scene.PressFire(false);
    scene.game.Frame();
    return gun->bulletCount == before - 1;
  }
  int32_t Stored() { return scene.game.Prefs().Get("_bulletCount_Shot"); }

  PlayerScene scene;
  ShotBarrel* gun = nullptr;
  float ready = 0, cycle = 0;
};

TEST_F(ShotgunTest, ClipLengthsComeFromContent) {
  Start();
  EXPECT_FLOAT_EQ(ready, platform::ClipLength("ShotgunReady"));
  // The lower bounds rule out clips of no length, which would leave the timing tests no window in
  // which to drop a press.
  EXPECT_GT(ready, 0.3f);
  EXPECT_GT(cycle, 0.8f);
  EXPECT_FLOAT_EQ(scene.Mover()->m_MoveSpeed, 35);
}

TEST_F(ShotgunTest, FreshInstallationHasAHundredShellsOnceOwned) {
  Start();
  EXPECT_EQ(gun->bulletCount, 100);
  EXPECT_EQ(gun->bulletText->text, "100");
  EXPECT_FALSE(scene.game.Prefs().Has("_bulletCount_Shot")) << "written at the first shot";
}

TEST_F(ShotgunTest, PressesWhileDrawingAreDropped) {
  Start();
  // The gun came into hand at 0.05 s and starts its draw in its first frame.
  ASSERT_LT(scene.game.Now() + 2.0 / 60, 0.05 + ready);
  // Both frames of this press fall inside the draw, as the assertion above makes sure.
  EXPECT_FALSE(Tap());
  EXPECT_FALSE(gun->isNextFireReady);
  // The draw ends at about 0.05 s plus the clip, so this stops 0.05 s after it. A press remembered
  // from the draw would have fired by now and left the gun cycling, not ready.
  scene.game.RunUntil(0.1 + ready);
  EXPECT_TRUE(gun->isNextFireReady);
  EXPECT_TRUE(Tap());
}

// Each case plays its own scene: one shot at 1.5 s, then a second press.
TEST(ShotgunCycleTest, PressesDuringTheCycleAreDroppedAndTheNextOneAfterItFires) {
  struct Case {
    const char* when;
    float cycleShare;  // of the shortest time between two shots
    float extra;       // seconds added
    bool fires;
  };
  for (const Case& c :
       {Case{"0.05 s after", 0, 0.05f, false}, Case{"just before the end", 1, -0.05f, false},
        Case{"just after the end", 1, 0.05f, true}}) {
    SCOPED_TRACE(c.when);
    PlayerScene s;
    s.game.Prefs().Set("_isBuy.800 Shotgun", 1);
    s.game.Prefs().Set("_WeaponsInx", 0);
    s.Start();
    auto* g = s.Weapon<ShotBarrel>();
    ASSERT_NE(g, nullptr);
    const float cycle = g->FireAniClip->length + g->ReloadAniClip->length + 0.1f;
    s.game.RunUntil(1.5);
    s.PressFire(true);
    s.game.Frame();
    ASSERT_EQ(g->bulletCount, 99);
    const double shot = s.game.Now();
    s.PressFire(false);
    // Stops one frame short, since the press counts in the frame that follows. With a share of 1
    // and 0.05 s extra, that frame lands about 0.05 s after the cycle's end and the shot takes 99
    // to 98.
    s.game.RunUntil(shot + c.cycleShare * cycle + c.extra - 1.0 / 60);
    s.PressFire(true);
    s.game.Frame();
    EXPECT_EQ(g->bulletCount, c.fires ? 98 : 99);
    EXPECT_EQ(s.game.Prefs().Get("_bulletCount_Shot"), c.fires ? 98 : 99);
  }
}

TEST_F(ShotgunTest, EveryShotStoresTheShellsAndHoldingDoesNotRepeat) {
  Start();
  scene.game.RunUntil(1.5);
  scene.PressFire(true);
  scene.game.Frame();
  EXPECT_EQ(gun->bulletCount, 99);
  EXPECT_EQ(Stored(), 99) << "written at once";
  EXPECT_EQ(gun->bulletText->text, "99");
  EXPECT_TRUE(gun->FlameG->ActiveSelf());
  // The button stays down for half a second beyond the cycle, when the gun is ready again, so an
  // automatic repeat would show up as 98.
  scene.game.RunUntil(scene.game.Now() + cycle + 0.5);
  EXPECT_EQ(gun->bulletCount, 99) << "a held button fires once";
  EXPECT_FALSE(gun->FlameG->ActiveSelf()) << "the flame lasts to the end of the reload";
  EXPECT_EQ(scene.CountSounds("ShotgunShot"), 1);
  EXPECT_EQ(scene.CountSounds("ShotgunReload"), 1);
  scene.PressFire(false);
  scene.game.Frame();
  EXPECT_EQ(gun->bulletCount, 99) << "releasing has no effect";
}

TEST_F(ShotgunTest, ReloadSoundComesAtTheFireClipsEndLessATenth) {
  Start();
  scene.game.RunUntil(1.5);
  scene.PressFire(true);
  scene.game.Frame();
  const double shot = scene.game.Now();
  const float reloadAt = gun->FireAniClip->length - 0.1f;
  // The margins of 0.02 s on either side are a little more than one frame of 1/60 s, so the sound
  // may start on the nearest frame and still pass.
  scene.game.RunUntil(shot + reloadAt - 0.02);
  EXPECT_EQ(scene.CountSounds("ShotgunReload"), 0);
  scene.game.RunUntil(shot + reloadAt + 0.02);
  EXPECT_EQ(scene.CountSounds("ShotgunReload"), 1);
  scene.game.RunUntil(shot + cycle - 0.02);
  EXPECT_FALSE(gun->isNextFireReady);
  scene.game.RunUntil(shot + cycle + 0.02);
  EXPECT_TRUE(gun->isNextFireReady);
}

TEST_F(ShotgunTest, LastShellThenTheClickAndABlink) {
  Start(1);
  scene.game.RunUntil(1.5);
  EXPECT_TRUE(Tap());
  EXPECT_EQ(Stored(), 0);
  // Tap returned one frame after the shot, so waiting a whole cycle from here ends about a frame
  // past it, with the gun ready but empty.
  scene.game.RunUntil(scene.game.Now() + cycle);
  EXPECT_FALSE(Tap());
  EXPECT_EQ(scene.CountSounds("ShotgunEmpty"), 1);
  EXPECT_TRUE(gun->isNextFireReady) << "ready again for the next click";
  scene.game.RunUntil(scene.game.Now() + 0.04);  // 0.05 s after the press, a frame ago
  EXPECT_FALSE(gun->UIShowCloneT->ActiveSelf()) << "the panel blinks";
  scene.game.RunUntil(scene.game.Now() + 0.06);
  EXPECT_TRUE(gun->UIShowCloneT->ActiveSelf());
  EXPECT_FALSE(Tap());
  EXPECT_EQ(scene.CountSounds("ShotgunEmpty"), 2) << "each press clicks";
}

// The last shell fired (or none from the start), the panel points at the shells' top-up, in the
// player's language, until bought shells reach the gun.
TEST_F(ShotgunTest, AnEmptyShotgunPointsToItsTopUp) {
  Start(1);
  // The hint is looked up while still hidden, hence the true argument, and the pointer is kept to
  // follow it through the shot and the purchase.
  platform::GameObject* hint =
      gun->UIShowCloneT->GetComponentInChildren<EmptyGunHint>(true)->gameObject();
  ASSERT_EQ(hint->Parent()->Name(), "BuyShells");
  scene.game.RunUntil(1.5);
  EXPECT_FALSE(hint->ActiveInHierarchy());
  EXPECT_TRUE(Tap());
  EXPECT_TRUE(hint->ActiveInHierarchy());
  EXPECT_EQ(
      scene.game.TextAt("Canvas/WeaponsUIShowPos/ShotgunPanel(Clone)/BuyShells/EmptyHint/Label"),
      "Out of ammo: top up here");

  // Gold is static, so it is set directly to pay for the shells. The click brings up the purchase
  // panel, which is then found on the canvas and confirmed through OnDefray.
  Main_Camera::Gold = 1000;
  gun->OnClickBuyBullet();
  scene.game.Frame();
  scene.game.Find("Canvas/BuyingBulletUI(Clone)")->GetComponent<BuyingBulletUI>()->OnDefray();
  scene.game.RunUntil(scene.game.Now() + 0.5);
  EXPECT_GT(gun->bulletCount, 0);
  EXPECT_FALSE(hint->ActiveInHierarchy());
}

TEST(ShotgunHint, AnEmptyShotgunSaysSoFromTheStartInThePlayersLanguage) {
  // The language must be set before the scene starts. The label still reads German after the
  // second call, so it took its text during the start.
  platform::SetLanguageOverride("German");
  PlayerScene scene;
  scene.game.Prefs().Set("_isBuy.800 Shotgun", 1);
  scene.game.Prefs().Set("_WeaponsInx", 0);
  scene.game.Prefs().Set("_bulletCount_Shot", 0);
  scene.Start();
  platform::SetLanguageOverride("");
  const std::string hint = "Canvas/WeaponsUIShowPos/ShotgunPanel(Clone)/BuyShells/EmptyHint";
  EXPECT_TRUE(scene.game.Find(hint)->ActiveInHierarchy());
  EXPECT_EQ(scene.game.TextAt(hint + "/Label"), "Keine Munition: hier auffüllen");
}

TEST_F(ShotgunTest, AShotHitsWithPowerFiftyAndForceFiftyThousand) {
  Start();
  platform::GameObject* o = scene.game.World().CreateObject("Target");
  o->SetTag("WoodenBox");
  o->SetPosition({0, test::kEyeHeight, 10});
  o->AddComponent<platform::BoxCollider>();
  auto* body = o->AddComponent<platform::Rigidbody>();
  // Without gravity the box stays in the line of fire until the shot at 1.5 s. Its life of 500
  // outlasts the hit, leaving 500 - 50 = 450 to check.
  body->SetUseGravity(false);
  body->SetMass(1000);
  auto* box = o->AddComponent<WoodenBox>();
  box->life = 500;
  scene.game.RunUntil(1.5);
  EXPECT_TRUE(Tap());
  // Two frames last about 0.033 s, longer than a physics step of 0.02 s, so the force has reached
  // the velocity: 50000 * 0.02 / 1000 = 1.
  scene.game.RunFrames(2);
  EXPECT_EQ(box->life, 450);
  EXPECT_NEAR(body->Velocity().z, 50000 * 0.02f / 1000, 1e-3);
  int impacts = 0;
  // The impact effect is looked for among the target's own children, and each match adds one to
  // the sum.
  for (platform::GameObject* c : o->Children()) impacts += c->Name() == "ImpactShotgun(Clone)";
  EXPECT_EQ(impacts, 1);
}

TEST_F(ShotgunTest, LevelEndHidesTheFlameAndStopsTheAnimationsWhileTheCycleStillCompletes) {
  Start();
  scene.game.RunUntil(1.5);
  ASSERT_TRUE(Tap());
  ASSERT_TRUE(gun->FlameG->ActiveSelf());
  // Ending the level in mid-cycle switches off the flame and both animations at once, but the
  // reload sound and the return to ready must still arrive on time.
  scene.game.Get<FinishPlane>("LevelController")->ResultV(false);
  scene.game.Frame();
  EXPECT_FALSE(gun->FlameG->ActiveSelf());
  EXPECT_FALSE(gun->FireAni->Enabled());
  EXPECT_FALSE(gun->idleAni->Enabled());
  EXPECT_FALSE(gun->isNextFireReady) << "still cycling";
  scene.game.RunUntil(scene.game.Now() + cycle + 0.1);
  EXPECT_EQ(scene.CountSounds("ShotgunReload"), 1) << "the reload still comes";
  EXPECT_TRUE(gun->isNextFireReady) << "the cycle ran to its end";
  EXPECT_EQ(Stored(), 99);
}

}  // namespace
}  // namespace barrage
