// The level controller on the real game scene: the countdown and its edges, one result per
// level, the stored level after wins and result-screen choices, the level limit, the nuclear
// explosion and the calls into the result screen, the advertisements and the leaderboard.
#include <algorithm>

#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "level/ResultUI.h"
#include "platform/audio/AudioSource.h"
#include "platform/automation/Paths.h"
#include "platform/content/Content.h"
#include "platform/render/Light.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameScene.h"
#include "targets/AIs.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"
#include "weapons/GatlinBarrel.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using test::GameScene;

// The levels Models0, Models1 ... that the loaded content's store holds in a row.
int Levels() {
  // Probes Models0, Models1 and so on until a name is missing, so a gap in the numbering ends the
  // count. The highest level's number is the result minus one. Each caller builds a scene first.
  int n = 0;
  while (platform::ResourceStore::Load("Models" + std::to_string(n))) ++n;
  return n;
}

// No scene is built in a SetUp, so game() and the helpers that use it are valid only after Start()
// or Fresh(). Many tests need stored values set before loading, or several scenes in a row.
class LevelTest : public testing::Test {
 protected:
  // A new game scene in place of the last one (one World exists at a time).
  GameScene& Fresh() {
    // The reset has to come first: assigning a new scene straight away would construct it while
    // the old one was still alive. Raw pointers taken from the earlier scene are invalid from here
    // on.
    scene_.reset();
    scene_ = std::make_unique<GameScene>();
    return *scene_;
  }
  GameScene& game() { return *scene_; }
  // A negative number means that nothing is stored, which lets a test check later whether a result
  // wrote the key at all. A test that wants a negative stored level has to set it itself. The
  // value goes in before Load() so that the controller finds it when it starts.
  void Start(int32_t storedLv = -1) {
    Fresh();
    if (storedLv >= 0) game().Prefs().Set(saved::kLv, storedLv);
    game().Load();
    // Running to time zero is enough to place the level and leaves the clock full, so the times
    // used in the tests count from the level's start.
    game().RunUntil(0.0);
  }
  FinishPlane* Level() { return game().Get<FinishPlane>("LevelController"); }
  // Removes every counted target of the level now (they go at the end of the frame).
  void ClearTargets() {
    for (GameObject* target : Level()->ModelsDynamicObjectsT->Children()) platform::Destroy(target);
  }
  // Null until the level has ended, because the screen is a clone placed on the canvas by the
  // result.
  GameObject* ResultScreen() { return FindPath(game().World(), "Canvas/ResultUI(Clone)"); }
  // Counts the canvas's direct children instead of looking up the path, since a lookup returns one
  // object and would hide a second screen.
  int ResultScreens() {
    int n = 0;
    for (GameObject* child : game().Find("Canvas")->Children())
      if (child->Name() == "ResultUI(Clone)") ++n;
    return n;
  }
  void Tap(const std::string& path) {
    auto* ui = game().World().GetSystem<platform::UiSystem>();
    GameObject* element = FindPath(game().World(), path);
    ASSERT_NE(element, nullptr) << path;
    const auto centre = platform::ScreenCenterOf(*element);
    ASSERT_TRUE(centre);
    ui->PointerDown(0, *centre);
    ui->PointerUp(0, *centre);
  }
  // Wins the level at the next tick.
  void Win() {
    // Removing the targets ends nothing by itself. The controller notices the empty node at its
    // next one-second tick, so frames are run until the flag drops, which takes up to a second of
    // game time.
    ClearTargets();
    const FinishPlane* level = Level();
    while (FinishPlane::isRuning && level) game().Frame();
  }
  // All three signs have to agree. A false result therefore says only that the screen is not
  // completely in its lost state.
  bool LostState(GameObject* screen) {
    return !screen->Find("Won")->ActiveSelf() && screen->Find("Lost")->ActiveSelf() &&
           !screen->Find("Next")->GetComponent<platform::Button>()->interactable;
  }

  std::unique_ptr<GameScene> scene_;
};

