// The Gatling gun on the real game scene: spin-up, fire-attribute bullets before normal ones with
// their power and force, the empty sound and blink, counts written only when a burst ends, the
// launch top-up, the spin-down and the level's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/automation/Paths.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Light.h"
#include "platform/ui/Text.h"
#include "player/PlayerScene.h"
#include "store/BuyingBulletUI.h"
#include "targets/WoodenBox.h"
#include "weapons/EmptyGunHint.h"
#include "weapons/GatlinBarrel.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Vector3;
using test::PlayerScene;

class GatlingTest : public testing::Test {
 protected:
  // Stored counts (absent when negative) before the scene starts.
  void Start(int32_t bullets = -1, int32_t fireBullets = -1) {
    if (bullets >= 0) scene.game.Prefs().Set("_bulletCount", bullets);
    if (fireBullets >= 0) scene.game.Prefs().Set("_bulletFireAttCount", fireBullets);
    scene.Start();
    gun = scene.Weapon<GatlinBarrel>();
    ASSERT_NE(gun, nullptr);
  }
  // Past the launch top-up, the gun re-reads the stored counts as they are.
  void PastLaunch() {
    scene.game.RunUntil(5.1);
    gun->AssetsRefresh();
  }
  // A heavy floating box straight ahead that every spread ray hits.
  GameObject* Target() {
    GameObject* o = scene.game.World().CreateObject("Target");
    o->SetTag("WoodenBox");
    o->SetPosition({0, test::kEyeHeight, 12});
    o->SetLocalScale({4, 4, 1});
    o->AddComponent<platform::BoxCollider>();
    auto* body = o->AddComponent<platform::Rigidbody>();
    body->SetUseGravity(false);
    body->SetMass(1000);
    body->SetConstraints(platform::RigidbodyConstraints::FreezeRotation);
    o->AddComponent<WoodenBox>()->life = 100000;
    return o;
  }
  int Attached(GameObject* o, const std::string& name) {
    int n = 0;
    for (GameObject* c : o->Children()) n += c->Name() == name;
    return n;
  }
  std::string Text(const platform::Handle<platform::Text>& t) { return t ? t->text : "<none>"; }
  bool Stored(const char* key) { return scene.game.Prefs().Has(key); }
  int32_t StoredValue(const char* key) { return scene.game.Prefs().Get(key); }

  PlayerScene scene;
  GatlinBarrel* gun = nullptr;
};

TEST_F(GatlingTest, FreshInstallationHas9999BulletsAndNoFireGroup) {
  Start();
  EXPECT_EQ(gun->bulletCount, 9999);
  EXPECT_EQ(gun->bulletFireAttCount, 0);
  EXPECT_FALSE(gun->isFireAttribute);
  EXPECT_EQ(Text(gun->bulletText), "9,999");
  ASSERT_TRUE(gun->UIShowCloneT);
  EXPECT_FALSE(gun->UIShowCloneT->Child(2)->ActiveSelf()) << "fire bullets cannot be bought here";
  EXPECT_FLOAT_EQ(scene.Mover()->m_MoveSpeed, 25);
  EXPECT_EQ(scene.Controller()->BarrelG.Get(), gun->gameObject());
}

TEST_F(GatlingTest, BarrelSpinsUpForFifteenStepsBeforeTheFirstShot) {
  Start();
  // The press reaches the gun in the next frame's input, at that frame's time: the steps are due
  // from it.
  scene.PressFire(true);
  scene.game.Frame();  // the first step runs at once
  const double pressed = scene.game.Now();
  float previous = gun->rotateSpeed;
  EXPECT_GT(previous, 0);
  EXPECT_LT(previous, 35);
  // Steps every 0.02 s; the 16th step (0.30 s after the press) is the first that fires.
  while (scene.game.Now() + 1.0 / 60 < pressed + 0.29) {
    scene.game.Frame();
    EXPECT_GE(gun->rotateSpeed, previous) << "spinning up";
    previous = gun->rotateSpeed;
    EXPECT_EQ(gun->bulletCount, 9999)
        << "no shot while spinning up, at " << scene.game.Now() - pressed;
    EXPECT_FALSE(gun->FlameG->ActiveSelf());
  }
  scene.game.RunUntil(pressed + 0.31);
  EXPECT_EQ(gun->bulletCount, 9998) << "the 16th step fires";
  EXPECT_FLOAT_EQ(gun->rotateSpeed, 40);
  EXPECT_TRUE(gun->FlameG->ActiveSelf()) << "the burst is under way";
  scene.game.RunUntil(pressed + 0.31 + 1.0);
  EXPECT_EQ(gun->bulletCount, 9998 - 50) << "one bullet every 0.02 s";
}

