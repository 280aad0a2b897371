// Pickups on the real game scene: coins and fire ammunition collected before and after they land,
// the landing drag set once, and the slow turn.
#include <gtest/gtest.h>

#include "platform/content/Content.h"
#include "platform/physics/Rigidbody.h"
#include "player/PlayerScene.h"
#include "targets/WoodenBox.h"
#include "weapons/DisplayGuns.h"
#include "weapons/GatlinBarrel.h"
#include "weapons/bulletFireScr.h"
#include "weapons/dollarScr.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Vector3;
using test::PlayerScene;

class PickupTest : public testing::Test {
 protected:
  void SetUp() override { scene.Start(); }
  // Returns null after reporting an unknown template name. It uses EXPECT because gtest's ASSERT
  // macros can't be used in a function that returns a value.
  GameObject* Drop(const std::string& templateName, const Vector3& at) {
    GameObject* t = platform::ResourceStore::FindTemplate(templateName);
    EXPECT_NE(t, nullptr) << templateName;
    return t ? platform::Instantiate(t, at, platform::Quaternion::Identity()) : nullptr;
  }
  // Runs until the pickup is gone or `seconds` have passed.
  void RunUntilGone(const platform::Handle<GameObject>& pickup, double seconds) {
    // The time limit keeps a pickup that is never collected from hanging the test; callers check
    // the handle afterwards to tell the two endings apart.
    const double end = scene.game.Now() + seconds;
    while (pickup && scene.game.Now() < end) scene.game.Frame();
  }
  // Holds W until the player's z reaches the target, then lets go. The limit of 30 is compared
  // with the game clock itself, not with the time since this call, so earlier waiting counts
  // against it.
  void WalkTo(float z) {
    scene.Key("W", true);
    while (scene.Player()->Position().z < z && scene.game.Now() < 30) scene.game.Frame();
    scene.Key("W", false);
  }

  PlayerScene scene;
};

TEST_F(PickupTest, CoinGivesNineHundredFiftyGoldWhetherItLandedFirstOrNot) {
  struct Case {
    const char* how;
    Vector3 dropAt;
    bool landsFirst;
  };
  // Both coins fall in the same scene, so the expected gold accumulates from whatever the player
  // starts with: 950 more after the first, 1900 after the second.
  int32_t expected = Main_Camera::Gold;
  for (const Case& c :
       {Case{"falling onto the player", {0, 4, 0}, false}, Case{"lying ahead", {0, 1, 6}, true}}) {
    SCOPED_TRACE(c.how);
    const platform::Handle<GameObject> coin(Drop("PickupGold", c.dropAt));
    auto* script = coin->GetComponent<dollarScr>();
    if (c.landsFirst) {
      // Gives the coin time to fall and settle out of the player's reach, so the landed state and
      // its drag can be read before it is collected.
      scene.game.RunUntil(scene.game.Now() + 1.5);
      ASSERT_TRUE(coin);
      EXPECT_TRUE(script->isLanded);
      EXPECT_FLOAT_EQ(coin->GetComponent<platform::Rigidbody>()->Drag(), 50);
      WalkTo(6);
    }
    RunUntilGone(coin, 3);
    EXPECT_FALSE(coin) << "collected and removed";
    expected += 950;
    EXPECT_EQ(Main_Camera::Gold, expected);
    EXPECT_EQ(scene.game.Prefs().Get("_Gold"), expected);
  }
  EXPECT_EQ(scene.CountSounds("BuffHit"), 2);
}

// The whole road of a coin: a box ahead of the player breaks and rolls until it drops a coin,
// the coin settles, and the player walks into it.
TEST_F(PickupTest, CoinDroppedByABrokenBoxPaysWhenThePlayerWalksIntoIt) {
  const GameObject* level = platform::ResourceStore::Load("Models0");
  ASSERT_NE(level, nullptr);
  const GameObject* boxTemplate = level->Find("DynamicObjects/WoodenBox");
  ASSERT_NE(boxTemplate, nullptr);
  const int32_t before = Main_Camera::Gold;
  platform::Handle<GameObject> coin;
  // What a box drops varies, so up to 100 boxes are broken, one per frame. Drops without dollarScr
  // are destroyed, and the loop ends at the first coin.
  for (int i = 0; i < 100 && !coin; ++i) {
    GameObject* o =
        platform::Instantiate(boxTemplate, {0, 0.5f, 5}, platform::Quaternion::Identity());
    auto* box = o->GetComponent<WoodenBox>();
    box->brokenBox = nullptr;  // no pieces in the way
    // A hit worth the box's full life breaks it in one call, and the drop is then read from clone.
    box->Hiting(box->life);
    GameObject* drop = box->clone.Get();
    if (drop && drop->GetComponent<dollarScr>())
      coin = drop;
    else
      platform::Destroy(drop);
    scene.game.Frame();
  }
  ASSERT_TRUE(coin) << "no box dropped a coin";
  scene.game.RunUntil(scene.game.Now() + 1.0);
  ASSERT_TRUE(coin);
  EXPECT_TRUE(coin->GetComponent<dollarScr>()->isLanded);
  WalkTo(6);
  RunUntilGone(coin, 3);
  EXPECT_FALSE(coin);
  EXPECT_EQ(Main_Camera::Gold, before + 950);
  EXPECT_EQ(scene.game.Prefs().Get("_Gold"), before + 950);
}

