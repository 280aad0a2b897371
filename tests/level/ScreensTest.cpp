// The start screen's progress bar and its switch to the game scene, the waiting panel's close
// button, the transient message, and the component that removes itself at creation.
#include <gtest/gtest.h>

#include "level/ComBoScript.h"
#include "level/msgText.h"
#include "platform/anim/Animator.h"
#include "platform/automation/Paths.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "services/GameCenterManager.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::Color;
using platform::GameObject;
using platform::Handle;
using test::GameScene;

// Steps scenes inside the test process on game time and checks them just before and exactly at
// each deadline, so an event that comes early fails as well as one that comes late. The start
// screen is loaded by its own test; the other tests share a fixture that loads the game scene and
// runs it to time 0. Objects that are expected to vanish are watched through a Handle, which tests
// false once its object is gone.
TEST(StartScreenTest, BarFillsInThreeStepsThenTheGameSceneLoadsAtOnePointSix) {
  // The bar's second step may land anywhere from 0.5 to 0.8, so several seeds are tried and a
  // range is checked instead of one number.
  for (uint64_t seed : {0u, 1u, 7u, 42u}) {
    SCOPED_TRACE(seed);
    GameScene scene(seed);
    scene.Load("Start");
    auto* bar = scene.Get<platform::Scrollbar>("StartRoot/ProgressBar");
    ASSERT_NE(bar, nullptr);
    // Read before any frame runs, while the bar still has the value from the scene.
    const float authored = bar->Value();
    EXPECT_LT(authored, 0.5f) << "the scene's own value is a short bar";

    scene.RunUntil(0.49);
    EXPECT_FALSE(bar->gameObject()->ActiveSelf()) << "nothing for 0.5 s";
    scene.RunUntil(0.5);
    EXPECT_TRUE(bar->gameObject()->ActiveSelf());
    scene.RunUntil(0.99);
    // Showing the bar at 0.5 s must not move it; its value changes first at 1.0 s.
    EXPECT_EQ(bar->Value(), authored);
    scene.RunUntil(1.0);
    EXPECT_GE(bar->Value(), 0.5f);
    EXPECT_LE(bar->Value(), 0.8f);
    scene.RunUntil(1.49);
    EXPECT_LE(bar->Value(), 0.8f);
    scene.RunUntil(1.5);
    EXPECT_EQ(bar->Value(), 1.0f);
    scene.RunUntil(1.59);
    EXPECT_EQ(scene.World().SceneName(), "Start");
    scene.RunUntil(1.6);
    EXPECT_EQ(scene.World().SceneName(), "Gatling") << "position 1 of the scene list";
    // The scene name changes at the switch, and the new scene gets one frame before its objects
    // are looked up.
    scene.Frame();
    EXPECT_NE(FindPath(scene.World(), "LevelController"), nullptr);
  }
}

// GoogleTest builds a new fixture for each test, so a panel opened or a component added in one
// test is not there in the next.
class GameScreensTest : public testing::Test {
 protected:
  void SetUp() override {
    game.Load();
    game.RunUntil(0.0);
  }
  // Presses and releases at the same point with no frame between, so the element sees a tap and no
  // drag. The ASSERT leaves only this helper; the calling test goes on.
  void Tap(GameObject* element) {
    auto* ui = game.World().GetSystem<platform::UiSystem>();
    const auto centre = platform::ScreenCenterOf(*element);
    ASSERT_TRUE(centre);
    ui->PointerDown(0, *centre);
    ui->PointerUp(0, *centre);
  }

  GameScene game;
};

TEST_F(GameScreensTest, WaitingPanelOffersItsCloseButtonAfterThreeSeconds) {
  GameObject* panel = FindPath(game.World(), "Canvas/Loading");
  ASSERT_NE(panel, nullptr);
  panel->SetActive(true);
  game.Frame();  // the panel starts
  // Taken after the frame in which the panel starts, because the three seconds count from there
  // and not from the loading of the scene.
  const double shown = game.Now();
  GameObject* close = panel->Find("close");
  ASSERT_NE(close, nullptr);
  game.RunUntil(shown + 2.99);
  EXPECT_FALSE(close->ActiveSelf());
  game.RunUntil(shown + 3.0);
  ASSERT_TRUE(close->ActiveSelf());

  // The raw panel pointer must not be used once the panel is destroyed, but the handle can still
  // be asked.
  const Handle<GameObject> alive(panel);
  Tap(close);
  game.Frame();
  EXPECT_FALSE(alive) << "the close button takes the whole panel";
}

TEST_F(GameScreensTest, MessageShowsInItsColourThenEndsAndGoes) {
  auto* services = game.Get<GameCenterManager>("LevelController");
  const Color red(1, 0.2f, 0.2f, 1);
  services->msgShow("Signed in", red);
  // No frame has run since msgShow, so this is the moment of showing. The end state is due 2 s
  // after it and the removal 3 s after it, which leaves the ending 1 s on screen.
  const double at = game.Now();
  GameObject* message = FindPath(game.World(), "LevelController/msgText(Clone)");
  ASSERT_NE(message, nullptr) << "under the top of the manager's hierarchy";
  const auto* component = message->GetComponent<msgText>();
  EXPECT_EQ(component->showText->text, "Signed in");
  EXPECT_EQ(component->showText->color, red);
  EXPECT_EQ(component->backText->text, "Signed in");
  EXPECT_NE(component->backText->color, red) << "the backing copy keeps its colour";
  EXPECT_TRUE(platform::ScreenCenterOf(*component->showText->gameObject())) << "on a canvas";

  const auto* animation = message->GetComponent<platform::Animator>();
  game.RunUntil(at + 1.99);
  EXPECT_NE(animation->CurrentState(), "msgEnd");
  game.RunUntil(at + 2.0);
  EXPECT_EQ(animation->CurrentState(), "msgEnd");
  const Handle<GameObject> alive(message);
  game.RunUntil(at + 2.99);
  EXPECT_TRUE(alive);
  game.RunUntil(at + 3.0);
  EXPECT_FALSE(alive) << "3 seconds in all";
}

TEST_F(GameScreensTest, ComBoScriptRemovesItselfAndLeavesItsObject) {
  GameObject* holder = FindPath(game.World(), "Guides");
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->AddComponent<ComBoScript>(), nullptr);
  // AddComponent still returns the component; it is gone after this frame.
  game.Frame();
  EXPECT_EQ(holder->GetComponent<ComBoScript>(), nullptr);
  EXPECT_EQ(FindPath(game.World(), "Guides"), holder);
}

}  // namespace
}  // namespace barrage