TEST_F(GatlingTest, ReleaseDuringSpinUpFiresNothingWritesNothingAndFreezesTheBarrel) {
  Start();
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.1);
  scene.PressFire(false);
  scene.game.Frame();
  const float frozen = gun->rotateSpeed;
  EXPECT_GT(frozen, 0);
  scene.game.RunUntil(scene.game.Now() + 1);
  EXPECT_FLOAT_EQ(gun->rotateSpeed, frozen) << "no spin-down without a burst";
  EXPECT_EQ(gun->bulletCount, 9999);
  EXPECT_FALSE(Stored("_bulletCount"));
  EXPECT_EQ(scene.CountSounds("GatlingSpinDown"), 0);
}

TEST_F(GatlingTest, FireAttributeBulletsGoFirstWithTheirPowerAndForceThenNormalOnes) {
  Start(10, 3);
  PastLaunch();
  GameObject* target = Target();
  auto* box = target->GetComponent<WoodenBox>();
  auto* body = target->GetComponent<platform::Rigidbody>();
  EXPECT_TRUE(gun->isFireAttribute);
  EXPECT_TRUE(gun->UIShowCloneT->Child(2)->ActiveSelf());
  EXPECT_EQ(Text(gun->bulletFireText), "03");
  EXPECT_EQ(gun->power, 5);
  EXPECT_EQ(gun->bulletForce, 2300);

  scene.PressFire(true);
  scene.game.Frame();  // the press arrives, and the first step runs
  scene.game.RunUntil(scene.game.Now() + 0.3 + 3 * 0.02);  // spin-up, then the three fire bullets
  EXPECT_EQ(gun->bulletFireAttCount, 0);
  EXPECT_EQ(gun->bulletCount, 10);
  EXPECT_EQ(box->life, 100000 - 3 * 5);
  EXPECT_EQ(Attached(target, "ImpactFire(Clone)"), 3);
  EXPECT_EQ(Attached(target, "ImpactBullet(Clone)"), 0);

  scene.game.RunUntil(scene.game.Now() + 1);  // the ten normal bullets, then empty
  EXPECT_EQ(gun->bulletCount, 0);
  EXPECT_FALSE(gun->isFireAttribute);
  EXPECT_EQ(gun->power, 1);
  EXPECT_EQ(gun->bulletForce, 600);
  EXPECT_EQ(gun->ImpactEffInx, 0);
  EXPECT_FALSE(gun->UIShowCloneT->Child(2)->ActiveSelf());
  EXPECT_EQ(box->life, 100000 - 15 - 10);
  EXPECT_EQ(Attached(target, "ImpactBullet(Clone)"), 10);
  // Each shot pushes once in force mode: three with 2300, ten with 600.
  EXPECT_NEAR(body->Velocity().z, (3 * 2300 + 10 * 600) * 0.02f / 1000, 1e-3);
}