TEST_F(LevelTest, ResourceStoreHoldsEveryLevelAndOneMore) {
  Fresh();
  const int levels = Levels();
  EXPECT_GE(levels, 3);
  // The extra entry is why the controller's ResourcesLength is one more than the number of levels:
  // 12 levels give 13.
  EXPECT_EQ(platform::ResourceStore::Count(), levels + 1);
  for (int i = 0; i < levels; ++i) {
    const GameObject* level = platform::ResourceStore::Load("Models" + std::to_string(i));
    ASSERT_NE(level, nullptr) << i;
    // A level needs the node and at least one child in it, because an empty node counts as a win
    // at the first tick.
    EXPECT_NE(level->Find("DynamicObjects"), nullptr) << i;
    EXPECT_GT(level->Find("DynamicObjects")->ChildCount(), 0) << i;
  }
}

// A counted target has to leave the level when it is destroyed: boxes and drums go, vehicles
// glow or fall and go (a car's or the tractor's wreck leaves the count, a small UFO takes its rig
// with it), but the nuclear drum loses the level, so a level counting it could never be won; nor
// could one where a counted drum or car, which has to go, reaches the nuclear drum with its blast
// (radius 70 for a drum, 50 for a car), directly or through other drums and cars.
TEST_F(LevelTest, EveryLevelCanBeWon) {
  Fresh();
  constexpr float kDrumBlast = 70, kCarBlast = 50;
  for (int i = 0; i < Levels(); ++i) {
    SCOPED_TRACE(i);
    const GameObject* level = platform::ResourceStore::Load("Models" + std::to_string(i));
    ASSERT_NE(level, nullptr);
    // Each entry pairs a position with the reach of that object's own blast.
    std::vector<std::pair<platform::Vector3, float>>
        blasts;  // every drum's and car's, counted or not
    std::vector<platform::Vector3> counted, nuclear;
    // An explicit stack walks the whole tree, not just the counted node, because drums and cars
    // standing elsewhere can pass a blast on.
    std::vector<const GameObject*> open{level};
    while (!open.empty()) {
      const GameObject* o = open.back();
      open.pop_back();
      for (const GameObject* child : o->Children()) open.push_back(child);
      // Only direct children of the node are counted. A wheel or turret deeper inside a counted
      // vehicle is not a target of its own.
      const bool isCounted = o->Parent() && o->Parent()->Name() == "DynamicObjects";
      // The nuclear drum is kept out of the blast list, so the chain below never runs through it;
      // it is only something to be reached. Its children are already on the stack.
      if (o->Name() == "DrumsNuclear") {
        EXPECT_FALSE(isCounted) << "the nuclear drum is counted";
        nuclear.push_back(o->Position());
        continue;
      }
      // Drums are known by their component, cars and the tractor by name. Zero means that the
      // object sets nothing else off.
      const float reach = o->GetComponent<Drums>()                         ? kDrumBlast
                          : (o->Name() == "Car" || o->Name() == "tractor") ? kCarBlast
                                                                           : 0;
      if (reach > 0) blasts.emplace_back(o->Position(), reach);
      if (!isCounted) continue;
      SCOPED_TRACE(o->Name());
      // The last alternative is for the small UFO, whose AIs component sits on its ufo_1 child and
      // not on the counted object itself.
      EXPECT_TRUE(o->GetComponent<WoodenBox>() || o->GetComponent<Drums>() ||
                  o->GetComponent<AIs>() ||
                  (o->Find("ufo_1") && o->Find("ufo_1")->GetComponent<AIs>()))
          << "nothing the weapons reach destroys it";
      // A counted drum or car is now in both lists with the same position, which is how the chain
      // recognises its starting points.
      if (reach > 0) counted.push_back(o->Position());
    }
    // Whatever a blast of a counted drum or car can set off, in a chain.
    std::vector<bool> goesOff(blasts.size(), false);
    // Passes repeat until one adds nothing, since a late entry can be set off by one found earlier
    // or later in the list. Entries only change from false to true, so the loop ends.
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t b = 0; b < blasts.size(); ++b) {
        if (goesOff[b]) continue;
        // Exact comparison works here because both positions were read from the same object.
        bool reached = std::find(counted.begin(), counted.end(), blasts[b].first) != counted.end();
        // The reach is that of the blast going off, so the relation has a direction. With 60
        // between a drum and a car, the drum sets off the car (60 < 71), but the car does not set
        // off the drum (60 > 51). The added 1 is a safety margin.
        for (size_t a = 0; a < blasts.size() && !reached; ++a)
          reached =
              goesOff[a] && (blasts[a].first - blasts[b].first).Magnitude() < blasts[a].second + 1;
        if (reached) goesOff[b] = grew = true;
      }
    }
    for (size_t b = 0; b < blasts.size(); ++b) {
      // A drum or car that no counted blast reaches may stand close to the nuclear drum, because
      // the player can win without touching it.
      if (!goesOff[b]) continue;
      for (const platform::Vector3& n : nuclear)
        EXPECT_GT((blasts[b].first - n).Magnitude(), blasts[b].second + 1)
            << "a blast at " << testing::PrintToString(blasts[b].first)
            << " reaches the nuclear drum";
    }
  }
}

