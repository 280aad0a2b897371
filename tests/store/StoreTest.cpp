// The weapon store scene headless: the display, buying and choosing weapons, the pages, the
// ammunition dialog and the gold shortage dialog over the store, leaving for the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/automation/Paths.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "store/BuyingBulletUI.h"
#include "store/GoldInadequateUI.h"
#include "store/StoreScr.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::GameObject;

// Root of the paths below. The recharge screen is its sibling under `StoreRoot`, which is why the
// tests can find the two active or hidden independently.
constexpr const char* kPanel = "StoreRoot/StorePanel";

// Drives the store from outside: `Open` prepares the static page, the balance and the preferences
// and then loads the scene, `Tap` and `Wait` play the user, and the remaining helpers read labels,
// dialogs and preferences back. Weapons go by index throughout: 0 the shotgun, 1 the Gatling gun,
// 2 the laser. Pages do too: 0 the display, 1 the ammunition, 2 the owned weapons.
class StoreSceneTest : public testing::Test {
 protected:
  // Loads the store opening on `page` with `gold` (the stored balance the game scene would have
  // read), optionally owning the Gatling gun as every game start makes it.
  void Open(int32_t page, int32_t gold, bool gatlingOwned = true) {
    // Everything is set before `Load`, because the scene takes the page, the balance and the owned
    // weapons from here as it starts. The gold goes both to the static and to the preferences so
    // that the two agree, as they do after a game.
    FinishPlane::OpenStorePageInx = page;
    Main_Camera::Gold = gold;
    game.Prefs().Set(saved::kGold, gold);
    if (gatlingOwned) game.Prefs().Set(saved::IsBuyKey("Gatling gun"), 1);
    game.Load("Store");
    game.RunFrames(2);  // the start, then the panel's own first frame
  }
  StoreScr* Store() { return game.Get<StoreScr>("StoreRoot"); }
  GameObject* Panel() { return game.Find(kPanel); }
  // A press and release at the centre of the element, through the pointer routing.
  void Tap(const std::string& path) {
    // The path is looked up anew on each call, so a tap never uses an element of a dialog that has
    // since been removed. A failed ASSERT here leaves only `Tap`; the calling test runs on.
    GameObject* element = FindPath(game.World(), path);
    ASSERT_NE(element, nullptr) << path;
    ASSERT_TRUE(element->ActiveInHierarchy()) << path << " is hidden";
    const auto centre = platform::ScreenCenterOf(*element);
    ASSERT_TRUE(centre) << path;
    // Only the position is handed over, so the press goes to whatever the UI finds at that point
    // and obeys `interactable`. Calling the handler directly would skip both.
    auto* ui = game.World().GetSystem<platform::UiSystem>();
    ui->PointerDown(0, *centre);
    ui->PointerUp(0, *centre);
  }
  void Wait(double seconds) { game.RunUntil(game.Now() + seconds); }
  // The store's dialogs of one kind: copies named "<template>(Clone)" under the store panel.
  int Dialogs(const std::string& name) {
    // A removed object can still be listed among the children for a while, so those marked for
    // removal are not counted.
    int n = 0;
    for (GameObject* child : Panel()->Children())
      if (child->Name() == name + "(Clone)" && !child->IsMarkedForRemoval()) ++n;
    return n;
  }
  // Gives the first live copy, or null when there is none; `Dialogs` tells whether there are more.
  GameObject* Dialog(const std::string& name) {
    for (GameObject* child : Panel()->Children())
      if (child->Name() == name + "(Clone)" && !child->IsMarkedForRemoval()) return child;
    return nullptr;
  }
  std::string Shown(const std::string& panelPath) {
    return game.TextAt(std::string(kPanel) + "/" + panelPath);
  }
  // Gives a number even where nothing was stored, so tests that care about an absent key ask `Has`
  // instead.
  int Stored(const std::string& key) { return game.Prefs().Get(key); }

  test::GameScene game;
};

TEST_F(StoreSceneTest, TheDisplayStepsThroughTheWeaponsAndWrapsAtBothEnds) {
  Open(0, 100);
  // A weapon change takes 0.35 s, so 0.4 s lets it finish. The same wait follows the later steps
  // through the display.
  Wait(0.4);
  StoreScr* store = Store();
  ASSERT_TRUE(store->TmpWeaponCloneG);
  EXPECT_EQ(store->TmpWeaponCloneG->Name(), "DisplayShotgun(Clone)");
  EXPECT_EQ(store->TmpWeaponCloneG->Parent(), game.Find("Showroom/Stand"));
  EXPECT_EQ(Shown("PageWeapons/NameText"), ".800 Shotgun");
  EXPECT_EQ(Shown("PageWeapons/PriceText"), "$ 350,000");
  EXPECT_EQ(Shown("WeaponButton/Label"), "Get");

  // Index 0 steps back to 2, the last weapon. Had the second press counted as well, the index
  // would end at 1.
  Tap(std::string(kPanel) + "/Prev");
  game.Frame();
  EXPECT_EQ(Shown("PageWeapons/NameText"), "") << "the name clears while the change runs";
  Tap(std::string(kPanel) + "/Prev");  // within 0.35 s: ignored
  Wait(0.4);
  EXPECT_EQ(store->dwInx, 2);
  EXPECT_EQ(Shown("PageWeapons/NameText"), "Ion laser cannon");
  EXPECT_EQ(Shown("PageWeapons/PriceText"), "$ 10,000,000");
  EXPECT_EQ(store->TmpWeaponCloneG->Name(), "DisplayLaser(Clone)");

  // Forward from 2 wraps to 0, and the next press reaches 1, the Gatling gun that `Open` marks as
  // owned.
  Tap(std::string(kPanel) + "/NextWeapon");
  Wait(0.4);
  EXPECT_EQ(store->dwInx, 0);
  Tap(std::string(kPanel) + "/NextWeapon");
  Wait(0.4);
  EXPECT_EQ(Shown("PageWeapons/NameText"), "Gatling gun");
  EXPECT_EQ(Shown("WeaponButton/Label"), "Use") << "owned from the first game start";
  // Each change puts a new model on the stand, so the old one has to go: after all the steps
  // exactly one live model may remain.
  int models = 0;
  for (GameObject* child : game.Find("Showroom/Stand")->Children())
    if (!child->IsMarkedForRemoval()) ++models;
  EXPECT_EQ(models, 1);
}

