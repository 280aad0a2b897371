// What the result screen tells the player about the level just played: why it was lost (each way
// of losing in its own words, only the result that counts, nothing for a win), the time left on
// the clock and the gold earned while the level ran.
#include <gtest/gtest.h>

#include <functional>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "level/ResultUI.h"
#include "localization/LanguageTables.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Button.h"
#include "player/FPSPlayer.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using test::GameScene;

const char* const kScreen = "Canvas/ResultUI(Clone)/";

class ResultOutcomeTest : public testing::Test {
 protected:
  void SetUp() override {
    game.Load();
    game.RunUntil(0.5);
    level = game.Get<FinishPlane>("LevelController");
    ASSERT_TRUE(FinishPlane::isRuning);
  }
  std::string Shown(const std::string& element) { return game.TextAt(kScreen + element); }

  GameScene game;
  FinishPlane* level = nullptr;
};

// A scene of its own for each case: one World at a time.
TEST(ResultOutcomeCauses, EachWayOfLosingIsToldInItsOwnWords) {
  struct Case {
    const char* what;
    std::function<void(GameScene&, FinishPlane&)> lose;
    LossCause cause;
    const char* reason;
  };
  const Case cases[] = {
      {"the clock ran out",
       [](GameScene& g, FinishPlane& l) {
         l.Minute = 0;
         l.Second = 0;
         g.RunUntil(g.Now() + 1.05);
       },
       LossCause::TimeOut, "Time ran out"},
      {"the player fell",
       [](GameScene& g, FinishPlane&) {
         g.Find("Player")->SetPosition({0, -20, 0});
         g.RunUntil(g.Now() + 1.05);
       },
       LossCause::Fell, "You fell off the edge"},
      {"the hundredth hit",
       [](GameScene& g, FinishPlane&) { g.Get<FPSPlayer>("Player")->hiting(100); }, LossCause::Hits,
       "You took too many hits"},
      {"a nuclear explosion", [](GameScene&, FinishPlane& l) { l.isNuclearBombing(); },
       LossCause::Nuclear, "A nuclear explosion went off"},
      {"a result with no cause", [](GameScene&, FinishPlane& l) { l.ResultV(false); },
       LossCause::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameScene game;
    game.Load();
    game.RunUntil(0.5);
    FinishPlane* level = game.Get<FinishPlane>("LevelController");
    c.lose(game, *level);
    game.Frame();
    ASSERT_FALSE(FinishPlane::isRuning);
    EXPECT_EQ(level->lossCause, c.cause);
    EXPECT_EQ(game.TextAt(std::string(kScreen) + "Reason"), c.reason);
    EXPECT_EQ(game.TextAt(std::string(kScreen) + "Lost"), "Level failed");
  }
}

TEST_F(ResultOutcomeTest, OnlyTheResultThatCountsNamesTheCause) {
  game.Get<FPSPlayer>("Player")->hiting(100);
  level->isNuclearBombing();
  level->Lose(LossCause::Rocket);
  game.Frame();
  EXPECT_EQ(level->lossCause, LossCause::Hits);
  EXPECT_EQ(Shown("Reason"), "You took too many hits");
}

TEST_F(ResultOutcomeTest, AWinGivesNoReasonAndShowsTheClockAndTheGoldOfTheLevel) {
  Main_Camera* controller = Main_Camera::mCameraScr.Get();
  controller->OnGoldConsumpAndAdd(950);
  controller->OnGoldConsumpAndAdd(-1);  // a laser shot: spending takes nothing off what was earned
  controller->OnGoldConsumpAndAdd(950);
  game.RunUntil(2.5);  // two ticks: 04' 58
  level->ResultV(true);
  controller->OnGoldConsumpAndAdd(950);  // after the level: not earned in it
  game.Frame();
  EXPECT_EQ(level->goldEarned, 1900);
  EXPECT_EQ(Shown("Reason"), "");
  EXPECT_EQ(Shown("TimeLeft/Value"), "04' 58");
  EXPECT_EQ(Shown("TimeLeft/Value"), game.TextAt("Canvas/Countdown"));
  EXPECT_EQ(Shown("GoldEarned/Value"), "$ 1,900");
}

TEST_F(ResultOutcomeTest, ALossShowsTheClockAndTheGoldToo) {
  level->Minute = 0;
  level->Second = 0;
  game.RunUntil(game.Now() + 1.05);
  ASSERT_FALSE(FinishPlane::isRuning);
  EXPECT_EQ(Shown("TimeLeft/Value"), "00' 00");
  EXPECT_EQ(Shown("GoldEarned/Value"), "$ 00");
  const auto* next = game.Get<platform::Button>(std::string(kScreen) + "Next");
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->interactable) << "drawn greyed: it does not react after a loss";
}

// The captions and the reason in the player's language; a language without a table keeps the
// screen's English, and the screen's English is the table's.
TEST(ResultOutcomeLanguage, CaptionsAndTheReasonInThePlayersLanguage) {
  struct Case {
    const char* language;
    const char* timeLeft;
    const char* goldEarned;
    const char* reason;  // after the hundredth hit
  };
  const Case cases[] = {
      {"German", "Restzeit", "Verdientes Gold", "Du wurdest zu oft getroffen"},
      {"Japanese", "残り時間", "獲得ゴールド", "攻撃を受けすぎた"},
      {"Arabic", "الوقت المتبقي", "الذهب المكتسب", "تلقيت إصابات كثيرة"},
      {"English", "Time left", "Gold earned", "You took too many hits"},
      {"Klingon", "Time left", "Gold earned", "You took too many hits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    platform::SetLanguageOverride(c.language);
    GameScene game;
    game.Load();
    game.RunUntil(0.5);
    game.Get<FPSPlayer>("Player")->hiting(100);
    game.Frame();
    EXPECT_EQ(game.TextAt(std::string(kScreen) + "TimeLeft/Caption"), c.timeLeft);
    EXPECT_EQ(game.TextAt(std::string(kScreen) + "GoldEarned/Caption"), c.goldEarned);
    EXPECT_EQ(game.TextAt(std::string(kScreen) + "Reason"), c.reason);
    if (std::string(c.language) == "Klingon") {  // the content's own reasons, left as they are
      const auto* screen = game.Get<ResultUI>("Canvas/ResultUI(Clone)");
      ASSERT_NE(screen, nullptr);
      const std::vector<std::string>& english = ResultTable().English();
      EXPECT_EQ(screen->reasonTexts, std::vector<std::string>(english.begin() + 2, english.end()));
    }
  }
  platform::SetLanguageOverride("");
}

}  // namespace
}  // namespace barrage