TEST_F(LevelTest, StoredLevelIsPlacedAndTheHighestIsTheLimit) {
  // 30 stands for a number past the end. With 12 levels, min(30, 11) is 11, so Models11 is placed
  // and the label is "Lv 12".
  for (const int32_t stored : {0, 1, 2, 3, 30}) {
    SCOPED_TRACE(stored);
    GameScene& scene = Fresh();
    const int levels = Levels();
    const struct {
      int32_t stored;
      std::string label;  // the level placed: a number past the last names the last
    } c{stored, "Lv " + std::to_string(std::min(stored, levels - 1) + 1)};
    const std::string placed =
        "Models" + std::to_string(std::min(c.stored, levels - 1)) + "(Clone)";
    scene.Prefs().Set(saved::kLv, c.stored);
    scene.Load();
    scene.RunUntil(0.0);
    auto* level = scene.Get<FinishPlane>("LevelController");
    EXPECT_EQ(scene.TextAt("Canvas/Level"), c.label) << "names the level placed";
    ASSERT_TRUE(level->ModClone);
    EXPECT_EQ(level->ModClone->Name(), placed);
    EXPECT_EQ(level->ModClone->Position(), platform::Vector3::Zero());
    EXPECT_EQ(level->ModelsDynamicObjectsT->Parent(), level->ModClone.Get());
    EXPECT_EQ(level->ResourcesLength, levels + 1);
    EXPECT_EQ(scene.Prefs().Get(saved::kLv), c.stored) << "not rewritten until a result";
    EXPECT_TRUE(FinishPlane::isRuning);
    EXPECT_EQ(platform::AudioListener::volume, 1.0f);
  }
}

TEST_F(LevelTest, CountdownRunsFiveMinutesAndTheThreeHundredFirstTickLoses) {
  // The label is 300 minus the ticks so far, split into minutes and seconds: at 59 s, 241 remain,
  // which is 04' 01. The times must ascend, as the game only runs forward.
  Start();
  const struct {
    double at;
    const char* label;
  } labels[] = {{0.5, "05' 00"},  {1.0, "04' 59"},   {59.0, "04' 01"},  {60.0, "04' 00"},
                {61.0, "03' 59"}, {293.0, "00' 07"}, {299.0, "00' 01"}, {300.0, "00' 00"}};
  for (const auto& l : labels) {
    game().RunUntil(l.at);
    EXPECT_EQ(game().TextAt("Canvas/Countdown"), l.label) << l.at;
  }
  EXPECT_TRUE(FinishPlane::isRuning) << "the 300th tick still tests the targets";
  game().RunUntil(300.99);
  EXPECT_TRUE(FinishPlane::isRuning);
  game().RunUntil(301.0);
  EXPECT_FALSE(FinishPlane::isRuning);
  EXPECT_EQ(game().TextAt("Canvas/Countdown"), "00' 00");
  ASSERT_NE(ResultScreen(), nullptr);
  EXPECT_TRUE(LostState(ResultScreen()));
  // A loss writes no level. Start() stored nothing, so the key is still absent.
  EXPECT_FALSE(game().Prefs().Has(saved::kLv));
  EXPECT_EQ(platform::AudioListener::volume, 0.0f);
  game().RunUntil(310.0);
  EXPECT_EQ(game().TextAt("Canvas/Countdown"), "00' 00") << "the tick was cancelled";
}

TEST_F(LevelTest, LastTargetBeforeTheZeroTickWinsAfterItLoses) {
  struct Case {
    double cleared;
    bool won;
  };
  // Clearing at 299.5 leaves the 300th tick to find the node empty and win. After 300.5 the next
  // tick is the 301st, which loses even though no target is left.
  for (const Case& c : {Case{299.5, true}, Case{300.5, false}}) {
    SCOPED_TRACE(c.cleared);
    GameScene& scene = Fresh();
    scene.Load();
    scene.RunUntil(c.cleared);
    auto* level = scene.Get<FinishPlane>("LevelController");
    for (GameObject* target : level->ModelsDynamicObjectsT->Children()) platform::Destroy(target);
    scene.RunUntil(c.won ? 300.0 : 301.0);
    EXPECT_FALSE(FinishPlane::isRuning);
    // Nothing was stored beforehand, so the key's presence alone tells a win from a loss.
    EXPECT_EQ(scene.Prefs().Has(saved::kLv), c.won);
    GameObject* screen = FindPath(scene.World(), "Canvas/ResultUI(Clone)");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->Find("Lost")->ActiveSelf(), !c.won);
  }
}

