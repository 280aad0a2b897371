// The result screen's buttons pressed the way a player presses them: each acts 0.1 s after the
// press through the level controller; a lost level's next-level button does not react.
#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "level/ResultUI.h"
#include "platform/automation/Paths.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"
#include "services/ServiceSettings.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using test::GameScene;

// One row per press: the button, the result it is pressed on, and the state expected once the
// delay is over. The test reads the first character of kind and event, so a row without an event
// needs "" there, never null.
struct Press {
  const char* button;
  bool won;
  const char* kind;   // the event the action leaves ("" for none)
  const char* event;  // its name ("" any)
  bool reloads;       // the game scene is loaded again
  const char* scene;  // the scene after the action
  // A win stores 1 before any button is touched, so the 1 expected for Rate comes from the win and
  // not from the press. The loss rows show that losing alone stores nothing, while Replay after a
  // loss stores 0.
  int32_t storedLv;   // "_lv" after the action, -1 absent
};

class ResultScreenTest : public testing::TestWithParam<Press> {};

TEST_P(ResultScreenTest, ButtonActsATenthOfASecondAfterThePress) {
  const Press& p = GetParam();
  GameScene game;
  game.Load();
  game.RunUntil(0.5);
  game.Get<FinishPlane>("LevelController")->ResultV(p.won);
  game.Frame();
  GameObject* button = FindPath(game.World(), std::string("Canvas/ResultUI(Clone)/") + p.button);
  ASSERT_NE(button, nullptr);
  const auto centre = platform::ScreenCenterOf(*button);
  ASSERT_TRUE(centre);
  // Counted before the press, so events of the same kind from loading or playing the level do not
  // matter.
  const size_t before = p.kind[0] ? game.Events(p.kind).size() : 0;
  auto* ui = game.World().GetSystem<platform::UiSystem>();
  ui->PointerDown(0, *centre);
  ui->PointerUp(0, *centre);
  const double pressed = game.Now();
  // Taken before the action can replace the scene. The handle goes empty with its controller,
  // which is the only way here to tell a reloaded game scene from an untouched one: both are named
  // "Gatling".
  const Handle<FinishPlane> level(game.Get<FinishPlane>("LevelController"));

  game.RunUntil(pressed + 0.09);
  if (p.kind[0]) {
    EXPECT_EQ(game.Events(p.kind).size(), before) << "not at once";
  }
  game.RunUntil(pressed + 0.1);
  // One frame past the delay, so an action that lands right at 0.1 s still counts.
  game.Frame();
  if (p.kind[0]) {
    const auto events = game.Events(p.kind);
    ASSERT_EQ(events.size(), before + 1);
    if (p.event[0]) {
      EXPECT_EQ(events.back().name, p.event);
    }
  }
  // The old controller must be gone after a reload (Replay, or Next after a win) and after a
  // change to another scene (ToStore), and must still be there for the other rows.
  EXPECT_EQ(!level, p.reloads || std::string(p.scene) != "Gatling");
  EXPECT_EQ(game.World().SceneName(), p.scene);
  EXPECT_EQ(game.Prefs().Has(saved::kLv) ? game.Prefs().Get(saved::kLv) : -1, p.storedLv);
  // A static, so it can be read after ToStore has removed the controller. The other rows expect 0,
  // so a 1 must not carry over from one game to the next in the same process.
  EXPECT_EQ(FinishPlane::OpenStorePageInx, std::string(p.button) == "ToStore" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ResultScreenTest,
                         testing::Values(Press{"Leaderboard", false, "services", "showLeaderboard",
                                               false, "Gatling", -1},
                                         Press{"Rate", true, "open", "", false, "Gatling", 1},
                                         Press{"ToStore", false, "", "", false, "Store", -1},
                                         Press{"Replay", false, "", "", true, "Gatling", 0},
                                         Press{"Next", true, "", "", true, "Gatling", 1},
                                         Press{"Next", false, "", "", false, "Gatling", -1}),
                         [](const testing::TestParamInfo<Press>& info) {
                           // The result is part of the name because Next appears twice and
                           // googletest needs unique names; a second row with the same button and
                           // result would clash.
                           return std::string(info.param.button) +
                                  (info.param.won ? "AfterAWin" : "AfterALoss");
                         });

// The result screen takes one press that leaves it: two fingers on Next in one frame, or a
// second press of any button before the first one acts, move one level on, not two.
TEST(ResultScreenPressTest, OnePressLeavesTheScreen) {
  for (const bool sameFrame : {true, false}) {
    SCOPED_TRACE(sameFrame ? "two fingers in one frame" : "Next, then Next and Replay");
    GameScene game;
    game.Load();
    game.RunUntil(0.5);
    game.Get<FinishPlane>("LevelController")->ResultV(true);
    game.Frame();
    ASSERT_EQ(game.Prefs().Get(saved::kLv), 1);
    // Only queues the press and release; they are handled in the next Frame(), so two taps without
    // a frame between them arrive together.
    auto tap = [&](const char* button, int finger) {
      const auto centre =
          platform::ScreenCenterOf(*game.Find(std::string("Canvas/ResultUI(Clone)/") + button));
      // A failure here leaves only the lambda; the test itself runs on without the tap.
      ASSERT_TRUE(centre);
      platform::InputEvent e;
      e.x = centre->x;
      e.y = centre->y;
      e.pointerId = finger;
      e.kind = platform::InputEvent::Kind::PointerDown;
      game.World().QueueInput(e);
      e.kind = platform::InputEvent::Kind::PointerUp;
      game.World().QueueInput(e);
    };
    tap("Next", 0);
    if (sameFrame) {
      tap("Next", 1);
      game.Frame();
    } else {
      game.Frame();
      // One frame after the first tap, well inside its 0.1 s wait.
      tap("Next", 0);
      tap("Replay", 1);
      game.Frame();
    }
    // Twice the delay, so a second press would have had time to act too.
    game.RunUntil(game.Now() + 0.2);
    EXPECT_EQ(game.Prefs().Get(saved::kLv), 1) << "one level on";
    EXPECT_EQ(game.TextAt("Canvas/Level"), "Lv 2");
    // Looked up again because Next loaded the scene anew. The index counts from zero: lv 1 is
    // shown as "Lv 2".
    EXPECT_EQ(game.Get<FinishPlane>("LevelController")->lv, 1);
  }
}

// A finger on a button in frame n acts 0.1 s after that frame, through the real input phase: six
// frames later, not five.
TEST(ResultScreenPressTest, AFingersPressActsATenthOfASecondAfterItsFrame) {
  GameScene game;
  game.Load();
  game.RunUntil(0.5);
  game.Get<FinishPlane>("LevelController")->ResultV(false);
  game.Frame();
  const auto centre = platform::ScreenCenterOf(*game.Find("Canvas/ResultUI(Clone)/Leaderboard"));
  ASSERT_TRUE(centre);
  platform::InputEvent e;
  e.x = centre->x;
  e.y = centre->y;
  e.kind = platform::InputEvent::Kind::PointerDown;
  game.World().QueueInput(e);
  e.kind = platform::InputEvent::Kind::PointerUp;
  game.World().QueueInput(e);
  game.Frame();
  // Read after the frame that handled the queued press, so time and frame number are those of the
  // press itself.
  const double pressed = game.Now();
  const int64_t pressFrame = game.World().FrameCount();
  game.RunUntil(pressed + 0.2);
  const auto shown = game.Events("services");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().name, "showLeaderboard");
  // At 60 frames a second, 0.1 s is 6 frames.
  EXPECT_EQ(shown.back().frame - pressFrame, 6);
  EXPECT_NEAR(shown.back().time - pressed, 0.1, 1e-6);
}