// A balance to open the store with, and whether it pays for the shotgun.
struct PriceCase {
  int32_t gold;
  bool buys;
};

class WeaponPriceTest : public StoreSceneTest, public testing::WithParamInterface<PriceCase> {};

// The shotgun costs 350,000: a balance equal to the price is not enough, one gold more buys it.
TEST_P(WeaponPriceTest, PayingForTheShotgun) {
  // `buys` splits the test after the common part: a refusal must leave gold, preferences and sheet
  // untouched, a purchase must change all three.
  const PriceCase c = GetParam();
  Open(0, c.gold);
  Wait(0.4);
  Tap(std::string(kPanel) + "/WeaponButton");
  game.Frame();
  EXPECT_FALSE(game.Find("Showroom/Stand")->ActiveSelf()) << "the sheet replaces the stand";
  EXPECT_TRUE(game.Find(std::string(kPanel) + "/PageWeapons/WeaBuyUI/Sheet0")->ActiveInHierarchy());
  Tap(std::string(kPanel) + "/PayGold");
  game.Frame();
  const std::string key = saved::IsBuyKey(".800 Shotgun");
  if (!c.buys) {
    EXPECT_EQ(Dialogs("GoldInadequateUI"), 1);
    // The dialog is a copy placed under the panel, and a zero local position means it sits at the
    // panel's own origin instead of keeping an offset.
    EXPECT_EQ(Dialog("GoldInadequateUI")->LocalPosition(), platform::Vector3::Zero());
    EXPECT_EQ(Main_Camera::Gold, c.gold);
    EXPECT_EQ(Stored(saved::kGold), c.gold);
    EXPECT_FALSE(game.Prefs().Has(key));
    // An accepted purchase closes the sheet within 0.15 s, so a sheet still open after 0.2 s was
    // not closed late either.
    Wait(0.2);
    EXPECT_TRUE(game.Find(std::string(kPanel) + "/PageWeapons/WeaBuyUI")->ActiveSelf())
        << "the sheet stays";
    return;
  }
  EXPECT_EQ(Dialogs("GoldInadequateUI"), 0);
  // 350,001 - 350,000 = 1. The static and the preference are checked separately because the
  // purchase has to update both.
  EXPECT_EQ(Main_Camera::Gold, 1);
  EXPECT_EQ(Stored(saved::kGold), 1);
  EXPECT_TRUE(game.Prefs().Has(key));
  // Amounts are padded to two digits: 1 reads "$ 01" and 0 reads "$ 00", while 100 stays "$ 100".
  // Both badges are rewritten although neither page is the one on show.
  EXPECT_EQ(Shown("PageAmmo/GoldBadge/MyGoldsButText"), "$ 01");
  EXPECT_EQ(Shown("PageMine/GoldBadge/MyGoldsMyText"), "$ 01");
  Wait(0.15);
  EXPECT_FALSE(game.Find(std::string(kPanel) + "/PageWeapons/WeaBuyUI")->ActiveSelf());
  EXPECT_TRUE(game.Find("Showroom/Stand")->ActiveSelf());
  EXPECT_EQ(Shown("WeaponButton/Label"), "Use");
  EXPECT_FALSE(game.Prefs().Has(saved::kWeaponsInx)) << "buying does not put it in hand";
  // The same button that opened the sheet now chooses the weapon, since it is owned: index 0 is
  // stored.
  Tap(std::string(kPanel) + "/WeaponButton");
  EXPECT_EQ(Stored(saved::kWeaponsInx), 0);
}

// The two sides of the strict comparison, one gold apart. The ammunition dialog differs: there a
// balance equal to the price is enough.
INSTANTIATE_TEST_SUITE_P(Balances, WeaponPriceTest,
                         testing::Values(PriceCase{350000, false}, PriceCase{350001, true}));