TEST_F(GatlingTest, EmptyGunPlaysTheEmptySoundEndsTheBurstWritesZerosAndBlinksThePanel) {
  Start(1, 0);
  PastLaunch();
  scene.PressFire(true);
  scene.game.Frame();  // the press arrives, and the first step runs
  scene.game.RunUntil(scene.game.Now() + 0.3);
  ASSERT_EQ(gun->bulletCount, 0) << "the one bullet";
  EXPECT_TRUE(gun->FlameG->ActiveSelf());
  scene.game.RunUntil(scene.game.Now() + 0.05);  // the next step finds both counts empty
  EXPECT_EQ(scene.CountSounds("GatlingEmpty"), 1);
  EXPECT_EQ(scene.CountSounds("GatlingSpinDown"), 1) << "the burst ended";
  EXPECT_FALSE(gun->FlameG->ActiveSelf());
  EXPECT_TRUE(Stored("_bulletCount"));
  EXPECT_EQ(StoredValue("_bulletCount"), 0);
  EXPECT_EQ(StoredValue("_bulletFireAttCount"), 0);
  GameObject* panel = gun->UIShowCloneT.Get();
  EXPECT_TRUE(panel->ActiveSelf());
  scene.game.RunUntil(scene.game.Now() + 0.07);
  EXPECT_FALSE(panel->ActiveSelf()) << "hidden 0.05 s after";
  scene.game.RunUntil(scene.game.Now() + 0.05);
  EXPECT_TRUE(panel->ActiveSelf()) << "and shown again";

  // Pressing again repeats it as soon as the barrel is back at speed (it has barely slowed).
  scene.PressFire(false);
  scene.game.Frame();
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.1);
  EXPECT_EQ(scene.CountSounds("GatlingEmpty"), 2);
  EXPECT_EQ(scene.CountSounds("GatlingSpinDown"), 1) << "no burst was under way this time";
}

// The last bullet fired, the panel points at its bullets' top-up: the buy button ringed and
// "Out of ammo: top up here" above it, until bought bullets reach the gun.
TEST_F(GatlingTest, AnEmptyGunPointsToItsTopUpUntilItHasBulletsAgain) {
  Start(3, 0);
  PastLaunch();
  GameObject* buy = gun->UIShowCloneT->Child(1);
  GameObject* hint = buy->GetComponentInChildren<EmptyGunHint>(true)->gameObject();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->ActiveInHierarchy()) << "three bullets left";
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.5);  // spin-up, then the three shots
  ASSERT_EQ(gun->bulletCount, 0);
  EXPECT_TRUE(hint->ActiveInHierarchy()) << "shown with the last shot";
  EXPECT_EQ(Text(gun->bulletText), "00");
  EXPECT_EQ(
      scene.game.TextAt("Canvas/WeaponsUIShowPos/GatlingPanel(Clone)/BuyBullets/EmptyHint/Label"),
      "Out of ammo: top up here");
  scene.PressFire(false);
  scene.game.RunUntil(scene.game.Now() + 0.5);
  EXPECT_TRUE(hint->ActiveInHierarchy()) << "stays while the gun is empty";

  Main_Camera::Gold = 1000;
  gun->OnClickBuyBullet();
  scene.game.Frame();
  scene.game.Find("Canvas/BuyingBulletUI(Clone)")->GetComponent<BuyingBulletUI>()->OnDefray();
  scene.game.RunUntil(scene.game.Now() + 0.5);
  EXPECT_EQ(gun->bulletCount, 1000);
  EXPECT_FALSE(hint->ActiveInHierarchy()) << "gone once bullets are back";
}

// Fire-attribute bullets left keep the gun from being empty.
TEST_F(GatlingTest, FireBulletsAloneAreNotAnEmptyGun) {
  Start(0, 2);
  PastLaunch();
  GameObject* hint = gun->UIShowCloneT->GetComponentInChildren<EmptyGunHint>(true)->gameObject();
  EXPECT_FALSE(hint->ActiveInHierarchy());
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.5);
  EXPECT_EQ(gun->bulletFireAttCount, 0);
  EXPECT_TRUE(hint->ActiveInHierarchy());
}

TEST_F(GatlingTest, CountsAreWrittenOnlyWhenABurstEnds) {
  Start();
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 1);
  EXPECT_LT(gun->bulletCount, 9999);
  EXPECT_FALSE(Stored("_bulletCount")) << "not while firing";
  scene.PressFire(false);
  scene.game.Frame();
  EXPECT_EQ(StoredValue("_bulletCount"), gun->bulletCount);
  EXPECT_EQ(StoredValue("_bulletFireAttCount"), 0);
  EXPECT_EQ(scene.CountSounds("GatlingSpinDown"), 1);

  // The barrel spins down: by a fortieth of its speed every step, so it slows fast and comes to
  // rest for good only once the speed is too small to shrink further.
  scene.game.RunUntil(scene.game.Now() + 3);
  EXPECT_LT(gun->rotateSpeed, 40 * 0.1f);
  EXPECT_GT(gun->rotateSpeed, 0);
  EXPECT_TRUE(gun->IsInvoking("InertiaRunning"));
  scene.game.RunUntil(scene.game.Now() + 100);
  EXPECT_EQ(gun->rotateSpeed, 0);
  EXPECT_FALSE(gun->IsInvoking("InertiaRunning")) << "at rest";
}

