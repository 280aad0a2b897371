// Saved progress as the game scene reads and writes it: a fresh installation, stored gold, the
// ownership keys and the weapon-select rows they show.
#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using test::GameScene;

const std::string kGatlingKey = "_isBuyGatling gun";
const std::string kShotgunKey = "_isBuy.800 Shotgun";
const std::string kLaserKey = "_isBuyIon laser cannon";

TEST(SavedProgress, OwnershipKeysAreThePrefixFollowedAtOnceByTheName) {
  EXPECT_EQ(saved::IsBuyKey(Main_Camera::KeyWeaponNames[0]), kShotgunKey);
  EXPECT_EQ(saved::IsBuyKey(Main_Camera::KeyWeaponNames[1]), kGatlingKey);
  EXPECT_EQ(saved::IsBuyKey(Main_Camera::KeyWeaponNames[2]), kLaserKey);
}

TEST(SavedProgress, FreshInstallation) {
  GameScene game;
  game.Load();
  // The creation steps have run before any frame: gold and the Gatling gun's key.
  EXPECT_EQ(Main_Camera::Gold, 100);
  EXPECT_EQ(game.Prefs().Get(kGatlingKey), 1);
  EXPECT_EQ(game.TextAt("Canvas/Countdown"), "05' 00") << "the scene's text until the first tick";

  game.RunUntil(0.0);
  EXPECT_EQ(game.Prefs().Get(saved::kWeaponsInx), 1) << "written when the switch starts, at once";
  EXPECT_EQ(game.TextAt("Canvas/Level"), "Lv 1");
  EXPECT_TRUE(FinishPlane::isRuning);
  EXPECT_TRUE(game.Find("Canvas/WeaponSelect/Row1")->ActiveSelf());
  EXPECT_FALSE(game.Find("Canvas/WeaponSelect/Row0")->ActiveSelf());
  EXPECT_FALSE(game.Find("Canvas/WeaponSelect/Row2")->ActiveSelf());

  game.RunUntil(0.99);
  EXPECT_EQ(game.TextAt("Canvas/Countdown"), "05' 00");
  game.RunUntil(1.0);
  EXPECT_EQ(game.TextAt("Canvas/Countdown"), "04' 59");

  // Nothing else was written: gold and ammunition wait for their first change.
  const auto entries = game.Prefs().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].first, saved::kWeaponsInx);
  EXPECT_EQ(entries[1].first, kGatlingKey);
  EXPECT_FALSE(game.Prefs().Has(saved::kGold));
}

TEST(SavedProgress, StoredGoldReplacesTheBalanceWhenTheControllerIsCreated) {
  Main_Camera::Gold = 7;  // what the store scene left in memory
  GameScene game;
  game.Prefs().Set(saved::kGold, 1234);
  game.Load();
  EXPECT_EQ(Main_Camera::Gold, 1234);
  ASSERT_TRUE(Main_Camera::mCameraScr);
  EXPECT_EQ(Main_Camera::mCameraScr->gameObject(), game.Find("Player/MainCamera"));
}

// Which select rows show, by the ownership keys found at start.
TEST(SavedProgress, SelectRowsShowExactlyTheOwnedWeapons) {
  struct Case {
    std::vector<std::string> owned;
    bool row0, row1, row2;
  };
  const Case cases[] = {
      {{}, false, true, false},
      {{kShotgunKey}, true, true, false},
      {{kLaserKey}, false, true, true},
      {{kShotgunKey, kGatlingKey, kLaserKey}, true, true, true},
      {{"_isBuy800 Shotgun", "_isBuy Gatling gun"}, false, true, false},  // near misses own nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.owned));
    GameScene game;
    for (const std::string& key : c.owned) game.Prefs().Set(key, 1);
    game.Load();
    game.RunUntil(0.0);
    EXPECT_EQ(game.Find("Canvas/WeaponSelect/Row0")->ActiveSelf(), c.row0);
    EXPECT_EQ(game.Find("Canvas/WeaponSelect/Row1")->ActiveSelf(), c.row1);
    EXPECT_EQ(game.Find("Canvas/WeaponSelect/Row2")->ActiveSelf(), c.row2);
    EXPECT_TRUE(game.Prefs().Has(kGatlingKey)) << "rewritten at every start";
  }
}

}  // namespace
}  // namespace barrage