TEST_F(StoreSceneTest, TheSheetClosesWithoutBuyingAndAnOwnedWeaponIsChosenForTheNextGame) {
  Open(0, 100);
  Wait(0.4);
  Tap(std::string(kPanel) + "/WeaponButton");
  game.Frame();
  Tap(std::string(kPanel) + "/CloseSheet");
  game.Frame();
  EXPECT_TRUE(game.Find("Showroom/Stand")->ActiveSelf());
  EXPECT_FALSE(game.Find(std::string(kPanel) + "/PageWeapons/WeaBuyUI")->ActiveSelf());
  // The key is absent, not merely unchanged: opening and closing the sheet must write no choice.
  EXPECT_FALSE(game.Prefs().Has(saved::kWeaponsInx));

  Tap(std::string(kPanel) + "/NextWeapon");
  Wait(0.4);
  // The Gatling gun is owned, so this press stores index 1 and must not open the sheet, which the
  // last check confirms.
  Tap(std::string(kPanel) + "/WeaponButton");
  game.Frame();
  EXPECT_EQ(Stored(saved::kWeaponsInx), 1);
  EXPECT_FALSE(game.Find(std::string(kPanel) + "/PageWeapons/WeaBuyUI")->ActiveSelf());
}

// The stored choice of weapon reads "In use", on the display's button and on its owned row; the
// other owned weapons read "Use" and choose themselves.
TEST_F(StoreSceneTest, TheChosenWeaponReadsInUseOnTheDisplayAndOnItsRow) {
  // Together with `Open`'s default this leaves weapons 1 and 2 owned and only the shotgun to be
  // bought, so the three labels "Get", "In use" and "Use" come up in one round of the display.
  game.Prefs().Set(saved::IsBuyKey("Ion laser cannon"), 1);
  game.Prefs().Set(saved::kWeaponsInx, 1);  // a game played with the Gatling gun leaves this
  Open(0, 100);
  Wait(0.4);
  const std::string button = std::string(kPanel) + "/WeaponButton";
  EXPECT_EQ(Shown("WeaponButton/Label"), "Get") << "the shotgun is not owned";
  Tap(std::string(kPanel) + "/NextWeapon");
  Wait(0.4);
  EXPECT_EQ(Shown("WeaponButton/Label"), "In use");
  Tap(std::string(kPanel) + "/NextWeapon");
  Wait(0.4);
  EXPECT_EQ(Shown("WeaponButton/Label"), "Use");
  Tap(button);
  // A single frame, not the 0.4 s wait: the label has to change on the press itself and not with
  // the next weapon change.
  game.Frame();
  EXPECT_EQ(Stored(saved::kWeaponsInx), 2);
  EXPECT_EQ(Shown("WeaponButton/Label"), "In use") << "at once, on the same press";

  const std::string rows = "PageMine/PersonalContent/Row";
  // Builds the path from the row number, which is the weapon index, and looks the button up on
  // each call; row 2 gives ".../Row2/Use".
  const auto useButton = [&](int row) {
    return game.Get<platform::Button>(std::string(kPanel) + "/" + rows + std::to_string(row) +
                                      "/Use");
  };
  Tap(std::string(kPanel) + "/Tab2");
  game.Frame();
  EXPECT_EQ(Shown(rows + "1/Use/Label"), "Use");
  EXPECT_EQ(Shown(rows + "2/Use/Label"), "In use");
  // The row in use is the one that cannot be pressed. Choosing another must swap both buttons, or
  // the player could never return to the first weapon.
  EXPECT_TRUE(useButton(1)->interactable);
  EXPECT_FALSE(useButton(2)->interactable);

  Tap(std::string(kPanel) + "/" + rows + "1/Use");
  game.Frame();
  EXPECT_EQ(Stored(saved::kWeaponsInx), 1);
  EXPECT_EQ(Shown(rows + "1/Use/Label"), "In use");
  EXPECT_EQ(Shown(rows + "2/Use/Label"), "Use");
  EXPECT_FALSE(useButton(1)->interactable);
  EXPECT_TRUE(useButton(2)->interactable);
  Tap(std::string(kPanel) + "/" + rows + "1/Use");  // in use: the press does nothing
  game.Frame();
  EXPECT_EQ(Stored(saved::kWeaponsInx), 1);

  // The display kept weapon 2 while the choice moved to 1 on another page, so the label has to be
  // worked out again when page 0 comes back.
  Tap(std::string(kPanel) + "/Tab0");  // the laser is still on show, no longer the choice
  Wait(0.4);
  EXPECT_EQ(Shown("WeaponButton/Label"), "Use");
}

// A scene of its own for each language: one World at a time.
TEST(StoreInUse, InThePlayersLanguageAndTheUkrainianStoresEnglish) {
  // The two labels expected for one language: for an owned weapon, and for the one in hand.
  struct Case {
    const char* language;
    const char* use;
    const char* inUse;
  };
  // The two labels are translated independently: German keeps the English "Use" but has its own
  // words for "In use", and Ukrainian keeps both in English.
  for (const Case& c : {Case{"Japanese", "使用", "使用中"}, Case{"German", "Use", "Im Einsatz"},
                        Case{"Ukrainian", "Use", "In use"}}) {
    SCOPED_TRACE(c.language);
    // Declared inside the loop, so each scene is destroyed before the next is built.
    test::GameScene scene;
    platform::SetLanguageOverride(c.language);
    FinishPlane::OpenStorePageInx = 2;
    scene.Prefs().Set(saved::IsBuyKey("Gatling gun"), 1);
    scene.Prefs().Set(saved::IsBuyKey(".800 Shotgun"), 1);
    // Weapons 0 and 1 are owned and 0 is in hand, so row 0 must show the label in use and row 1
    // the other.
    scene.Prefs().Set(saved::kWeaponsInx, 0);
    scene.Load("Store");
    scene.RunUntil(0.1);
    // The override outlives the scene, so it is cleared as soon as the labels are written. They
    // keep their text, and the checks below still read the chosen language.
    platform::SetLanguageOverride("");
    const std::string rows = std::string(kPanel) + "/PageMine/PersonalContent/Row";
    EXPECT_EQ(scene.TextAt(rows + "0/Use/Label"), c.inUse);
    EXPECT_EQ(scene.TextAt(rows + "1/Use/Label"), c.use);
  }
}

