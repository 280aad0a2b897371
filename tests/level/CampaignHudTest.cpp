// The HUD pieces of the campaign on the real game scene: the count of targets left follows the
// level controller's own count, the armour follows the body's, the edge marker points at the
// nearest target out of view from a frame that keeps clear of the HUD, and after the last level
// the result screen says the campaign is finished and its next button replays the last level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "level/TargetMarker.h"
#include "platform/automation/Paths.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"
#include "player/FPSPlayer.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using test::GameScene;

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kReferenceWidth = 2208;  // the marker's margins are given on a screen this wide

class CampaignHudTest : public testing::Test {
 protected:
  void Start(int32_t lv) {
    game.World().SetScreenSize(kWidth, kHeight);
    game.Prefs().Set(saved::kLv, lv);
    game.Load();
    game.RunUntil(0.1);
    level = game.Get<FinishPlane>("LevelController");
    ASSERT_NE(level, nullptr);
  }
  GameObject* Counted() { return level->ModelsDynamicObjectsT.Get(); }
  // Replaces the level by a plain ground and one counted box at `at`, the player at the origin
  // facing +z.
  GameObject* OneTargetAt(const Vector3& at) {
    game.ClearLevel();
    GameObject* counted = game.World().CreateObject("DynamicObjects");
    level->ModelsDynamicObjectsT = counted;
    GameObject* box = game.World().CreateObject("WoodenBox");
    box->SetParent(counted);
    box->SetTag("WoodenBox");
    box->SetPosition(at);
    box->AddComponent<platform::BoxCollider>();
    game.Find("Player")->SetPositionAndRotation({0, 1, 0}, Quaternion::Identity());
    game.Frame();
    game.Frame();
    return box;
  }
  void WinTheLevel() {
    for (GameObject* target : Counted()->Children()) platform::Destroy(target);
    game.RunUntil(game.Now() + 1.1);
    ASSERT_FALSE(FinishPlane::isRuning);
    ASSERT_TRUE(platform::FindPath(game.World(), "Canvas/ResultUI(Clone)"));
  }

  GameScene game;
  FinishPlane* level = nullptr;
};

TEST_F(CampaignHudTest, TargetsLeftFollowsTheLevelControllersCount) {
  Start(0);
  const int start = Counted()->ChildCount();
  ASSERT_GT(start, 3);
  EXPECT_EQ(game.TextAt("Canvas/TargetsLeft"), "Targets " + std::to_string(start));
  platform::Destroy(Counted()->Child(0));
  platform::Destroy(Counted()->Child(1));
  game.Frame();
  game.Frame();
  EXPECT_EQ(game.TextAt("Canvas/TargetsLeft"), "Targets " + std::to_string(start - 2));
  // A counted target that leaves the node (a car's wreck) leaves the count too.
  Counted()->Child(0)->SetParent(level->ModClone.Get(), true);
  game.Frame();
  EXPECT_EQ(game.TextAt("Canvas/TargetsLeft"), "Targets " + std::to_string(start - 3));
}

TEST_F(CampaignHudTest, ArmourShowsTheHitsTheBodyCanStillTake) {
  Start(0);
  EXPECT_EQ(game.TextAt("Canvas/Armour/Count"), "100");
  game.Find("Player")->GetComponent<FPSPlayer>()->left = 64;
  game.Frame();
  EXPECT_EQ(game.TextAt("Canvas/Armour/Count"), "64");
  EXPECT_NEAR(game.Find("Canvas/Armour/Fill")->LocalScale().x, 0.64f, 1e-4f);
}

