// Every screen of the game on every screen shape: each screen is brought up in the real scenes,
// then laid out on landscape 4:3, 16:9, 19.5:9 and 21:9 screens, a portrait one, the smallest and
// the largest supported, and phones with a notch, and each layout's dump is checked against the
// layout rules (LayoutRules.h).
//
// A new screen joins by one row in Screens() below: its name, how the game gets there, and the
// rows of buttons or cards that must stay centred whatever is shown in them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "level/Guide.h"
#include "level/PauseMenu.h"
#include "platform/automation/Dump.h"
#include "platform/backend/sdl/DesktopKeys.h"
#include "platform/core/Asset.h"
#include "platform/text/FontSet.h"
#include "platform/text/Typesetter.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiSystem.h"
#include "screens/LayoutRules.h"
#include "services/AdsScr.h"
#include "services/GameCenterManager.h"
#include "store/BuyingBulletUI.h"
#include "store/StoreScr.h"
#include "support/GameScene.h"
#include "weapons/GatlinBarrel.h"

namespace barrage {
namespace {

using platform::GameObject;
using test::GameScene;

// One screen to lay out on: its size in pixels and the insets that its notch or rounded corners
// take from each edge.
struct Shape {
  int width, height;
  platform::SafeAreaInsets safe{};  // left, bottom, right, top
  std::string Name() const {
    std::string n = std::to_string(width) + "x" + std::to_string(height);
    // Insets are named only when there are some, so the same size with and without a notch can be
    // told apart in a failure: "2340x1080" and "2340x1080 inside 132,63,132,0".
    if (!(safe == platform::SafeAreaInsets{}))
      n += " inside " + std::to_string(safe.left) + "," + std::to_string(safe.bottom) + "," +
           std::to_string(safe.right) + "," + std::to_string(safe.top);
    return n;
  }
};

// 4:3, 16:9, 19.5:9 and 21:9 landscape, portrait, the smallest and the largest screens, and
// phones whose notch, rounded corners and home indicator cover part of the edges.
const Shape kShapes[] = {
    {1024, 768},
    {1920, 1080},
    {2340, 1080},
    {2520, 1080},
    {720, 1280},
    {480, 320},
    {3840, 2160},
    {2340, 1080, {132, 63, 132, 0}},
    {1080, 2340, {0, 102, 0, 132}},
};

// Buttons or cards that must stay centred on an element whatever of them is shown.
struct CentredRow {
  // Written as RowOffCentre matches them: a full path, or "//" and the end of one for objects
  // created at run time.
  std::vector<std::string> paths;
  std::string centreOf;
};

// One row of the table. show gets a new GameScene with nothing loaded and must leave the screen
// standing, ready to be laid out.
struct ScreenCase {
  std::string name;
  std::function<void(GameScene&)> show;
  std::vector<CentredRow> rows;
};

// --- getting there ---

void Level(GameScene& game, bool tutorialDone = true) {
  // Set before the scene loads, so that the level starts with the tutorial already behind it.
  if (tutorialDone) game.Prefs().Set("_Guide", 1);
  game.Load();
  game.RunUntil(2.5);  // the covering panel is gone
}

void Result(GameScene& game, bool won) {
  Level(game);
  // Ends the level directly instead of playing it through, then gives the result screen two frames
  // to come up.
  game.Get<FinishPlane>("LevelController")->ResultV(won);
  game.RunFrames(2);
}

void PassTutorialSteps(GameScene& game, int steps) {
  Level(game, false);
  for (int k = 0; k < steps; ++k) {
    // An empty drag event is enough to pass a step. Each step gets a frame before the following
    // one is looked up, and with steps = 0 the first card stays up.
    game.Get<Guide>("Canvas/Tutorial/Step" + std::to_string(k))->OnDrag({});
    game.Frame();
  }
}

void Store(GameScene& game, int page) {
  // This is a static that the store reads as it opens, so it has to be set before the load, and it
  // outlives each GameScene. Pages 0, 1 and 2 are the weapons, the ammunition and the player's own
  // items; -1 brings up the recharge screen alone.
  FinishPlane::OpenStorePageInx = page;
  game.Load("Store");
  game.RunUntil(1.0);  // the weapon on show has come in
}

// The level paused, its menu showing its choices.
PauseMenu* Paused(GameScene& game) {
  // The menu is looked up only after the level has loaded. The extra frame lets it show before the
  // caller picks a page.
  Level(game);
  PauseMenu* menu = game.Get<PauseMenu>("//PauseMenu");
  menu->Pause();
  game.Frame();
  return menu;
}

StoreScr* StoreOf(GameScene& game) {
  return game.Get<StoreScr>("StoreRoot");
}

void AmmunitionDialog(GameScene& game, int32_t groups) {
  Store(game, 1);
  StoreOf(game)->OnGetBullet(1);
  game.RunFrames(3);
  // Adds to what the dialog opened with, so groups = 1 leaves it untouched. INT_MAX asks for
  // 2147483646 more, which brings the dialog to its upper limit and its widest numbers.
  if (groups > 1) game.Get<BuyingBulletUI>("//BuyingBulletUI(Clone)")->OnAddOrReduce(groups - 1);
  game.Frame();
}

// Gives nullptr when there is no controller, no weapon in hand, or a weapon of another class. The
// cases below call it right after Level(), once the weapon is in hand.
GatlinBarrel* GunInHand(GameScene& game) {
  GameObject* barrel = Main_Camera::mCameraScr ? Main_Camera::mCameraScr->BarrelG.Get() : nullptr;
  return barrel ? barrel->GetComponent<GatlinBarrel>() : nullptr;
}

// Builds the table without running any of it: a screen comes up only when CheckScreens calls its
// show. Preferences are set before the load in each case, so that the scene starts from them.
std::vector<ScreenCase> Screens() {
  // The middle is taken over the buttons that are shown, so a row must close up around the halo
  // when one of them is hidden.
  const CentredRow resultButtons{
      {"//ResultUI(Clone)/Replay", "//ResultUI(Clone)/Next", "//ResultUI(Clone)/ToStore"},
      "//ResultUI(Clone)/halo"};
  const CentredRow resultMore{{"//ResultUI(Clone)/Leaderboard", "//ResultUI(Clone)/Rate"},
                              "//ResultUI(Clone)/halo"};
  const CentredRow rechargeCards{
      {"StoreRoot/RechargeUI/WatchVideo", "StoreRoot/RechargeUI/RateButton"},
      "StoreRoot/RechargeUI"};
  return {
      {"the level's screen", [](GameScene& g) { Level(g); }, {}},
      {"the tutorial's first step", [](GameScene& g) { PassTutorialSteps(g, 0); }, {}},
      {"the tutorial's second step", [](GameScene& g) { PassTutorialSteps(g, 1); }, {}},
      {"the tutorial's third step", [](GameScene& g) { PassTutorialSteps(g, 2); }, {}},
      {"the hint after the tutorial",
       [](GameScene& g) {
         Level(g);
         // Switched on directly instead of waiting for the moment in play that would show it.
         g.Find("Canvas/GuideText")->SetActive(true);
         g.Frame();
       },
       {}},
      {"the ammunition dialog in a level",
       [](GameScene& g) {
         Level(g);
         GunInHand(g)->OnClickBuyBullet();
         g.RunFrames(3);
       },
       {}},
      {"the gold shortage dialog in a level",
       [](GameScene& g) {
         // With no gold, the payment further down cannot go through and the shortage dialog opens
         // over the ammunition dialog.
         g.Prefs().Set("_Gold", 0);
         Level(g);
         GunInHand(g)->OnClickBuyBullet();
         g.RunFrames(3);
         g.Get<BuyingBulletUI>("//BuyingBulletUI(Clone)")->OnDefray();
         g.RunFrames(3);
       },
       {}},
      {"the waiting panel",
       [](GameScene& g) {
         Level(g);
         g.Find("Canvas/Loading")->SetActive(true);
         // RunUntil takes a point in game time, not a duration. Level() stops at about 2.5
         // seconds, so this runs to about 5.7.
         g.RunUntil(g.Now() + 3.2);  // its close button is up
       },
       {}},
      {"a message",
       [](GameScene& g) {
         Level(g);
         g.Get<GameCenterManager>("LevelController")
             ->msgShow("Signed in", platform::Color::White());
         g.Frame();
       },
       {}},
      {"the controls sheet",
       [](GameScene& g) {
         Level(g);
         g.World().GetSystem<platform::DesktopKeys>()->ToggleHelp();
         g.Frame();
       },
       {}},
      {"a level won", [](GameScene& g) { Result(g, true); }, {resultButtons, resultMore}},
      {"a level lost", [](GameScene& g) { Result(g, false); }, {resultButtons, resultMore}},
      {"a level won over the tutorial's first card",
       [](GameScene& g) {
         // The tutorial is left undone, so its first card is still up when the result appears and
         // both are judged together.
         Level(g, false);
         g.Get<FinishPlane>("LevelController")->ResultV(true);
         g.RunFrames(2);
       },
       {resultButtons, resultMore}},
      {"a level won after rating",
       [](GameScene& g) {
         // Must come before Result(), which loads the level. The same rows are then checked with
         // the rating already given.
         g.Prefs().Set("Commented", 1);
         Result(g, true);
       },
       {resultButtons, resultMore}},
      {"the video panel over a result",
       [](GameScene& g) {
         Result(g, false);
         // A static that outlives each GameScene, so it is reset here and no earlier case can
         // decide whether the panel shows.
         AdsScr::nextAd = 0;
         g.Get<AdsScr>("LevelController")->ShowAd();
         g.Frame();
       },
       {}},
      {"the start screen",
       [](GameScene& g) {
         g.Load("Start");
         g.RunUntil(1.2);
       },
       {}},
      {"the store's weapons", [](GameScene& g) { Store(g, 0); }, {}},
      {"the store's ammunition", [](GameScene& g) { Store(g, 1); }, {}},
      {"the store's own weapons and tasks", [](GameScene& g) { Store(g, 2); }, {}},
      {"a weapon's purchase sheet",
       [](GameScene& g) {
         Store(g, 0);
         StoreOf(g)->OnGetWeapon(true);
         g.Frame();
       },
       {}},
      {"the gold shortage dialog over the purchase sheet",
       [](GameScene& g) {
         g.Prefs().Set("_Gold", 0);
         Store(g, 0);
         StoreOf(g)->OnGetWeapon(true);
         // Paying needs the purchase sheet that the line before opens. The gold was set to 0
         // before the store loaded, so the shortage dialog comes up over the sheet.
         StoreOf(g)->OnGoldsPay();
         g.RunFrames(3);
       },
       {}},
      {"the ammunition dialog", [](GameScene& g) { AmmunitionDialog(g, 1); }, {}},
      {"the ammunition dialog at its most", [](GameScene& g) { AmmunitionDialog(g, INT_MAX); }, {}},
      {"the gold shortage dialog over the ammunition dialog",
       [](GameScene& g) {
         g.Prefs().Set("_Gold", 0);
         AmmunitionDialog(g, 1);
         // The dialog must already be up, as its own pay button is what opens the shortage dialog
         // over it.
         g.Get<BuyingBulletUI>("//BuyingBulletUI(Clone)")->OnDefray();
         g.RunFrames(3);
       },
       {}},
      {"the recharge screen over the store",
       [](GameScene& g) {
         Store(g, 1);
         StoreOf(g)->OnOpenRechargeUI();
         g.RunFrames(3);
       },
       {rechargeCards}},
      {"the recharge screen alone", [](GameScene& g) { Store(g, -1); }, {rechargeCards}},
      {"the recharge screen after rating",
       [](GameScene& g) {
         g.Prefs().Set("Commented", 1);
         Store(g, -1);
         // Store() stops at 1.0 second, so this lets the screen run on to about 1.2 before it is
         // laid out.
         g.RunUntil(g.Now() + 0.2);
       },
       {rechargeCards}},
      {"the pause menu",
       [](GameScene& g) {
         Paused(g)->Pause();
         g.Frame();
       },
       {}},
      {"the settings page",
       [](GameScene& g) {
         Paused(g)->ShowSettings();
         g.Frame();
       },
       {}},
      {"the controls page",
       [](GameScene& g) {
         Paused(g)->ShowControls();
         g.Frame();
       },
       {}},
      {"the leaderboard over a result",
       [](GameScene& g) {
         Result(g, true);
         g.Get<GameCenterManager>("LevelController")->ShowLeaderboard();
         g.RunFrames(2);
       },
       {}},
      {"the leaderboard over the store",
       [](GameScene& g) {
         Store(g, 0);
         g.Get<GameCenterManager>("StoreRoot")->ShowLeaderboard();
         g.RunFrames(2);
       },
       {}},
      {"the campaign finished",
       [](GameScene& g) {
         // The saved level is read when the level loads inside Result(), so it has to be stored
         // first; winning this one finishes the campaign.
         g.Prefs().Set(saved::kLv, 11);
         Result(g, true);
       },
       {resultButtons, resultMore}},
      {"a level with cars",
       [](GameScene& g) {
         g.Prefs().Set(saved::kLv, 4);
         Level(g);
       },
       {}},
  };
}

// --- the check ---

class ScreenShapesTest : public testing::Test {
 public:
  // Loads the fonts once for the whole suite. When that fails, the loader's own error text becomes
  // the failure message.
  static void SetUpTestSuite() {
    std::string error;
    fonts_ = platform::FontSet::Load(BARRAGE_FONT_DIR, error);
    ASSERT_NE(fonts_, nullptr) << error;
    typesetter_ = std::make_unique<platform::Typesetter>(*fonts_, nullptr);
  }
  static void TearDownTestSuite() {
    // The typesetter was built on the font set, so it has to go first.
    typesetter_.reset();
    fonts_.reset();
  }