TEST_F(StoreSceneTest, PagesShowTheirContentsTheBalanceAndOnlyTheOwnedWeapons) {
  // With the Gatling gun from `Open` this makes weapons 1 and 2 owned, so row 0 is the one that
  // has to stay hidden.
  game.Prefs().Set(saved::IsBuyKey("Ion laser cannon"), 1);
  Open(1, 1234);
  StoreScr* store = Store();
  EXPECT_TRUE(Panel()->ActiveSelf());
  EXPECT_FALSE(game.Find("StoreRoot/RechargeUI")->ActiveSelf());
  EXPECT_TRUE(game.Find(std::string(kPanel) + "/PageAmmo")->ActiveSelf());
  EXPECT_FALSE(game.Find(std::string(kPanel) + "/PageWeapons")->ActiveSelf());
  EXPECT_EQ(Shown("PageAmmo/GoldBadge/MyGoldsButText"), "$ 1,234");
  // Longer than the 0.35 s after which a model appears, so a delayed one would have shown up by
  // now.
  Wait(0.5);
  EXPECT_FALSE(store->TmpWeaponCloneG) << "no model until page 0 is chosen";

  Tap(std::string(kPanel) + "/Tab2");
  game.Frame();
  EXPECT_EQ(Shown("PageMine/GoldBadge/MyGoldsMyText"), "$ 1,234");
  const std::string rows = std::string(kPanel) + "/PageMine/PersonalContent/Row";
  EXPECT_FALSE(game.Find(rows + "0")->ActiveSelf());
  EXPECT_TRUE(game.Find(rows + "1")->ActiveSelf());
  EXPECT_TRUE(game.Find(rows + "2")->ActiveSelf());
  EXPECT_EQ(store->previousPageInx, 2);

  Tap(std::string(kPanel) + "/Tab0");
  Wait(0.4);
  ASSERT_TRUE(store->TmpWeaponCloneG);
  // Kept to compare identities at the end: an equal name would not tell the same model from a
  // fresh copy.
  GameObject* model = store->TmpWeaponCloneG.Get();
  EXPECT_EQ(model->Name(), "DisplayShotgun(Clone)");
  // Leaving page 0 hides the model; coming back shows the same one 0.35 s later.
  Tap(std::string(kPanel) + "/Tab1");
  game.Frame();
  EXPECT_FALSE(model->ActiveSelf());
  Tap(std::string(kPanel) + "/Tab0");
  // 0.3 s falls short of the 0.35 s delay and the further 0.1 s passes it, so the two checks
  // enclose the moment the model returns.
  Wait(0.3);
  EXPECT_FALSE(model->ActiveSelf());
  Wait(0.1);
  EXPECT_TRUE(model->ActiveSelf());
  EXPECT_EQ(store->TmpWeaponCloneG.Get(), model);
}

TEST_F(StoreSceneTest, ANegativePageOpensTheRechargeScreenAlone) {
  Open(-1, 100);
  // Leaves time for the display's delayed model, which must not be made when the panel is never
  // shown.
  Wait(0.5);
  EXPECT_TRUE(game.Find("StoreRoot/RechargeUI")->ActiveSelf());
  EXPECT_FALSE(Panel()->ActiveSelf());
  EXPECT_FALSE(Store()->TmpWeaponCloneG);
}

TEST_F(StoreSceneTest, TheTopAndTaskButtonsReachTheLeaderboardTheMakersAppsAndTheRechargeScreen) {
  Open(2, 100);
  Tap(std::string(kPanel) + "/Leaderboard");
  // Only the last event is compared, because the log may hold earlier ones from the services.
  const auto services = game.Events("services");
  ASSERT_FALSE(services.empty());
  EXPECT_EQ(services.back().name, "showLeaderboard");
  Tap(std::string(kPanel) + "/PageMine/TaskCard/MoreApps");
  const auto opened = game.Events("open");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, "https://play.google.com/store/apps/developer?id=Barrage+Games")
      << "the address in the settings";

  Tap(std::string(kPanel) + "/Recharge");
  game.Frame();
  EXPECT_TRUE(game.Find("StoreRoot/RechargeUI")->ActiveSelf());
  EXPECT_TRUE(Panel()->ActiveSelf()) << "the store stays beneath it";
}

TEST_F(StoreSceneTest, CloseLeavesForTheGameScene) {
  Open(1, 100);
  Tap(std::string(kPanel) + "/Close");
  game.Frame();
  ASSERT_NE(FindPath(game.World(), "LevelController"), nullptr) << "the game scene is loaded";
  // The store is replaced, not covered: its root must be gone once the game scene is there.
  EXPECT_EQ(FindPath(game.World(), "StoreRoot"), nullptr);
}