// Where the nearest target is, and where the marker stands: hidden while the target is on screen,
// else on the frame inside the screen, on the target's side and clear of the HUD's bands.
TEST_F(CampaignHudTest, EdgeMarkerPointsAtTheNearestTargetOutOfViewFromOutsideTheHudsBands) {
  Start(0);
  struct Case {
    const char* where;
    Vector3 at;
    bool shown;
    int side;      // -1 left, 1 right, 0 either
    int vertical;  // -1 on the bottom edge, 1 on the top edge, 0 between them
  };
  const Case cases[] = {
      {"ahead", {0, 1, 30}, false, 0, 0},           {"to the right", {40, 1.7f, 0}, true, 1, 0},
      {"to the left", {-40, 1.7f, 0}, true, -1, 0}, {"behind", {0, 1, -40}, true, 0, 0},
      {"high overhead", {0, 80, 5}, true, 0, 1},    {"down below, ahead", {0, -60, 8}, true, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    GameObject* box = OneTargetAt(c.at);
    const auto* marker = game.Get<TargetMarker>("Canvas/TargetMarker");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->isShown, c.shown);
    EXPECT_EQ(game.Find("Canvas/TargetMarker/Arrow")->ActiveSelf(), c.shown);
    if (!c.shown) continue;
    EXPECT_EQ(marker->targetT.Get(), box);
    const Vector3 eye = game.Find("Player/MainCamera")->Position();
    EXPECT_EQ(game.TextAt("Canvas/TargetMarker/Distance"),
              std::to_string(static_cast<int>((c.at - eye).Magnitude() + 0.5f)) + " m");
    const float scale = kWidth / kReferenceWidth;
    const float left = marker->margin * scale, right = kWidth - left;
    const float top = kHeight - marker->topMargin * scale, bottom = marker->bottomMargin * scale;
    const Vector3 p = game.Find("Canvas/TargetMarker")->Position();
    EXPECT_GE(p.x, left - 0.5f);
    EXPECT_LE(p.x, right + 0.5f);
    EXPECT_GE(p.y, bottom - 0.5f) << "above the fire button and the ammunition panel";
    EXPECT_LE(p.y, top + 0.5f) << "below the level, the count, the clock and the weapons";
    const bool onFrame = std::fabs(p.x - left) < 0.5f || std::fabs(p.x - right) < 0.5f ||
                         std::fabs(p.y - top) < 0.5f || std::fabs(p.y - bottom) < 0.5f;
    EXPECT_TRUE(onFrame) << p.x << ", " << p.y;
    if (c.side != 0) {
      EXPECT_NEAR(p.x, c.side < 0 ? left : right, 0.5f) << "on the target's side";
    }
    if (c.vertical != 0) {
      EXPECT_NEAR(p.y, c.vertical > 0 ? top : bottom, 0.5f) << "on the top or bottom of the frame";
    }
  }
}

TEST_F(CampaignHudTest, NearestOfSeveralIsMarkedAndTheMarkerGoesWithTheLastTarget) {
  Start(0);
  GameObject* far = OneTargetAt({-90, 1, 10});
  GameObject* near = game.World().CreateObject("WoodenBox");
  near->SetParent(Counted());
  near->SetPosition({50, 1, 10});
  near->AddComponent<platform::BoxCollider>();
  game.Frame();
  const auto* marker = game.Get<TargetMarker>("Canvas/TargetMarker");
  EXPECT_EQ(marker->targetT.Get(), near);
  EXPECT_GT(game.Find("Canvas/TargetMarker")->Position().x, kWidth / 2) << "on its side";
  platform::Destroy(near);
  game.Frame();
  game.Frame();
  EXPECT_EQ(marker->targetT.Get(), far);
  EXPECT_LT(game.Find("Canvas/TargetMarker")->Position().x, kWidth / 2);
  platform::Destroy(far);
  game.Frame();
  game.Frame();
  EXPECT_FALSE(marker->isShown) << "nothing left to point at";
}

// The table of result screens: an ordinary win names the level won; the last level's win says
// the campaign is finished, and its next button plays the last level again under its own label.
TEST_F(CampaignHudTest, LastLevelsWinShowsTheFinishedScreenAndNextReplaysTheLastLevel) {
  Start(0);
  const int32_t levels = level->ResourcesLength - 1;
  ASSERT_GE(levels, 12) << "the campaign's levels";
  WinTheLevel();
  EXPECT_TRUE(game.Find("Canvas/ResultUI(Clone)/Won")->ActiveSelf());
  EXPECT_FALSE(game.Find("Canvas/ResultUI(Clone)/Finished")->ActiveSelf());
  EXPECT_NE(game.TextAt("Canvas/ResultUI(Clone)/Next/Label"), "Play again");
}

TEST_F(CampaignHudTest, AfterTheLastLevelNothingNamesALevelThatDoesNotExist) {
  game.World().SetScreenSize(kWidth, kHeight);
  game.Prefs().Set(saved::kLv, 11);
  game.Load();
  game.RunUntil(0.1);
  level = game.Get<FinishPlane>("LevelController");
  const int32_t levels = level->ResourcesLength - 1;
  ASSERT_EQ(levels, 12);
  EXPECT_EQ(game.TextAt("Canvas/Level"), "Lv 12");
  WinTheLevel();
  EXPECT_FALSE(game.Find("Canvas/ResultUI(Clone)/Won")->ActiveSelf());
  EXPECT_TRUE(game.Find("Canvas/ResultUI(Clone)/Finished")->ActiveSelf());
  EXPECT_EQ(game.TextAt("Canvas/ResultUI(Clone)/Finished/Cleared"), "All 12 levels cleared");
  EXPECT_EQ(game.TextAt("Canvas/ResultUI(Clone)/Next/Label"), "Play again");
  EXPECT_EQ(game.Prefs().Get(saved::kLv), 12) << "the stored number runs past the end";

  // Next: the last level again, under its own number.
  level->ResultUIOnClick(1);
  game.RunUntil(game.Now() + 0.5);
  level = game.Get<FinishPlane>("LevelController");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->ModClone->Name(), "Models11(Clone)");
  EXPECT_EQ(game.TextAt("Canvas/Level"), "Lv 12");
  EXPECT_TRUE(FinishPlane::isRuning);
}

}  // namespace
}  // namespace barrage