TEST_F(LevelTest, EmptyLevelIsWonAtTheFirstTick) {
  Start();
  ClearTargets();
  game().RunUntil(0.99);
  EXPECT_TRUE(FinishPlane::isRuning);
  game().RunUntil(1.0);
  EXPECT_FALSE(FinishPlane::isRuning);
  // The stored number counts from 0 and names the next level, so after winning level 0 it equals
  // the won level's number on the screen, which counts from 1.
  EXPECT_EQ(game().Prefs().Get(saved::kLv), 1);
  GameObject* screen = ResultScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetComponent<ResultUI>()->LevelText->text, "Level: 1");
  EXPECT_FALSE(LostState(screen));
  EXPECT_FALSE(Level()->ModClone) << "the level goes with everything in it";
  EXPECT_EQ(screen->Parent(), game().Find("Canvas"));
  EXPECT_EQ(screen->LocalPosition(), platform::Vector3::Zero());
}

TEST_F(LevelTest, OneResultPerLevel) {
  Start();
  ClearTargets();
  game().RunUntil(1.0);
  ASSERT_EQ(game().Prefs().Get(saved::kLv), 1);
  // One late loss and one late win: neither may add a second screen, turn the win into a loss or
  // move the stored level on to 2.
  Level()->ResultV(false);
  Level()->ResultV(true);
  game().Frame();
  EXPECT_EQ(ResultScreens(), 1);
  EXPECT_FALSE(LostState(ResultScreen()));
  EXPECT_EQ(game().Prefs().Get(saved::kLv), 1);
}

TEST_F(LevelTest, LevelEndStopsTheWeaponInHand) {
  Start();
  game().RunUntil(0.1);
  auto* gun = Main_Camera::mCameraScr->BarrelG->GetComponent<GatlinBarrel>();
  ASSERT_NE(gun, nullptr);
  // Holding fire starts a repeating call on the gun. Unless the level's end cancels it, the gun
  // would go on shooting behind the result screen.
  Main_Camera::mCameraScr->OnFireEvent(true);
  ASSERT_TRUE(gun->IsInvoking("Fireing"));
  Level()->ResultV(false);
  EXPECT_FALSE(gun->IsInvoking("Fireing")) << "FireInterrupt";
}

// The switch gap has no weapon in hand; the level still ends in every respect.
TEST_F(LevelTest, ResultWithNoWeaponInHandCarriesOutEveryStep) {
  Start(1);
  game().RunUntil(0.1);
  // Switching leaves BarrelG empty for a while, and the assertion below makes sure that the result
  // really falls inside that gap.
  Main_Camera::mCameraScr->SwitchWeapons(1);
  game().Frame();
  ASSERT_FALSE(Main_Camera::mCameraScr->BarrelG);
  ClearTargets();
  Level()->ResultV(true);
  EXPECT_FALSE(FinishPlane::isRuning);
  EXPECT_EQ(game().Prefs().Get(saved::kLv), 2);
  ASSERT_NE(ResultScreen(), nullptr);
  EXPECT_EQ(ResultScreen()->GetComponent<ResultUI>()->LevelText->text, "Level: 2");
  EXPECT_FALSE(game().Events("services").empty());
}

TEST_F(LevelTest, WinIsReportedToTheLeaderboard) {
  Start(1);
  // Starting the game may log service events too, so only those added after this point are
  // searched.
  const size_t before = game().Events("services").size();
  Win();
  const auto services = game().Events("services");
  ASSERT_GT(services.size(), before);
  // Any argument equal to 2 will do, whatever the event is called: the stored level 1 is the
  // second level.
  bool reported = false;
  for (size_t i = before; i < services.size(); ++i)
    for (const auto& arg : services[i].args)
      if (arg == 2) reported = true;
  EXPECT_TRUE(reported) << "the score is the level just won, counted from 1";
}