// --- the ammunition dialog in the store ---

struct AmmoCase {
  // Picks the ammunition, and with it the `Ammo` button, the group size and the group price: 10
  // for 150 gold, 1,000 for 420 and 1,000 for 1,000.
  int32_t type;
  // The preference that holds the count of this type.
  std::string key;
  int32_t plus;              // plus presses after opening
  std::string units, price;  // what the dialog shows then
  int32_t gold;              // the balance
  int32_t bought;            // units stored by the payment; 0: too little gold
  int32_t stored;            // the stored count after it, from nothing stored before
};

class AmmoDialogTest : public StoreSceneTest, public testing::WithParamInterface<AmmoCase> {};

// The dialog opens at one group, so `plus` presses ask for plus + 1 groups: two presses on type 1
// give 3 x 1,000 = 3,000 units for 3 x 420 = 1,260 gold.
TEST_P(AmmoDialogTest, GroupsPricesAndTheStoredCount) {
  const AmmoCase c = GetParam();
  Open(1, c.gold);
  Tap(std::string(kPanel) + "/Ammo" + std::to_string(c.type));
  game.Frame();
  ASSERT_EQ(Dialogs("BuyingBulletUI"), 1);
  const std::string dialog = std::string(kPanel) + "/BuyingBulletUI(Clone)";
  for (int i = 0; i < c.plus; ++i) Tap(dialog + "/Plus");
  EXPECT_EQ(game.TextAt(dialog + "/Total"), c.units);
  EXPECT_EQ(game.TextAt(dialog + "/Price"), c.price);
  Tap(dialog + "/Pay");
  game.Frame();
  // The refused case. Its wait of 0.3 s is twice the delay after which a paid dialog is removed,
  // so the dialog that remains was not merely slow to go.
  if (c.bought == 0) {
    EXPECT_EQ(Dialogs("GoldInadequateUI"), 1) << "opened beside the dialog, under the panel";
    EXPECT_EQ(Dialog("GoldInadequateUI")->LocalPosition(), platform::Vector3::Zero());
    EXPECT_EQ(Main_Camera::Gold, c.gold);
    EXPECT_FALSE(game.Prefs().Has(c.key));
    Wait(0.3);
    EXPECT_EQ(Dialogs("BuyingBulletUI"), 1) << "it stays open";
    EXPECT_EQ(game.TextAt(dialog + "/Price"), c.price);
    return;
  }
  EXPECT_EQ(Dialogs("GoldInadequateUI"), 0);
  EXPECT_EQ(Main_Camera::Gold, 0) << "a balance equal to the price is enough";
  EXPECT_EQ(Stored(saved::kGold), 0);
  // With nothing stored the purchase adds to a default that differs by type: 100 + 10 shells,
  // 9,999 + 3,000 bullets, and 0 + 2,000 for type 2.
  EXPECT_EQ(Stored(c.key), c.stored) << "an absent count is the weapon's own default";
  EXPECT_EQ(Shown("PageAmmo/GoldBadge/MyGoldsButText"), "$ 00");
  EXPECT_EQ(Shown("PageMine/GoldBadge/MyGoldsMyText"), "$ 00");
  // Checks at 0.1 s and 0.2 s enclose the removal at 0.15 s.
  Wait(0.1);
  EXPECT_EQ(Dialogs("BuyingBulletUI"), 1);
  Wait(0.1);
  EXPECT_EQ(FindPath(game.World(), dialog), nullptr) << "removed 0.15 s after the payment";
}

// Types 0, 1 and 2 are each paid with the exact price. Type 1 comes once more with 1,259 gold, one
// short of it.
INSTANTIATE_TEST_SUITE_P(
    Types, AmmoDialogTest,
    testing::Values(AmmoCase{0, "_bulletCount_Shot", 0, "10", "$ 150", 150, 10, 100 + 10},
                    AmmoCase{1, "_bulletCount", 2, "3,000", "$ 1,260", 1260, 3000, 9999 + 3000},
                    AmmoCase{1, "_bulletCount", 2, "3,000", "$ 1,260", 1259, 0, 0},
                    AmmoCase{2, "_bulletFireAttCount", 1, "2,000", "$ 2,000", 2000, 2000, 2000}));

TEST_F(StoreSceneTest, APurchaseAddsToAStoredCountAndMinusStopsAtOneGroup) {
  // A stored count takes the place of the 9,999 default: 250 + 1,000 = 1,250 afterwards.
  game.Prefs().Set(saved::kBulletCount, 250);
  Open(1, 5000);
  Tap(std::string(kPanel) + "/Ammo1");
  game.Frame();
  const std::string dialog = std::string(kPanel) + "/BuyingBulletUI(Clone)";
  // One up and two down from the opening amount go 1, 2, 1, 1: the last press must not reach 0,
  // where the order would be empty and free.
  Tap(dialog + "/Plus");
  Tap(dialog + "/Minus");
  Tap(dialog + "/Minus");
  EXPECT_EQ(game.Get<BuyingBulletUI>(dialog)->buyAmount, 1);
  EXPECT_EQ(game.TextAt(dialog + "/Total"), "1,000");
  EXPECT_EQ(game.TextAt(dialog + "/Price"), "$ 420");
  Tap(dialog + "/Pay");
  EXPECT_EQ(Stored(saved::kBulletCount), 1250);
  EXPECT_EQ(Main_Camera::Gold, 4580);
}