TEST_F(PickupTest, SecondTouchOfTheGroundLeavesTheDragAlone) {
  // Dropped off to the side, where the player standing still doesn't collect it.
  const platform::Handle<GameObject> coin(Drop("PickupGold", {5, 1, 5}));
  scene.game.RunUntil(scene.game.Now() + 1.5);
  auto* body = coin->GetComponent<platform::Rigidbody>();
  ASSERT_TRUE(coin->GetComponent<dollarScr>()->isLanded);
  // Zero serves as a marker: if the second landing set the drag again, it would read 50 at the
  // end.
  body->SetDrag(0);
  coin->SetPosition({5, 3, 5});  // lifted and dropped again
  scene.game.RunUntil(scene.game.Now() + 1.5);
  EXPECT_LT(coin->Position().y, 1.0f) << "it fell back down";
  EXPECT_FLOAT_EQ(body->Drag(), 0);
}

TEST_F(PickupTest, FireAmmunitionAddsOneHundredFiftyWhicheverWeaponIsInHandLandedOrNot) {
  struct Case {
    int weapon;
    bool landsFirst;
  };
  scene.game.Prefs().Set("_isBuy.800 Shotgun", 1);
  // The stored count grows by 150 per round over the four rounds, 150, 300, 450, 600, since
  // nothing is fired in between.
  int32_t stored = 0;
  float ahead = 4;
  for (const Case& c : {Case{1, false}, Case{0, false}, Case{1, true}, Case{0, true}}) {
    SCOPED_TRACE(testing::Message() << c.weapon << (c.landsFirst ? " landed" : " falling"));
    scene.Controller()->SwitchWeapons(c.weapon);
    scene.game.RunUntil(scene.game.Now() + 0.2);
    // Read anew each round because WalkTo has moved the player in the landed cases. A falling
    // pickup starts right above the player, a landed one 4 units ahead.
    const Vector3 body = scene.Player()->Position();
    const Vector3 at =
        c.landsFirst ? Vector3(body.x, 1, body.z + ahead) : Vector3(body.x, 4, body.z);
    const platform::Handle<GameObject> pickup(Drop("PickupFire", at));
    if (c.landsFirst) {
      scene.game.RunUntil(scene.game.Now() + 1.5);
      ASSERT_TRUE(pickup);
      EXPECT_TRUE(pickup->GetComponent<bulletFireScr>()->isLanded);
      EXPECT_FLOAT_EQ(pickup->GetComponent<platform::Rigidbody>()->Drag(), 50);
      WalkTo(at.z);
    }
    RunUntilGone(pickup, 3);
    EXPECT_FALSE(pickup);
    stored += 150;
    EXPECT_EQ(scene.game.Prefs().Get("_bulletFireAttCount"), stored);
    // Null when the weapon in hand is a different one; the stored preference is then the only
    // count to check.
    if (auto* gun = scene.Weapon<GatlinBarrel>()) {
      EXPECT_EQ(gun->bulletFireAttCount, stored) << "the gun in hand re-reads its counts";
    }
  }
  EXPECT_EQ(scene.CountSounds("BuffHit"), 4);
}

TEST_F(PickupTest, PickupsTurnSlowlyAndThePictureFacesTheCamera) {
  const platform::Handle<GameObject> coin(Drop("PickupGold", {4, 1, 8}));
  const platform::Handle<GameObject> fire(Drop("PickupFire", {-4, 1, 8}));
  scene.game.RunUntil(scene.game.Now() + 1.5);
  const float heading = coin->EulerAngles().y;
  // One second gives 25 turns of 100 / 60 = 1.67 degrees, about 41.7 in all. The tolerance of 3
  // allows for one turn more or less at the edges of the interval, but not two.
  scene.game.RunUntil(scene.game.Now() + 1.0);
  // 25 turns a second of one frame's time x 100 degrees.
  EXPECT_NEAR(platform::math::DeltaAngle(heading, coin->EulerAngles().y), 25 * 100.0f / 60, 3.0f);
  GameObject* picture = fire->Child(0);
  const Vector3 toCamera = (scene.Camera()->Position() - picture->Position()).Normalized();
  // A dot product above 0.99 means the picture points within about 8 degrees of the camera.
  EXPECT_GT(Vector3::Dot(picture->Forward(), toCamera), 0.99f);
}

TEST_F(PickupTest, DisplayedGunsTurnAtHalfThePickupsRate) {
  GameObject* stand = scene.game.World().CreateObject("Stand");
  stand->AddComponent<DisplayGuns>();
  // Lets the new component get going before the first heading is read.
  scene.game.RunFrames(2);
  const float heading = stand->EulerAngles().y;
  scene.game.RunUntil(scene.game.Now() + 1.0);
  // Each turn is 50 / 60 = 0.83 degrees, about 20.8 over the second, and again the tolerance is
  // less than two turns.
  EXPECT_NEAR(platform::math::DeltaAngle(heading, stand->EulerAngles().y), 25 * 50.0f / 60, 1.5f);
}

}  // namespace
}  // namespace barrage