TEST_F(LevelTest, ResultScreenChoicesStoreTheLevelAndReload) {
  struct Case {
    int32_t stored;
    bool win;
    const char* button;
    int32_t storedAfter;  // after the press
    std::string label;    // of the reloaded scene
    std::string placed;
  };
  Fresh();
  const int last = Levels() - 1;
  const std::string lastPlaced = "Models" + std::to_string(last) + "(Clone)";
  // The win has already stored the next number, so Next keeps it while Replay has to step back:
  // from 1, a win stores 2 and Replay returns to 1. Next after a loss is left out because that
  // button cannot be pressed then.
  const Case cases[] = {
      {0, true, "Next", 1, "Lv 2", "Models1(Clone)"},
      {1, false, "Replay", 1, "Lv 2", "Models1(Clone)"},
      {0, false, "Replay", 0, "Lv 1", "Models0(Clone)"},
      // the last level again, one number up, under the last level's own number
      {last, true, "Next", last + 1, "Lv " + std::to_string(last + 1), lastPlaced},
      {1, true, "Replay", 1, "Lv 2", "Models1(Clone)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.button);
    GameScene& scene = Fresh();
    scene.Prefs().Set(saved::kLv, c.stored);
    scene.Load();
    scene.RunUntil(0.5);
    auto* level = scene.Get<FinishPlane>("LevelController");
    if (c.win) {
      for (GameObject* target : level->ModelsDynamicObjectsT->Children()) platform::Destroy(target);
      // The targets were removed at 0.5 s, so the tick at 1.0 s is the one that wins.
      scene.RunUntil(1.0);
    } else {
      level->ResultV(false);
    }
    ASSERT_FALSE(FinishPlane::isRuning);
    auto* ui = scene.World().GetSystem<platform::UiSystem>();
    GameObject* button = FindPath(scene.World(), std::string("Canvas/ResultUI(Clone)/") + c.button);
    ASSERT_NE(button, nullptr);
    // A real press at the button's centre is sent, so its wiring and delay are tested along with
    // the controller's handling of the choice.
    const auto centre = platform::ScreenCenterOf(*button);
    ASSERT_TRUE(centre);
    ui->PointerDown(0, *centre);
    ui->PointerUp(0, *centre);
    const double pressed = scene.Now();
    // The reload destroys the controller. A handle then tests false, whereas the raw pointer could
    // not be asked.
    const Handle<FinishPlane> before(level);
    scene.RunUntil(pressed + 0.09);
    EXPECT_TRUE(before) << "a button acts 0.1 s after the press";
    // The number is stored as soon as the button acts, but the scene is replaced only in the frame
    // that follows.
    scene.RunUntil(pressed + 0.1);
    EXPECT_EQ(scene.Prefs().Get(saved::kLv), c.storedAfter);
    scene.Frame();
    EXPECT_FALSE(before) << "the game scene was loaded again";
    EXPECT_TRUE(FinishPlane::isRuning);
    EXPECT_EQ(scene.TextAt("Canvas/Level"), c.label);
    EXPECT_EQ(scene.Get<FinishPlane>("LevelController")->ModClone->Name(), c.placed);
    EXPECT_EQ(scene.TextAt("Canvas/Countdown"), "05' 00") << "a fresh clock";
  }
}

TEST_F(LevelTest, OffsetsBelowZeroAndAtTheEnd) {
  Fresh();
  const int last = Levels() - 1;
  // The first scene served only to count the levels; Start() replaces it with one that has the
  // last level stored.
  Start(last);
  FinishPlane* level = Level();
  level->ResultV(true);
  ASSERT_EQ(game().Prefs().Get(saved::kLv), last + 1);
  // With 12 levels, last is 11 and the store holds 13 entries: 11 + 2 = 13 is refused, so the
  // stored 12 stays.
  level->ResultUIOnClick(2);  // last + 2 is not below the count of the store
  game().Frame();
  EXPECT_EQ(game().Prefs().Get(saved::kLv), last + 1);
  EXPECT_EQ(level->lv, last + 2) << "the in-memory number keeps the sum";
  // The same controller is still in place after a frame, so the refused choice did not reload the
  // scene.
  EXPECT_EQ(FindPath(game().World(), "LevelController")->GetComponent<FinishPlane>(), level);
  // The offset applies to the kept sum: 13 - 1 = 12 is below 13, so this choice is accepted and
  // reloads.
  level->ResultUIOnClick(-1);
  EXPECT_EQ(game().Prefs().Get(saved::kLv), last + 1);
  game().RunFrames(2);  // the switch at the end of the first, the new start in the second
  EXPECT_EQ(game().TextAt("Canvas/Level"), "Lv " + std::to_string(last + 1))
      << "no level past the last";

  // The level pointer above belongs to the scene destroyed here and must not be used any more.
  GameScene& low = Fresh();
  low.Load();
  low.RunUntil(0.0);
  auto* first = low.Get<FinishPlane>("LevelController");
  first->ResultV(false);
  first->ResultUIOnClick(-3);
  EXPECT_EQ(low.Prefs().Get(saved::kLv), 0) << "below 0 plays level 0";
}

// A stored number below 0 is read as level 0; the highest 32-bit number plays the last level,
// named as the last, as any number above the last does.
TEST_F(LevelTest, StoredLevelsOutOfRangeAreReadAsTheNearestLevel) {
  Fresh();
  const int last = Levels() - 1;
  struct Case {
    int32_t stored;
    std::string label;
    int placed;
  };
  // The lowest number is written as a difference because 2147483648 does not fit in an int. The
  // highest cannot take the label's + 1 without overflowing, so it has to be limited to the last
  // level first.
  const Case cases[] = {{-1, "Lv 1", 0},
                        {-2147483647 - 1, "Lv 1", 0},
                        {2147483647, "Lv " + std::to_string(last + 1), last}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Fresh();
    // Set directly, since Start() takes a negative number to mean that nothing is stored.
    game().Prefs().Set(saved::kLv, c.stored);
    game().Load();
    game().RunUntil(0.0);
    EXPECT_EQ(game().TextAt("Canvas/Level"), c.label);
    ASSERT_TRUE(Level()->ModClone) << "a level is placed";
    EXPECT_EQ(Level()->ModClone->Name(), "Models" + std::to_string(c.placed) + "(Clone)");
    EXPECT_GT(Level()->ModelsDynamicObjectsT->ChildCount(), 0);
  }
}

TEST_F(LevelTest, LevelAboveTheLastIsReplayedAsTheLast) {
  Start(30);
  const int last = Levels() - 1;
  // Keeps 30 more than one past the last level, so the number expected after the win differs from
  // the one stored before it.
  ASSERT_LT(last, 29);
  EXPECT_EQ(game().TextAt("Canvas/Level"), "Lv " + std::to_string(last + 1)) << "the level placed";
  Win();
  // The win counts on from the level placed, not from the stored number: with 12 levels it stores
  // 12, not 31.
  EXPECT_EQ(game().Prefs().Get(saved::kLv), last + 1);
  EXPECT_EQ(ResultScreen()->GetComponent<ResultUI>()->LevelText->text,
            "Level: " + std::to_string(last + 1));
}

TEST_F(LevelTest, NuclearExplosionLosesWithItsOwnResultScreenAndFlash) {
  Start();
  auto* light = game().Get<platform::Light>("DirectionalLight");
  const float intensity = light->intensity;
  GameObject* explosion = game().Find("Player/MainCamera/NuclearBombing");
  ASSERT_FALSE(explosion->ActiveSelf());
  Level()->isNuclearBombing();
  const double at = game().Now();
  EXPECT_TRUE(explosion->ActiveSelf());
  EXPECT_FALSE(FinishPlane::isRuning);
  GameObject* screen = ResultScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(LostState(screen));
  // This ending makes the background fully transparent and hides the halo. After an ordinary
  // result both stay as they were, which the next test checks.
  EXPECT_EQ(screen->GetComponent<platform::Image>()->color, platform::Color(0, 0, 0, 0));
  EXPECT_FALSE(screen->Find("halo")->ActiveSelf());

  // The flash has two steps, 0.15 s apart. Each adds 15 to the intensity and lowers green and
  // blue, from 1 to 0.84 to 0.62, which turns the light redder.
  game().RunUntil(at + 0.14);
  EXPECT_EQ(light->intensity, intensity);
  game().RunUntil(at + 0.15);
  EXPECT_EQ(light->intensity, intensity + 15);
  EXPECT_EQ(light->color, platform::Color(1, 0.84f, 0.84f, 1));
  game().RunUntil(at + 0.30);
  EXPECT_EQ(light->intensity, intensity + 30);
  EXPECT_EQ(light->color, platform::Color(1, 0.62f, 0.62f, 1));
  game().RunUntil(at + 1);
  EXPECT_EQ(light->intensity, intensity + 30) << "never restored";
}

TEST_F(LevelTest, NuclearExplosionAfterTheLevelEndedLeavesTheResult) {
  Start();
  Win();
  GameObject* screen = ResultScreen();
  ASSERT_NE(screen, nullptr);
  // Taken before the explosions so that the result screen can be compared with its own earlier
  // look.
  const platform::Color background = screen->GetComponent<platform::Image>()->color;
  auto* light = game().Get<platform::Light>("DirectionalLight");
  const float intensity = light->intensity;
  Level()->isNuclearBombing();
  Level()->isNuclearBombing();
  game().RunUntil(game().Now() + 0.5);
  EXPECT_TRUE(Level()->isNuclearBomb);
  EXPECT_TRUE(game().Find("Player/MainCamera/NuclearBombing")->ActiveSelf());
  // Two calls of two steps each: 2 x 30 = 60, all within the half second run above.
  EXPECT_EQ(light->intensity, intensity + 60) << "each call flashes again";
  EXPECT_EQ(ResultScreens(), 1);
  EXPECT_FALSE(LostState(screen));
  EXPECT_TRUE(screen->Find("halo")->ActiveSelf());
  EXPECT_EQ(screen->GetComponent<platform::Image>()->color, background);
  EXPECT_EQ(game().Prefs().Get(saved::kLv), 1);
}

TEST_F(LevelTest, ResultScreenDropsItsRateEntryOnceRated) {
  for (bool rated : {false, true}) {
    SCOPED_TRACE(rated);
    GameScene& scene = Fresh();
    // Has to be stored before the scene loads and the result screen is made.
    if (rated) scene.Prefs().Set(saved::kCommented, 1);
    scene.Load();
    scene.RunUntil(0.0);
    scene.Get<FinishPlane>("LevelController")->ResultV(false);
    scene.Frame();
    EXPECT_EQ(FindPath(scene.World(), "Canvas/ResultUI(Clone)/Rate") != nullptr, !rated);
  }
}

TEST_F(LevelTest, StoreListingLeaderboardAndStoreActions) {
  Start();
  FinishPlane* level = Level();
  level->ResultV(false);
  // Counted after the loss, so only the display request can raise it.
  const size_t services = game().Events("services").size();
  level->ResultUIOnClick(3);
  EXPECT_GT(game().Events("services").size(), services) << "the leaderboard display";
  level->ResultUIOnClick(5);
  const auto opened = game().Events("open");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].name.find("details?id="), std::string::npos) << opened[0].name;
  // Neither the loss nor these two choices store a level.
  EXPECT_EQ(game().Prefs().Has(saved::kLv), false);
  // The store action comes last because it leaves the game scene, and the level pointer with it.
  // The page index is static, so it outlives the change of scene.
  level->ResultUIOnClick(4);
  EXPECT_EQ(FinishPlane::OpenStorePageInx, 1);
  game().Frame();
  EXPECT_EQ(game().World().SceneName(), "Store");
}