// However many groups are asked for, the price and the units stay true numbers: the dialog stops
// at the most groups whose price and units a 32-bit count holds, a balance below the price buys
// nothing, and a stored count near the top stays at the top.
TEST_F(StoreSceneTest, HugeOrdersNeverWrapThePriceNorGiveGold) {
  // One order: `groups` is added to the opening group in one call, a negative `storedBefore` means
  // that no count is stored, and `maxGroups` is the expected limit.
  struct Case {
    int32_t type;
    int32_t gold;
    int32_t groups;  // asked for in one press
    int32_t storedBefore;
    int32_t maxGroups;  // where the dialog stops
    bool buys;
  };
  // The tighter of units and price sets the limit. Bullets reach it by units, 2,147,483,647 /
  // 1,000 = 2,147,483 groups, before their price of 420 does; shells reach it by price, at 150
  // gold against 10 units.
  const Case cases[] = {
      // 5,113,203 groups of bullets would cost 2,147,545,260: past 32 bits.
      {1, 100, 5113202, -1, 2147483647 / 1000, false},
      {1, 2147483647, 5113202, 2147480000, 2147483647 / 1000, true},
      {0, 100, 2147483647, -1, 2147483647 / 150, false},
      {2, 2147483647, 2147483647, 1000, 2147483647 / 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", " << c.groups << " groups");
    test::GameScene& scene = game;
    const std::string key = c.type == 0   ? "_bulletCount_Shot"
                            : c.type == 1 ? "_bulletCount"
                                          : "_bulletFireAttCount";
    // All cases share one scene and its preferences, so the count left by the case before has to
    // go first.
    scene.Prefs().Delete(key);
    if (c.storedBefore >= 0) scene.Prefs().Set(key, c.storedBefore);
    Open(1, c.gold);
    scene.Get<StoreScr>("StoreRoot")->OnGetBullet(c.type);
    scene.Frame();
    const std::string dialogPath = std::string(kPanel) + "/BuyingBulletUI(Clone)";
    auto* dialog = scene.Get<BuyingBulletUI>(dialogPath);
    ASSERT_NE(dialog, nullptr);
    // Called directly, since no tap asks for millions of groups at once. The same method serves
    // both signs, and the limit has to hold for a single large step as well as for the extra one
    // after it.
    dialog->OnAddOrReduce(c.groups);
    dialog->OnAddOrReduce(1);  // one more at the end changes nothing
    EXPECT_EQ(dialog->buyAmount, c.maxGroups);
    // Worked out in 64 bits, so the expected price cannot wrap together with the value it checks.
    const int64_t price = int64_t{c.maxGroups} * dialog->groupPirce[c.type];
    EXPECT_EQ(dialog->tmpPirce, price);
    // A price that wrapped to a negative number would show as a minus sign in the label.
    EXPECT_EQ(scene.TextAt(dialogPath + "/Price").find('-'), std::string::npos)
        << scene.TextAt(dialogPath + "/Price");
    dialog->OnDefray();
    if (!c.buys) {
      EXPECT_EQ(Main_Camera::Gold, c.gold) << "a purchase never gives gold";
      EXPECT_EQ(scene.Prefs().Get(saved::kGold), c.gold);
      EXPECT_FALSE(scene.Prefs().Has(key));
      continue;
    }
    // In the second case the price is 2,147,483 x 420 = 901,942,860, which leaves 1,245,540,787
    // gold. In the last it is 2,147,483,000, which leaves 647.
    EXPECT_EQ(Main_Camera::Gold, c.gold - price);
    EXPECT_EQ(scene.Prefs().Get(saved::kGold), c.gold - price);
    // The last case adds 2,147,483,000 units to 1,000, which is past the 32-bit maximum, so the
    // count is held there instead of turning negative.
    EXPECT_EQ(scene.Prefs().Get(key), 2147483647) << "the stored count stays at the top";
  }
}

// A second press of Pay before the sheet closes finds the weapon owned and charges nothing.
TEST_F(StoreSceneTest, AWeaponIsBoughtOnceHoweverOftenPayIsPressed) {
  // Enough for two shotguns: after the first payment 350,001 is left, which still exceeds the
  // price. Only the check for an owned weapon can stop a second charge.
  Open(0, 700001);
  Wait(0.4);
  Tap(std::string(kPanel) + "/WeaponButton");
  game.Frame();
  Tap(std::string(kPanel) + "/PayGold");
  Tap(std::string(kPanel) + "/PayGold");
  game.Frame();
  Store()->OnGoldsPay();
  EXPECT_EQ(Main_Camera::Gold, 350001);
  EXPECT_EQ(Stored(saved::kGold), 350001);
  EXPECT_EQ(Dialogs("GoldInadequateUI"), 0) << "nothing to refuse either";
  Wait(0.15);
  EXPECT_FALSE(game.Find(std::string(kPanel) + "/PageWeapons/WeaBuyUI")->ActiveSelf());
  EXPECT_EQ(Shown("WeaponButton/Label"), "Use");
  // Once more with the sheet closed, where the handler can still be called although its button is
  // hidden.
  Store()->OnGoldsPay();
  EXPECT_EQ(Main_Camera::Gold, 350001);
}