  // The faults of the screen as it stands, laid out on `shape`.
  static std::vector<std::string> FaultsOn(GameScene& game, const Shape& shape,
                                           const test::LayoutRules& rules,
                                           const std::vector<CentredRow>& rows) {
    // Size and insets come first, then the layout, then the dump; without the Layout() call the
    // dump would still hold the rectangles of the previous shape. No frame runs here, so game time
    // stands still and one screen serves for every shape.
    platform::World& world = game.World();
    world.SetScreenSize(shape.width, shape.height);
    world.SetSafeAreaInsets(shape.safe);
    world.GetSystem<platform::UiSystem>()->Layout();
    const nlohmann::json dump = platform::DumpWorld(world);
    std::vector<std::string> faults = test::LayoutFaults(dump, rules);
    for (const CentredRow& row : rows) {
      const float off = test::RowOffCentre(dump, row.paths, row.centreOf);
      // A row may be off by 1% of the width: 19.2 pixels at 1920, 4.8 at 480. NaN is tested by
      // itself because any comparison with it is false, and a row with nothing shown or without
      // its centre element would pass unnoticed.
      if (std::isnan(off) || off > 0.01f * static_cast<float>(shape.width))
        faults.push_back("off centre: the row of " + row.paths.front() + " is " +
                         std::to_string(off) + " px off the middle of " + row.centreOf);
    }
    return faults;
  }