TEST(GatlingLaunchTest, TopUpRaisesLowCountsInMemoryDuringTheFirstFiveSeconds) {
  struct Case {
    int32_t stored;
    double refreshAt;  // seconds of game time after launch the gun reads its counts
    double pausedFor;  // seconds out of focus before that, which game time does not count
    int32_t inMemory;
  };
  for (const Case& c : {Case{250, 0, 0, 300}, Case{299, 0, 0, 300}, Case{300, 0, 0, 300},
                        Case{400, 0, 0, 400}, Case{250, 6, 0, 250}, Case{250, 1, 6, 300}}) {
    SCOPED_TRACE(testing::Message()
                 << c.stored << " at " << c.refreshAt << " after a pause of " << c.pausedFor);
    PlayerScene s;
    s.game.Prefs().Set("_bulletCount", c.stored);
    s.Start();
    if (c.pausedFor > 0) {
      s.game.World().SetFocused(false);
      s.game.RunUntil(s.game.Now() + c.pausedFor);
      s.game.World().SetFocused(true);
      // Losing focus paused the level; the player resumes it from the pause menu.
      ASSERT_TRUE(s.game.World().Paused());
      platform::SendMessage(platform::FindPath(s.game.World(), "PauseMenu"), "Resume");
    }
    if (c.refreshAt > 0) {
      s.game.RunUntil(c.refreshAt + c.pausedFor);
      ASSERT_LT(std::abs(platform::Time::time() - c.refreshAt), 0.2);
      s.Controller()->SwitchWeapons(1);  // a fresh gun reads the counts again
      s.game.RunUntil(c.refreshAt + c.pausedFor + 0.2);
    }
    auto* g = s.Weapon<GatlinBarrel>();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->bulletCount, c.inMemory);
    EXPECT_EQ(s.game.Prefs().Get("_bulletCount"), c.stored) << "only in memory";
    EXPECT_EQ(g->bulletText->text, std::to_string(c.inMemory));
  }
}

TEST_F(GatlingTest, ToppedUpCountIsWrittenMinusTheBulletsFiredWhenTheFirstBurstEnds) {
  Start(250);
  ASSERT_EQ(gun->bulletCount, 300);
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.3 + 0.5);
  scene.PressFire(false);
  scene.game.Frame();
  const int fired = 300 - gun->bulletCount;
  EXPECT_GT(fired, 20);
  EXPECT_EQ(StoredValue("_bulletCount"), 300 - fired);
}

TEST_F(GatlingTest, BurstStopsWhenTheLevelEndsAndItsCountsAreStored) {
  Start();
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.6);
  ASSERT_TRUE(gun->FlameG->ActiveSelf());
  scene.game.Get<FinishPlane>("LevelController")->ResultV(false);
  scene.game.Frame();
  const int32_t count = gun->bulletCount;
  ASSERT_LT(count, 9999);
  scene.game.RunUntil(scene.game.Now() + 0.5);
  EXPECT_EQ(gun->bulletCount, count) << "no more shots";
  EXPECT_FALSE(gun->FlameG->ActiveSelf());
  EXPECT_FALSE(gun->IsInvoking("Fireing"));
  EXPECT_FALSE(gun->IsInvoking("InertiaRunning"));
  EXPECT_FALSE(gun->FireingAni->Enabled());
  EXPECT_FALSE(gun->idleAni->Enabled());
  EXPECT_EQ(StoredValue("_bulletCount"), count) << "a burst cut short by the level's end is stored";
  EXPECT_EQ(StoredValue("_bulletFireAttCount"), 0);
}