// A run that begins in the store (`--scene Store`) has loaded no game scene: the store reads the
// stored balance itself, shows it and spends from it.
TEST_F(StoreSceneTest, AStoreEnteredFirstShowsAndSpendsTheStoredBalance) {
  // `Open` is not used here because it sets the static balance itself. Here only the preference
  // holds 20,000,000, so the store has to fetch it.
  FinishPlane::OpenStorePageInx = 1;
  ASSERT_EQ(Main_Camera::Gold, 100) << "the balance of a fresh run";
  game.Prefs().Set(saved::kGold, 20000000);
  game.Load("Store");
  game.RunFrames(2);
  EXPECT_EQ(Main_Camera::Gold, 20000000);
  EXPECT_EQ(Shown("PageAmmo/GoldBadge/MyGoldsButText"), "$ 20,000,000");
  Tap(std::string(kPanel) + "/Ammo1");
  game.Frame();
  Tap(std::string(kPanel) + "/BuyingBulletUI(Clone)/Pay");
  // One group of bullets: 20,000,000 - 420 = 19,999,580. Spending from the static's first value of
  // 100 would have been refused.
  EXPECT_EQ(Stored(saved::kGold), 20000000 - 420);
  EXPECT_EQ(Main_Camera::Gold, 20000000 - 420);
}

TEST_F(StoreSceneTest, TheDialogsCloseAndTheShortageDialogLeadsToTheRechargeScreen) {
  // 10 gold is below the price of each type, so each payment in this test opens the shortage
  // dialog.
  Open(1, 10);
  const std::string dialog = std::string(kPanel) + "/BuyingBulletUI(Clone)";
  const std::string shortage = std::string(kPanel) + "/GoldInadequateUI(Clone)";
  Tap(std::string(kPanel) + "/Ammo2");
  game.Frame();
  Tap(dialog + "/Pay");
  game.Frame();
  Wait(0.05);
  EXPECT_EQ(game.TextAt(shortage + "/Title"), "Golds Inadequate");
  EXPECT_EQ(game.TextAt(shortage + "/Confirm/Label"), "Confirm");
  EXPECT_EQ(game.TextAt(shortage + "/GetItNow/Label"), "Get it Now");
  Tap(shortage + "/Confirm");
  // The log holds a single sound for the whole run so far, so the taps before this one played
  // none.
  EXPECT_EQ(game.Events("sound").size(), 1u) << "the click";
  Wait(0.1);
  EXPECT_EQ(Dialogs("GoldInadequateUI"), 1);
  Wait(0.1);
  EXPECT_EQ(Dialogs("GoldInadequateUI"), 0) << "removed 0.15 s after the press";
  EXPECT_FALSE(game.Find("StoreRoot/RechargeUI")->ActiveSelf());

  // The ammunition dialog outlived the shortage dialog and its removal, and closing it must cost
  // nothing.
  Tap(dialog + "/Close");
  Wait(0.2);
  EXPECT_EQ(Dialogs("BuyingBulletUI"), 0);
  EXPECT_EQ(Main_Camera::Gold, 10);

  Tap(std::string(kPanel) + "/Ammo0");
  game.Frame();
  Tap(dialog + "/Pay");
  game.Frame();
  Tap(shortage + "/GetItNow");
  game.Frame();
  EXPECT_TRUE(game.Find("StoreRoot/RechargeUI")->ActiveSelf());
  EXPECT_TRUE(Panel()->ActiveSelf()) << "over the store panel";
  // "Get it Now" removes its own dialog after the same delay as "Confirm", while the recharge
  // screen opens at once.
  Wait(0.2);
  EXPECT_EQ(Dialogs("GoldInadequateUI"), 0);
  EXPECT_EQ(Dialogs("BuyingBulletUI"), 1) << "the ammunition dialog stays beneath";
}

// --- language ---

struct LanguageCase {
  // Given to the language override, and also used as the name of the test instance, so it may hold
  // only letters, digits and underscores.
  std::string language;
  std::vector<std::string> names;   // by weapon index
  std::vector<std::string> labels;  // Get, Use, Rate, Task, Done
  std::vector<std::string> dialog;  // title, Confirm, Get it Now
};

class StoreLanguageTest : public StoreSceneTest, public testing::WithParamInterface<LanguageCase> {
 protected:
  // Runs even when an ASSERT ends the test early, so the language cannot leak into the next test.
  ~StoreLanguageTest() override { platform::SetLanguageOverride(""); }
};

