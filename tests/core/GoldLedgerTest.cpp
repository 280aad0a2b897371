// The gold ledger, the fire-ammunition bonus and the ammunition refresh, on the real game scene.
#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "platform/ui/Text.h"
#include "support/GameScene.h"
#include "weapons/GatlinBarrel.h"
#include "weapons/ShotBarrel.h"

namespace barrage {
namespace {

using platform::GameObject;
using test::GameScene;

// A scene with the Gatling gun in hand (0.05 s after the start and one frame for its start).
class LedgerTest : public testing::Test {
 protected:
  // The order matters: Load creates the controller and sets the static mCameraScr, and the run to
  // 0.1 s brings the first weapon into BarrelG. A failed ASSERT here keeps the test body from
  // running, so the tests use `controller` without checking it again.
  void SetUp() override {
    game.Load();
    game.RunUntil(0.1);
    controller = Main_Camera::mCameraScr.Get();
    ASSERT_NE(controller, nullptr);
  }

  // Floating texts on the canvas named after `templateName`, oldest first.
  std::vector<GameObject*> Floating(const std::string& templateName) {
    // Only direct children of the canvas are looked at. The "(Clone)" suffix marks an object made
    // from a template, so an object that bears the plain template name is not counted.
    std::vector<GameObject*> out;
    for (GameObject* child : game.Find("Canvas")->Children())
      if (child->Name() == templateName + "(Clone)") out.push_back(child);
    return out;
  }
  // Counts over all the sound events recorded so far, so a test that makes several calls has to
  // compare the counts before and after each one.
  size_t BuffSounds() {
    size_t n = 0;
    for (const auto& e : game.Events("sound"))
      if (e.name == "BuffHit") ++n;
    return n;
  }