// However a burst ends - a weapon switch, the game scene left for the store - the stored counts
// are what the gun had; a gun that fired nothing writes nothing. A scene of its own for each case
// (the fixture's would be a second World).
TEST(GatlingBurstTest, ABurstCutShortBySwitchingOrLeavingIsStored) {
  for (const bool leaveScene : {false, true}) {
    SCOPED_TRACE(leaveScene ? "the scene left" : "a weapon switch");
    PlayerScene s;
    s.game.Prefs().Set("_bulletFireAttCount", 40);
    s.Start();
    auto* g = s.Weapon<GatlinBarrel>();
    ASSERT_NE(g, nullptr);
    s.PressFire(true);
    s.game.RunUntil(s.game.Now() + 0.3 + 1.0);
    const int32_t bullets = g->bulletCount;
    ASSERT_EQ(g->bulletFireAttCount, 0);
    ASSERT_LT(bullets, 9999);
    // Both between frames, so the gun fires no further step: the switch tells the gun at once,
    // and the store scene replaces the game scene as the end of a frame would.
    if (leaveScene) {
      FinishPlane::OpenStorePageInx = 1;
      s.game.Load("Store");
      ASSERT_NE(FindPath(s.game.World(), "StoreRoot"), nullptr);
    } else {
      s.Controller()->SwitchWeapons(0);
    }
    EXPECT_EQ(s.game.Prefs().Get("_bulletCount"), bullets);
    EXPECT_EQ(s.game.Prefs().Get("_bulletFireAttCount"), 0);
  }
  PlayerScene idle;
  idle.game.Prefs().Set("_bulletCount", 250);
  idle.Start();
  idle.Controller()->SwitchWeapons(0);
  idle.game.RunUntil(idle.game.Now() + 0.1);
  EXPECT_EQ(idle.game.Prefs().Get("_bulletCount"), 250) << "the launch top-up stays in memory";
}

// A fire-ammunition pickup mid-burst adds its bullets to what the gun has; the bullets of the
// burst stay spent.
TEST_F(GatlingTest, PickupDuringABurstAddsFireBulletsAndKeepsTheSpentOnes) {
  Start(5000);
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.3 + 0.7);
  const int32_t left = gun->bulletCount;
  ASSERT_LT(left, 5000);
  scene.Controller()->bulletFireBuff(150);
  EXPECT_EQ(gun->bulletCount, left) << "the bullets of this burst are not handed back";
  EXPECT_EQ(gun->bulletFireAttCount, 150);
  EXPECT_TRUE(gun->isFireAttribute);
  EXPECT_EQ(gun->power, 5);
  scene.game.RunUntil(scene.game.Now() + 0.5);
  scene.Controller()->bulletFireBuff(150);  // a second pickup while the first one's are firing
  const int32_t fireLeft = gun->bulletFireAttCount;
  EXPECT_GT(fireLeft, 150);
  EXPECT_LT(fireLeft, 300);
  scene.PressFire(false);
  scene.game.Frame();
  EXPECT_EQ(StoredValue("_bulletCount"), left);
  EXPECT_EQ(StoredValue("_bulletFireAttCount"), fireLeft);
}

// Bullets bought mid-burst reach the gun 0.4 s later on top of what it has by then.
TEST_F(GatlingTest, BulletsBoughtDuringABurstAddToWhatTheGunHas) {
  Start(5000);
  PastLaunch();
  Main_Camera::Gold = 1000;
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.3 + 0.5);
  gun->OnClickBuyBullet();
  scene.game.Frame();
  scene.game.Find("Canvas/BuyingBulletUI(Clone)")->GetComponent<BuyingBulletUI>()->OnDefray();
  scene.game.RunUntil(scene.game.Now() + 0.4);
  const int32_t fired = 5000 + 1000 - gun->bulletCount;
  EXPECT_GT(fired, 40) << "the burst went on firing";
  EXPECT_LT(fired, 70);
  scene.PressFire(false);
  scene.game.Frame();
  const int32_t firedInAll = 5000 + 1000 - StoredValue("_bulletCount");
  EXPECT_GE(firedInAll, fired);
  EXPECT_EQ(StoredValue("_bulletCount"), gun->bulletCount);
}