TEST_P(StoreLanguageTest, LabelsNamesAndTheShortageDialog) {
  const LanguageCase c = GetParam();
  // Set before the scene loads, because the labels are written as the store starts.
  platform::SetLanguageOverride(c.language);
  Open(2, 100);
  Wait(0.05);
  EXPECT_EQ(Shown("PageMine/TaskCard/RateRow/Label"), c.labels[2]);
  EXPECT_EQ(Shown("PageMine/TaskCard/TaskTitle"), c.labels[3]);
  EXPECT_EQ(Shown("PageMine/TaskCard/Done/Label"), c.labels[4]);
  // The label can be read while its page is hidden. The sheet's pay button and the ammunition
  // strip share the word of the "Get" button.
  EXPECT_EQ(Shown("PayGold/Label"), c.labels[0]);
  EXPECT_EQ(Shown("Ammo1/GetStrip/Label"), c.labels[0]);

  Tap(std::string(kPanel) + "/Tab0");
  Wait(0.4);
  EXPECT_EQ(Shown("PageWeapons/NameText"), c.names[0]);
  EXPECT_EQ(Shown("WeaponButton/Label"), c.labels[0]);
  Tap(std::string(kPanel) + "/NextWeapon");
  Wait(0.4);
  EXPECT_EQ(Shown("PageWeapons/NameText"), c.names[1]);
  EXPECT_EQ(Shown("WeaponButton/Label"), c.labels[1]);

  Tap(std::string(kPanel) + "/WeaponButton");  // owned: chooses it
  // Goes on to weapon 2, which is not owned and costs 10,000,000: with 100 gold the payment must
  // end in the shortage dialog.
  Tap(std::string(kPanel) + "/NextWeapon");
  Wait(0.4);
  Tap(std::string(kPanel) + "/WeaponButton");
  game.Frame();
  Tap(std::string(kPanel) + "/PayGold");
  // The dialog opens with the template's English text and translates it a moment later. The checks
  // at 0.02 s and 0.07 s see the two states.
  Wait(0.02);
  const std::string shortage = std::string(kPanel) + "/GoldInadequateUI(Clone)";
  EXPECT_EQ(game.TextAt(shortage + "/Title"), "Golds Inadequate") << "the template's text at first";
  Wait(0.05);
  EXPECT_EQ(game.TextAt(shortage + "/Title"), c.dialog[0]);
  EXPECT_EQ(game.TextAt(shortage + "/Confirm/Label"), c.dialog[1]);
  EXPECT_EQ(game.TextAt(shortage + "/GetItNow/Label"), c.dialog[2]);
}

// Estonian has no translation and falls back to English throughout. Ukrainian shows that the
// store's labels and the dialog's texts are looked up separately: the first stay English, the
// second do not.
INSTANTIATE_TEST_SUITE_P(
    Languages, StoreLanguageTest,
    testing::Values(LanguageCase{"English",
                                 {".800 Shotgun", "Gatling gun", "Ion laser cannon"},
                                 {"Get", "Use", "Rate", "Task", "Done"},
                                 {"Golds Inadequate", "Confirm", "Get it Now"}},
                    LanguageCase{"Japanese",
                                 {".800 散弾銃", "ガトリングガン", "イオンレーザー砲"},
                                 {"得る", "使用", "評価", "タスク", "完了"},
                                 {"金貨がない", "確認", "得る"}},
                    // The Ukrainian store keeps its English labels; only the weapon names change.
                    LanguageCase{"Ukrainian",
                                 {".800 дробовик", "Пістолет Гатлінг", "Іонна лазерна гармата"},
                                 {"Get", "Use", "Rate", "Task", "Done"},
                                 {"Відсутність золотих монет", "Підтвердьте", "Отримати"}},
                    LanguageCase{"Estonian",
                                 {".800 Shotgun", "Gatling gun", "Ion laser cannon"},
                                 {"Get", "Use", "Rate", "Task", "Done"},
                                 {"Golds Inadequate", "Confirm", "Get it Now"}}),
    [](const testing::TestParamInfo<LanguageCase>& info) { return info.param.language; });

TEST_F(StoreSceneTest, TheFirstShortageDialogOfARussianRunHasABoldTitle) {
  platform::SetLanguageOverride("Russian");
  Open(0, 100);
  Wait(0.4);
  Tap(std::string(kPanel) + "/WeaponButton");
  game.Frame();
  Tap(std::string(kPanel) + "/PayGold");
  Wait(0.1);
  // The handler is called without a tap, so the dialog lying over the sheet plays no part in it.
  Store()->OnGoldsPay();  // a second dialog of the same run, the first one still open
  Wait(0.1);
  // Cleared before the ASSERTs below, which could otherwise leave the test with Russian still set.
  platform::SetLanguageOverride("");
  std::vector<GoldInadequateUI*> dialogs;
  // The children come in the order they were added, so `dialogs[0]` is the one opened first.
  for (GameObject* child : Panel()->Children())
    if (auto* d = child->GetComponent<GoldInadequateUI>()) dialogs.push_back(d);
  ASSERT_EQ(dialogs.size(), 2u);
  ASSERT_TRUE(dialogs[0]->OpenSans_Bold);
  // The font is compared with the dialog's own `OpenSans_Bold`. The second dialog gets the Russian
  // title too but keeps its font, so the text and the bold font do not depend on each other.
  EXPECT_EQ(dialogs[0]->texts[0]->font, dialogs[0]->OpenSans_Bold);
  EXPECT_NE(dialogs[1]->texts[0]->font, dialogs[1]->OpenSans_Bold) << "only the one that chose";
  EXPECT_EQ(dialogs[1]->texts[0]->text, "Недостаток золотых монет");
  EXPECT_EQ(dialogs[1]->texts[1]->font, nullptr);
}

}  // namespace
}  // namespace barrage
