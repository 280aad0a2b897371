// The tutorial over the first level played: its steps passed by drags, its completion stored for
// good, and the one-line hint shown once per installation at a later start of the game scene.
#include <gtest/gtest.h>

#include <string>

#include "core/SavedProgress.h"
#include "level/Guide.h"
#include "level/GuideText.h"
#include "level/Guides.h"
#include "localization/LanguageTables.h"
#include "platform/automation/Paths.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using platform::Vector2;
using test::GameScene;

constexpr int kSteps = 3;
constexpr const char* kHint = "Please shoot down all boxes";

class TutorialTest : public testing::Test {
 protected:
  void TearDown() override { platform::SetLanguageOverride(""); }

  // The first start of the game scene in this run.
  void Start() {
    game.Load();
    game.RunUntil(0.0);
  }
  // A later start of the game scene in the same run.
  void Restart() {
    game.World().RequestScene("Gatling");
    game.RunFrames(2);  // the switch at the end of the first, the new scene's start in the second
  }
  GameObject* Step(int k) {
    return FindPath(game.World(), "Canvas/Tutorial/Step" + std::to_string(k));
  }
  GameObject* Hint() { return FindPath(game.World(), "Canvas/GuideText"); }
  bool Shown(int k) { return Step(k) && Step(k)->ActiveInHierarchy(); }
  bool HasMarker(int k) { return Step(k) && Step(k)->Find("Guide"); }
  Vector2 CentreOf(int k) { return *platform::ScreenCenterOf(*Step(k)); }
  platform::UiSystem& Ui() { return *game.World().GetSystem<platform::UiSystem>(); }

  // A finger down on step k, moved across it a frame at a time; `lift` releases it at the end.
  void Drag(int k, bool lift = true) {
    const Vector2 at = CentreOf(k);
    Ui().PointerDown(1, at);
    game.Frame();
    for (int i = 1; i <= 4; ++i) {
      Ui().PointerMove(1, {at.x + 60.0f * static_cast<float>(i), at.y});
      game.Frame();
    }
    if (lift) Lift(k);
  }
  void Lift(int k) {
    Ui().PointerUp(1, {CentreOf(k).x + 240, CentreOf(k).y});
    game.Frame();
  }
  void Tap(int k) {
    Ui().PointerDown(1, CentreOf(k));
    Ui().PointerUp(1, CentreOf(k));
    game.Frame();
  }
  void Complete() {
    for (int k = 0; k < kSteps; ++k) Drag(k);
    ASSERT_TRUE(game.Prefs().Has(saved::kGuide));
  }

  GameScene game;
};

TEST_F(TutorialTest, FreshInstallationShowsTheFirstStepAtEveryStartUntilDone) {
  Start();
  EXPECT_TRUE(game.Find("Canvas/Tutorial")->ActiveSelf());
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_FALSE(Shown(2));
  EXPECT_FALSE(Hint()->ActiveSelf());
  Drag(0);
  ASSERT_TRUE(Shown(1));

  Restart();
  EXPECT_TRUE(Shown(0)) << "not finished: the tutorial starts over";
  EXPECT_FALSE(Shown(1));
  EXPECT_TRUE(HasMarker(0));
  EXPECT_FALSE(Hint()->ActiveSelf());
  EXPECT_FALSE(game.Prefs().Has(saved::kGuide));
}