TEST_F(GatlingTest, FirstShotOfABurstPushesThePlayerBack) {
  Start();
  GameObject* player = scene.Player();
  scene.PressFire(true);
  scene.game.Frame();
  const double pressed = scene.game.Now();
  const Vector3 start = player->Position();
  scene.game.RunUntil(pressed + 0.29);
  EXPECT_NEAR(Vector3::Dot(player->Position() - start, player->Forward()), 0, 1e-3)
      << "not while spinning up";
  scene.game.RunUntil(pressed + 0.31);
  // The kick of -3 units per second: its first 0.02 s step moves the body 0.06 back at once.
  EXPECT_LT(Vector3::Dot(player->Position() - start, player->Forward()), -0.059f)
      << "pushed back at once";
}

TEST_F(GatlingTest, AboutOneStepInFiveShowsABulletFlyingFromTheMuzzleForHalfASecond) {
  Start();
  scene.PressFire(true);
  scene.game.RunUntil(scene.game.Now() + 0.35);
  std::vector<platform::Handle<GameObject>> seen;
  std::vector<float> intensities;
  for (int frame = 0; frame < 120; ++frame) {
    scene.game.Frame();
    intensities.push_back(gun->LightsourceLig->intensity);
    for (GameObject* o : scene.game.World().Roots())
      if (o->Name() == "GatlingBullet(Clone)" &&
          std::find(seen.begin(), seen.end(), o) == seen.end())
        seen.emplace_back(o);
  }
  const int shots = 9999 - gun->bulletCount;
  EXPECT_GT(static_cast<int>(seen.size()), shots / 10);
  EXPECT_LT(static_cast<int>(seen.size()), shots / 2);
  for (float i : intensities) {
    EXPECT_GE(i, 0);
    EXPECT_LE(i, 5);
  }
  EXPECT_NE(*std::min_element(intensities.begin(), intensities.end()),
            *std::max_element(intensities.begin(), intensities.end()))
      << "the muzzle light flickers";

  // A fresh bullet flies along the view at 10000 x 0.02 units a second and is gone after 0.5 s.
  const platform::Handle<GameObject> bullet = seen.back();
  ASSERT_TRUE(bullet);
  const Vector3 a = bullet->Position();
  scene.game.RunFrames(3);
  ASSERT_TRUE(bullet);
  EXPECT_GT(Vector3::Dot(bullet->Position() - a, scene.Camera()->Forward()), 150 * 2 / 60.0f);
  scene.game.RunUntil(scene.game.Now() + 0.5);
  EXPECT_FALSE(bullet);
}

TEST_F(GatlingTest, PressDuringTheSpinDownFiresAtOnceWhileTheBarrelIsStillAtSpeed) {
  Start();
  PastLaunch();
  struct Case {
    double afterRelease;  // seconds of spin-down before the next press
    bool firesAtOnce;
  };
  // The spin-down loses 1.5 x the frame time of its speed a step: still 35 or more after 0.05 s,
  // far below after 1 s.
  for (const Case& c : {Case{0.05, true}, Case{1.0, false}}) {
    SCOPED_TRACE(testing::Message() << c.afterRelease << " s after the release");
    scene.PressFire(true);
    scene.game.RunUntil(scene.game.Now() + 0.6);
    scene.PressFire(false);
    scene.game.Frame();
    ASSERT_TRUE(gun->IsInvoking("InertiaRunning"));
    scene.game.RunUntil(scene.game.Now() + c.afterRelease);
    const float speed = gun->rotateSpeed;
    ASSERT_EQ(speed >= 35, c.firesAtOnce) << speed;
    const int32_t before = gun->bulletCount;
    scene.PressFire(true);
    scene.game.Frame();
    EXPECT_FALSE(gun->IsInvoking("InertiaRunning")) << "the press ends the spin-down";
    EXPECT_EQ(gun->bulletCount, before - (c.firesAtOnce ? 1 : 0));
    EXPECT_EQ(gun->FlameG->ActiveSelf(), c.firesAtOnce);
    if (!c.firesAtOnce) {
      EXPECT_GT(gun->rotateSpeed, speed) << "spinning up again from where it was";
    }
    scene.PressFire(false);
    scene.game.Frame();
  }
}

}  // namespace
}  // namespace barrage