  // The scene owns the controller, so the raw pointer below holds only while this scene stays
  // loaded.
  GameScene game;
  Main_Camera* controller = nullptr;
};

// All rows share one scene, and no frame runs between them. What one row leaves behind is still
// there for the next, which is why each row sets its own balance and counts differences.
TEST_F(LedgerTest, AmountsByStartingBalance) {
  struct Case {
    int32_t start, amount, gold;
    bool gain;  // sound and floating text
  };
  // The saturating row by its numbers: 2147483000 + 950 is 2147483950, which is 303 over the
  // largest 32-bit value, so the balance stops at 2147483647. The last row adds the smallest
  // 32-bit value to 1 and gets -2147483647, which still fits. That amount is written as a
  // subtraction because 2147483648 by itself doesn't fit an int.
  const Case cases[] = {
      {100, 0, 100, false},
      {0, -1, 0, false},
      {1, -1, 0, false},
      {100, 950, 1050, true},
      {5, -10, -5, false},  // no lower clamp: callers check first
      {-3, -1, -3, false},
      // The balance saturates at the top of its 32 bits instead of wrapping round.
      {2147483000, 950, 2147483647, true},
      {2147483647, 1, 2147483647, true},
      {1, -2147483647 - 1, -2147483647, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + " << c.amount);
    Main_Camera::Gold = c.start;
    // With the key removed first, finding it afterwards proves that this very call stored the
    // balance, even for an amount of 0.
    game.Prefs().Delete(saved::kGold);
    const size_t soundsBefore = BuffSounds();
    const size_t textsBefore = Floating("AddGoldsText").size();
    controller->OnGoldConsumpAndAdd(c.amount);
    EXPECT_EQ(Main_Camera::Gold, c.gold);
    ASSERT_TRUE(game.Prefs().Has(saved::kGold)) << "every call stores the balance";
    EXPECT_EQ(game.Prefs().Get(saved::kGold), c.gold);
    EXPECT_EQ(BuffSounds() - soundsBefore, c.gain ? 1u : 0u);
    EXPECT_EQ(Floating("AddGoldsText").size() - textsBefore, c.gain ? 1u : 0u);
  }
}

TEST_F(LedgerTest, GainShowsItsTextForOneSecond) {
  controller->OnGoldConsumpAndAdd(950);
  // The call itself doesn't advance the game's clock, so this is the moment the text appeared, and
  // its lifetime is measured from here.
  const double shownAt = game.Now();
  const auto texts = Floating("AddGoldsText");
  ASSERT_EQ(texts.size(), 1u);
  // The handle turns false once the object is destroyed. The raw pointer in `texts` can't show
  // that and must not be used after the text has gone.
  const platform::Handle<GameObject> text(texts[0]);
  EXPECT_EQ(text->GetComponent<platform::Text>()->text, "$ x 950");
  // The one-shot plays on the music source, so it follows the music volume.
  const auto sounds = game.Events("sound");
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back().object, "Player/MainCamera");
  EXPECT_EQ(sounds.back().args[0], "once");

  // The two times close in on the end of the text's life: still there at 0.98 s, gone at 1.0 s.
  game.RunUntil(shownAt + 0.98);
  EXPECT_TRUE(text);
  game.RunUntil(shownAt + 1.0);
  EXPECT_FALSE(text);
}

// Index 0 is the shotgun, and the 0.1 s gives the switch time to put it in BarrelG.
TEST_F(LedgerTest, FireBuffWithAnotherWeaponInHandOnlyStoresTheCount) {
  controller->SwitchWeapons(0);
  game.RunUntil(game.Now() + 0.1);
  auto* shotgun = controller->BarrelG->GetComponent<ShotBarrel>();
  ASSERT_NE(shotgun, nullptr);
  ASSERT_EQ(controller->BarrelG->Name(), "WeaponShotgun(Clone)");
  // Both counts are stored after the switch, when the shotgun has already read its own. A wrong
  // refresh would turn its 100 shells into 7, while the fire count goes from 20 to 20 + 150 = 170.
  game.Prefs().Set(saved::kBulletFireAttCount, 20);
  // A refresh of the shotgun would read these shells.
  game.Prefs().Set(saved::kBulletCountShot, 7);

  controller->bulletFireBuff(150);
  EXPECT_EQ(game.Prefs().Get(saved::kBulletFireAttCount), 170);
  EXPECT_EQ(shotgun->bulletCount, 100) << "only a Gatling gun in hand re-reads its counts";
  const auto texts = Floating("AddbulletFire");
  ASSERT_EQ(texts.size(), 1u);
  // This text sits on the first child of the floating object, unlike the gold text, whose Text is
  // on the object itself.
  EXPECT_EQ(texts[0]->Child(0)->GetComponent<platform::Text>()->text, " x 150");
  EXPECT_EQ(BuffSounds(), 1u);
  EXPECT_EQ(Main_Camera::Gold, 100);

  controller->bulletFireBuff(150);
  EXPECT_EQ(game.Prefs().Get(saved::kBulletFireAttCount), 320) << "adds to what is stored";

  controller->SwitchWeapons(1);
  game.RunUntil(game.Now() + 0.1);
  auto* gun = controller->BarrelG->GetComponent<GatlinBarrel>();
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->bulletFireAttCount, 320) << "read when the gun next comes into hand";
}

// The Gatling gun re-reads both counts from the store when fire ammunition is picked up.
TEST_F(LedgerTest, FireBuffWithTheGatlingGunInHandMakesItReread) {
  // No frame runs between the call and the checks, so the re-read has to happen inside
  // bulletFireBuff. The 1234 is put in the store behind the gun's back, so the gun can only get it
  // by reading the store again.
  auto* gun = controller->BarrelG->GetComponent<GatlinBarrel>();
  ASSERT_NE(gun, nullptr);
  game.Prefs().Set(saved::kBulletFireAttCount, 20);
  game.Prefs().Set(saved::kBulletCount, 1234);
  controller->bulletFireBuff(150);
  EXPECT_EQ(gun->bulletFireAttCount, 170);
  EXPECT_EQ(gun->bulletCount, 1234) << "both counts, at once";
}

TEST_F(LedgerTest, FireBuffStartsFromZeroWhenNothingIsStored) {
  controller->bulletFireBuff(150);
  EXPECT_EQ(game.Prefs().Get(saved::kBulletFireAttCount), 150);
}

// 2147483600 + 150 would be 103 over the largest 32-bit value, so the stored count stops at that
// value.
TEST_F(LedgerTest, FireBuffSaturatesTheStoredCount) {
  game.Prefs().Set(saved::kBulletFireAttCount, 2147483600);
  controller->bulletFireBuff(150);
  EXPECT_EQ(game.Prefs().Get(saved::kBulletFireAttCount), 2147483647);
}

TEST_F(LedgerTest, RefreshOfTheWeaponInHandReachesItAfterFourTenths) {
  auto* gun = controller->BarrelG->GetComponent<GatlinBarrel>();
  ASSERT_NE(gun, nullptr);
  ASSERT_EQ(gun->bulletCount, 9999);
  // A newly made gun would also read 1234 from the store, so the count alone can't tell a refresh
  // from a replacement. Comparing this handle at the end can.
  const platform::Handle<GameObject> inHand = controller->BarrelG;
  game.Prefs().Set(saved::kBulletCount, 1234);  // bought in the dialog
  const double asked = game.Now();
  controller->AssetsRefresh();
  game.RunUntil(asked + 0.38);
  EXPECT_EQ(gun->bulletCount, 9999) << "not refreshed yet";
  game.RunUntil(asked + 0.4);
  EXPECT_EQ(gun->bulletCount, 1234) << "the gun re-read its count";
  EXPECT_EQ(controller->BarrelG, inHand) << "the same weapon stays in hand";
}

// The Gatling gun, index 1, is in hand, so the stored 2 differs from it and the refresh becomes a
// switch. tmpWeaInx has the new index at once, while the weapon object is checked after 0.1 s.
TEST_F(LedgerTest, RefreshWithAnotherStoredWeaponBringsThatWeaponIn) {
  game.Prefs().Set(saved::kWeaponsInx, 2);  // chosen in the store
  controller->AssetsRefresh();
  EXPECT_EQ(controller->tmpWeaInx, 2);
  game.RunUntil(game.Now() + 0.1);
  ASSERT_TRUE(controller->BarrelG);
  EXPECT_EQ(controller->BarrelG->Name(), "WeaponLaser(Clone)");
}

// The scene's start has stored index 1, so the key has to be deleted to get the absent case. It
// then reads as 0, the shotgun's index.
TEST_F(LedgerTest, RefreshReadsAnAbsentIndexAsTheShotgun) {
  game.Prefs().Delete(saved::kWeaponsInx);
  controller->AssetsRefresh();
  game.RunUntil(game.Now() + 0.1);
  ASSERT_TRUE(controller->BarrelG);
  EXPECT_EQ(controller->BarrelG->Name(), "WeaponShotgun(Clone)");
}

}  // namespace
}  // namespace barrage
