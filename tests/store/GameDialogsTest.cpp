// The ammunition and gold shortage dialogs opened from the weapons' panels in the game scene: the
// purchase reaches the weapon in hand, and "Get it Now" leaves for the store's recharge screen.
#include <gtest/gtest.h>

#include <string>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/automation/Paths.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "store/BuyingBulletUI.h"
#include "store/GoldInadequateUI.h"
#include "store/StoreScr.h"
#include "support/GameScene.h"
#include "weapons/GatlinBarrel.h"

namespace barrage {
namespace {

using platform::GameObject;

class GameDialogsTest : public testing::Test {
 protected:
  // The game scene with the Gatling gun in hand, past the launch top-up and the covering panel
  // (a negative count: nothing stored).
  void Start(int32_t gold, int32_t storedBullets, int32_t storedFireBullets = 0) {
    game.Prefs().Set(saved::kGuide, 1);
    game.Prefs().Set(saved::kGuideText, 1);
    game.Prefs().Set(saved::kGold, gold);
    if (storedBullets >= 0) game.Prefs().Set(saved::kBulletCount, storedBullets);
    game.Prefs().Set(saved::kBulletFireAttCount, storedFireBullets);
    game.Load();
    game.RunUntil(5.5);
    gun = Main_Camera::mCameraScr->BarrelG->GetComponent<GatlinBarrel>();
    ASSERT_NE(gun, nullptr);
  }
  void Tap(const std::string& path) {
    GameObject* element = FindPath(game.World(), path);
    ASSERT_NE(element, nullptr) << path;
    const auto centre = platform::ScreenCenterOf(*element);
    ASSERT_TRUE(centre) << path;
    auto* ui = game.World().GetSystem<platform::UiSystem>();
    ui->PointerDown(0, *centre);
    ui->PointerUp(0, *centre);
  }
  void Wait(double seconds) { game.RunUntil(game.Now() + seconds); }

  test::GameScene game;
  GatlinBarrel* gun = nullptr;
};

TEST_F(GameDialogsTest, BuyingBulletsFromTheGunsPanelRefillsTheGunInHand) {
  Start(1000, 5000);
  Tap("//BuyBullets");
  game.Frame();
  const std::string dialog = "Canvas/BuyingBulletUI(Clone)";
  ASSERT_NE(FindPath(game.World(), dialog), nullptr) << "under the root of the gun's panel";
  EXPECT_EQ(game.TextAt(dialog + "/Total"), "1,000");
  EXPECT_EQ(game.TextAt(dialog + "/Price"), "$ 420");
  Tap(dialog + "/Pay");
  EXPECT_EQ(Main_Camera::Gold, 580);
  EXPECT_EQ(game.Prefs().Get(saved::kGold), 580);
  EXPECT_EQ(game.Prefs().Get(saved::kBulletCount), 6000);
  EXPECT_EQ(gun->bulletCount, 5000);
  Wait(0.45);
  EXPECT_EQ(gun->bulletCount, 6000) << "the gun re-reads its count 0.4 s after the payment";
  EXPECT_EQ(FindPath(game.World(), dialog), nullptr);
}

// A gun that has never stored its count holds its 9,999: bought bullets add to them.
TEST_F(GameDialogsTest, BulletsBoughtBeforeTheFirstBurstAddToTheFreshCount) {
  Start(1000, -1);
  ASSERT_EQ(gun->bulletCount, 9999);
  Tap("//BuyBullets");
  game.Frame();
  Tap("Canvas/BuyingBulletUI(Clone)/Pay");
  EXPECT_EQ(Main_Camera::Gold, 580);
  EXPECT_EQ(game.Prefs().Get(saved::kBulletCount), 10999);
  Wait(0.45);
  EXPECT_EQ(gun->bulletCount, 10999);
  EXPECT_EQ(gun->bulletText->text, "10,999");
}

// The order the audit found: 5,113,203 groups once priced at $ -2,147,422,036 and paid with 100
// gold, which the ledger then added. The dialog stops at a price a 32-bit balance can hold.
TEST_F(GameDialogsTest, AHugeOrderNeverGivesGold) {
  Start(100, 5000);
  Tap("//BuyBullets");
  game.Frame();
  auto* dialog = game.Get<BuyingBulletUI>("Canvas/BuyingBulletUI(Clone)");
  ASSERT_NE(dialog, nullptr);
  dialog->OnAddOrReduce(5113202);
  EXPECT_GT(dialog->tmpPirce, 0);
  Tap("Canvas/BuyingBulletUI(Clone)/Pay");
  EXPECT_EQ(Main_Camera::Gold, 100);
  EXPECT_EQ(game.Prefs().Get(saved::kGold), 100);
  EXPECT_EQ(game.Prefs().Get(saved::kBulletCount), 5000);
  game.Frame();
  EXPECT_NE(FindPath(game.World(), "Canvas/GoldInadequateUI(Clone)"), nullptr);
}

TEST_F(GameDialogsTest, FireBulletsTooDearOpenTheShortageDialogAndGetItNowOpensTheRechargeScreen) {
  Start(999, 5000, 10);  // the fire group, with its buy button, shows while fire bullets are left
  Tap("//BuyFireBullets");
  game.Frame();
  Tap("Canvas/BuyingBulletUI(Clone)/Pay");
  game.Frame();
  const std::string shortage = "Canvas/GoldInadequateUI(Clone)";
  ASSERT_NE(FindPath(game.World(), shortage), nullptr) << "beside the ammunition dialog";
  EXPECT_EQ(game.Prefs().Get(saved::kBulletFireAttCount), 10);
  EXPECT_EQ(Main_Camera::Gold, 999);

  Tap(shortage + "/GetItNow");
  EXPECT_EQ(FinishPlane::OpenStorePageInx, -1);
  game.Frame();
  ASSERT_NE(FindPath(game.World(), "StoreRoot"), nullptr) << "the store scene is loaded";
  game.RunFrames(2);
  EXPECT_TRUE(game.Find("StoreRoot/RechargeUI")->ActiveSelf());
  EXPECT_FALSE(game.Find("StoreRoot/StorePanel")->ActiveSelf());
}

}  // namespace
}  // namespace barrage