TEST_F(TutorialTest, DragsPassTheStepsAndOnlyTheLastReleaseFinishes) {
  Start();
  Tap(0);
  EXPECT_FALSE(Shown(1)) << "a release on an intermediate step does nothing";
  EXPECT_FALSE(game.Prefs().Has(saved::kGuide));

  Drag(0);
  EXPECT_TRUE(Shown(1));
  EXPECT_TRUE(Shown(0)) << "a passed step keeps its panel";
  EXPECT_FALSE(HasMarker(0));
  EXPECT_EQ(Step(0)->GetComponent<Guide>(), nullptr) << "a passed step reacts no more";
  EXPECT_FALSE(game.Prefs().Has(saved::kGuide)) << "the drag's release was on an intermediate step";

  // A step whose panel is hidden does not react.
  Step(2)->GetComponent<Guide>()->OnPointerUp({});
  EXPECT_FALSE(game.Prefs().Has(saved::kGuide));
  Step(1)->SetActive(false);
  Step(1)->GetComponent<Guide>()->OnDrag({});
  EXPECT_FALSE(Shown(2));
  Step(1)->SetActive(true);

  Drag(1);
  ASSERT_TRUE(Shown(2));
  Drag(2, false);
  EXPECT_TRUE(HasMarker(2)) << "dragging on the last step does nothing";
  EXPECT_FALSE(game.Prefs().Has(saved::kGuide));
  const Handle<Guides> director(game.Get<Guides>("Guides"));
  Lift(2);
  EXPECT_EQ(game.Prefs().Get(saved::kGuide), 1);
  EXPECT_FALSE(HasMarker(2));
  EXPECT_FALSE(director) << "the director goes with the last step";
  for (int k = 0; k < kSteps; ++k) EXPECT_TRUE(Shown(k)) << k;
}

// Done during the first level: the next start shows the hint for 4 s, no later start again.
TEST_F(TutorialTest, HintFollowsACompletionInTheSameRunOnce) {
  Start();
  Complete();
  Restart();
  EXPECT_EQ(Step(0), nullptr) << "the step objects are removed";
  EXPECT_FALSE(game.Find("Canvas/Tutorial")->ActiveSelf());
  EXPECT_EQ(game.Get<Guides>("Guides"), nullptr);
  GameObject* hint = Hint();
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->ActiveSelf());
  const auto* label = hint->GetComponent<platform::Text>();
  EXPECT_TRUE(label->Enabled());
  EXPECT_EQ(label->text, kHint);
  EXPECT_EQ(game.Prefs().Get(saved::kGuideText), 1);

  const Handle<GameObject> shown(hint);
  const double at = game.Now();
  game.RunUntil(at + 3.9);
  EXPECT_TRUE(shown);
  game.RunUntil(at + 4.0);
  EXPECT_FALSE(shown) << "4 seconds";

  Restart();
  EXPECT_EQ(Hint(), nullptr) << "shown once: removed at once";
}

TEST_F(TutorialTest, CompletedInAnEarlierRunTheFirstStartHasNoHintTheSecondHasIt) {
  game.Prefs().Set(saved::kGuide, 1);
  Start();
  EXPECT_EQ(Step(0), nullptr);
  EXPECT_EQ(Step(2), nullptr);
  EXPECT_FALSE(game.Find("Canvas/Tutorial")->ActiveSelf());
  EXPECT_FALSE(Hint()->ActiveSelf());
  EXPECT_FALSE(game.Prefs().Has(saved::kGuideText));

  Restart();
  ASSERT_NE(Hint(), nullptr);
  EXPECT_TRUE(Hint()->ActiveSelf());
  EXPECT_TRUE(game.Prefs().Has(saved::kGuideText));
}

// One World at a time: each language gets a run of its own.
TEST(TutorialHintTest, SpeaksTheSystemLanguage) {
  struct ClearLanguage {
    ~ClearLanguage() { platform::SetLanguageOverride(""); }
  } clear;
  struct Case {
    const char* language;
    bool bold;
  };
  for (const Case& c : {Case{"Russian", true}, Case{"Bulgarian", true}, Case{"German", false},
                        Case{"English", false}, Case{"Klingon", false}}) {
    SCOPED_TRACE(c.language);
    platform::SetLanguageOverride(c.language);
    GameScene scene;
    scene.Prefs().Set(saved::kGuide, 1);
    scene.Load();
    scene.RunUntil(0.0);
    scene.World().RequestScene("Gatling");
    scene.RunFrames(2);
    const auto* label = scene.Get<platform::Text>("Canvas/GuideText");
    ASSERT_NE(label, nullptr);
    const std::vector<std::string>* column = GuideTextTable().Column(c.language);
    EXPECT_EQ(label->text, column ? column->front() : kHint) << "no entry: the scene's text";
    EXPECT_EQ(label->FontName(), c.bold ? "OpenSans_Bold" : "");
  }
}

}  // namespace
}  // namespace barrage