TEST_F(LevelTest, InterstitialIsRequestedAtStartAndDecidedAfterTheLevel) {
  Start();
  EXPECT_FALSE(game().Events("ads").empty()) << "the request at the start";
  GameObject* panel = game().Find("NoAdsCanvas/NoAds");
  // Within the first 25 seconds a level end shows nothing.
  Level()->ResultV(false);
  // Runs past the 0.25 s delay checked below, so a panel that was merely late would be caught.
  game().RunUntil(game().Now() + 0.3);
  EXPECT_FALSE(panel->ActiveSelf());

  GameScene& later = Fresh();
  later.Load();
  // 30 s is past the first 25 seconds, so this level end may show something.
  later.RunUntil(30.0);
  later.Get<FinishPlane>("LevelController")->ResultV(false);
  const double ended = later.Now();
  // The two checks on either side of 0.25 s pin down the delay between the level's end and the
  // panel.
  later.RunUntil(ended + 0.24);
  EXPECT_FALSE(later.Find("NoAdsCanvas/NoAds")->ActiveSelf());
  later.RunUntil(ended + 0.25);
  EXPECT_TRUE(later.Find("NoAdsCanvas/NoAds")->ActiveSelf())
      << "nothing loaded, nothing ready: the panel";
}

}  // namespace
}  // namespace barrage