// The leaderboard does not leave the screen: Next still acts after it.
TEST(ResultScreenPressTest, NextActsAfterTheLeaderboard) {
  GameScene game;
  game.Load();
  game.RunUntil(0.5);
  FinishPlane* level = game.Get<FinishPlane>("LevelController");
  level->ResultV(true);
  game.Frame();
  auto* result = game.Get<ResultUI>("Canvas/ResultUI(Clone)");
  // Calls the handler directly, without the pointer: 3 is the leaderboard, 1 the next level.
  result->OnClick(3);
  game.RunUntil(game.Now() + 0.2);
  ASSERT_EQ(game.Events("services").back().name, "showLeaderboard");
  // The same pointer still serves because the leaderboard loaded no scene.
  result->OnClick(1);
  game.RunUntil(game.Now() + 0.2);
  EXPECT_EQ(game.TextAt("Canvas/Level"), "Lv 2");
}

TEST(ResultScreenRateTest, OpensTheStoreListingAndGivesNothing) {
  GameScene game;
  game.Load();
  game.RunUntil(0.5);
  game.Get<FinishPlane>("LevelController")->ResultV(false);
  game.Frame();
  auto* ui = game.World().GetSystem<platform::UiSystem>();
  const auto centre = platform::ScreenCenterOf(*game.Find("Canvas/ResultUI(Clone)/Rate"));
  ASSERT_TRUE(centre);
  const int32_t gold = Main_Camera::Gold;
  ui->PointerDown(0, *centre);
  ui->PointerUp(0, *centre);
  game.RunUntil(game.Now() + 0.2);
  const auto opened = game.Events("open");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].name, ServiceSettings::StoreListingUrl());
  // Checks the form of the address as well, since the comparison above would also pass if both
  // sides were empty.
  EXPECT_NE(opened[0].name.find("details?id="), std::string::npos);
  // The keys must be absent; even a stored 0 would fail.
  EXPECT_FALSE(game.Prefs().Has(saved::kCommenting)) << "no pending rating";
  EXPECT_FALSE(game.Prefs().Has(saved::kCommented));
  EXPECT_EQ(Main_Camera::Gold, gold) << "no reward";
}

}  // namespace
}  // namespace barrage