  // Shared by the suite and set up in SetUpTestSuite, hence static.
  static inline std::unique_ptr<platform::FontSet> fonts_;
  static inline std::unique_ptr<platform::Typesetter> typesetter_;
};

// Maps a label's font name to the file the typesetter needs. An empty or unknown name gives "",
// which stands for the default face.
std::string FontFileOf(const std::string& name) {
  if (name.empty()) return "";
  const platform::Font* font = platform::Assets<platform::Font>::Find(name);
  return font ? font->file : "";
}

void CheckScreens(const test::LayoutRules& base, const platform::Typesetter* typesetter) {
  for (const ScreenCase& screen : Screens()) {
    SCOPED_TRACE(screen.name);
    // Each case gets a game of its own, so preferences and open dialogs do not carry over to the
    // next. Statics such as the store page do, which is why the cases set them anew.
    GameScene game;
    screen.show(game);
    if (testing::Test::HasFatalFailure()) return;
    test::LayoutRules rules = base;
    // Collected only once the screen is up, because dialogs created on the way bring components of
    // their own. A handler class missing from this set would leave its controls unchecked.
    rules.pointerClasses = test::PointerClasses(game.World());
    rules.typesetter = typesetter;
    rules.fontFile = FontFileOf;
    // All shapes are applied in turn to the same running screen, which also checks that it can be
    // laid out again after a change of size.
    for (const Shape& shape : kShapes)
      for (const std::string& fault : ScreenShapesTest::FaultsOn(game, shape, rules, screen.rows))
        ADD_FAILURE() << screen.name << " on " << shape.Name() << ": " << fault;
  }
}

TEST_F(ScreenShapesTest, EveryScreenFitsEveryShape) {
  // The rules start from their defaults, and passing a typesetter switches on the overflow rule.
  CheckScreens({}, typesetter_.get());
}

}  // namespace
}  // namespace barrage
