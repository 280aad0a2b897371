// The gold recharge screen in the real store scene, its rewarded video driven through the
// scripted advertisement backend: the video reward and its cooldown on the button, the rating
// round trip and its late reward, the labels of the store behind it, and closing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/automation/Paths.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsScr.h"
#include "store/RechargeUI.h"
#include "store/StoreScr.h"
#include "support/GameBinary.h"
#include "support/GameScene.h"
#include "support/Reflection.h"

namespace barrage {
namespace {

using platform::Color;
using platform::GameObject;
using platform::Image;

constexpr const char* kScreen = "StoreRoot/RechargeUI";
constexpr const char* kButton = "StoreRoot/RechargeUI/WatchVideo/Watch";
constexpr const char* kOverlay = "StoreRoot/RechargeUI/WatchVideo/Watch/Cooling";
constexpr const char* kRateRow = "StoreRoot/RechargeUI/RateButton";

const Color kGrey{0.5f, 0.5f, 0.5f, 1};
const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kPaleYellow{1, 1, 0.6431f, 1};

bool Same(const Color& a, const Color& b) {
  return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f &&
         std::abs(a.b - b.b) < 1e-4f && std::abs(a.a - b.a) < 1e-4f;
}

class RechargeTest : public testing::Test {
 protected:
  RechargeTest() {
    std::string error;
    EXPECT_TRUE(platform::SelectAdsBackend("scripted", error)) << error;
  }
  ~RechargeTest() override {
    std::string error;
    platform::SelectAdsBackend("none", error);
  }

  // The store scene entered with `page` (negative: the recharge screen alone), a few frames on.
  void Enter(int32_t page) {
    FinishPlane::OpenStorePageInx = page;
    game.Load("Store");
    game.RunFrames(3);
  }
  // Opens the screen over the store panel as the store's recharge button does.
  void OpenOverStore() {
    Enter(0);
    game.Get<StoreScr>("StoreRoot")->OnOpenRechargeUI();
    game.RunFrames(2);
  }
  void Ads(std::vector<std::string> words) {
    std::string error;
    EXPECT_TRUE(platform::HandleAdsScript(game.World(), words, error)) << error;
  }
  RechargeUI* Screen() { return game.Get<RechargeUI>(kScreen); }
  Image* Button() { return game.Get<Image>(kButton); }
  float Overlay() { return game.Get<Image>(kOverlay)->FillAmount(); }
  bool RateRowShown() { return FindPath(game.World(), kRateRow) != nullptr; }
  int Shows(const std::string& name) {
    int n = 0;
    for (const auto& e : game.Events("ads")) n += e.name == name;
    return n;
  }
  // Leaves the game for `seconds` of the clock and comes back.
  void AwayFor(double seconds) {
    game.World().SetFocused(false);
    game.RunUntil(game.Now() + seconds);
    game.World().SetFocused(true);
    game.Frame();
  }

  test::GameScene game;
};

TEST(RechargeDump, EveryFieldUnderItsCodeNameInDeclarationOrder) {
  EXPECT_EQ(testsupport::FieldNames(platform::ClassRegistry::Of<RechargeUI>()),
            (std::vector<std::string>{"CommentG", "StoreUIG", "_ads", "RewardButIma",
                                      "RewardButCoolingIma", "isRateing", "rateTiming", "ContentT",
                                      "CoolingText", "MyGoldsText"}));
}

// --- the rewarded video ---

struct VideoCase {
  const char* name;
  std::vector<std::vector<std::string>> after;  // ads lines once the video is on screen
  bool mobileVideo;                             // a mobile-ads video, else only the fallback
  int32_t gold;
};
void PrintTo(const VideoCase& c, std::ostream* os) {
  *os << c.name;
}

class RewardedVideoTest : public RechargeTest, public testing::WithParamInterface<VideoCase> {};

TEST_P(RewardedVideoTest, PaysOnlyAVideoWatchedToItsReward) {
  const VideoCase& c = GetParam();
  Enter(-1);
  if (c.mobileVideo)
    Ads({"rewarded-loaded", "true"});
  else
    Ads({"video-ready", "rewardedVideo", "true"});
  const int32_t before = Main_Camera::Gold;

  Screen()->OnTaskAToAds();
  const double asked = game.Now();
  game.Frame();
  GameObject* indicator = FindPath(game.World(), "StoreRoot/RechargeUI/LoadingR(Clone)");
  ASSERT_NE(indicator, nullptr) << "the waiting indicator at once";
  game.RunUntil(asked + 2.95);
  EXPECT_NE(FindPath(game.World(), "StoreRoot/RechargeUI/LoadingR(Clone)"), nullptr)
      << "at least 3 seconds";
  game.RunUntil(asked + 3.1);
  EXPECT_EQ(FindPath(game.World(), "StoreRoot/RechargeUI/LoadingR(Clone)"), nullptr);
  EXPECT_EQ(Shows("rewarded.show"), c.mobileVideo ? 1 : 0);
  EXPECT_EQ(Shows("video.show"), c.mobileVideo ? 0 : 1);

  for (const auto& words : c.after) Ads(words);
  game.RunUntil(game.Now() + 0.5);
  EXPECT_EQ(Main_Camera::Gold, before + c.gold);
  EXPECT_EQ(game.Prefs().Has(saved::kGold), c.gold != 0);
  if (c.gold != 0) {
    EXPECT_EQ(game.Prefs().Get(saved::kGold), before + c.gold);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Videos, RewardedVideoTest,
    testing::Values(VideoCase{"Watched", {{"rewarded-reward"}, {"rewarded-closed"}}, true, 3500},
                    VideoCase{"ClosedEarly", {{"rewarded-closed"}}, true, 0},
                    VideoCase{"Fallback", {}, false, 0}),
    [](const testing::TestParamInfo<VideoCase>& i) { return std::string(i.param.name); });

// A reward earned is paid however soon the screen is left after the video closes: hidden over
// the store (its controller lives on) or closed alone, which leaves the store scene at once.
TEST_F(RechargeTest, AVideoRewardIsPaidWhenTheScreenIsClosedRightAfterTheVideo) {
  for (const bool overStore : {true, false}) {
    SCOPED_TRACE(overStore ? "over the store" : "alone");
    AdsScr::countTime = 0;
    game.Prefs().Set(saved::kGold, 100);
    if (overStore)
      OpenOverStore();
    else
      Enter(-1);
    Ads({"rewarded-loaded", "true"});
    Screen()->OnTaskAToAds();
    game.RunUntil(game.Now() + 3.1);
    ASSERT_EQ(Shows("rewarded.show"), overStore ? 1 : 2);
    Ads({"rewarded-reward"});
    Ads({"rewarded-closed"});
    game.RunFrames(3);  // the notifications arrive; the reward is 0.2 s away
    ASSERT_EQ(Main_Camera::Gold, 100);
    Screen()->OnClose();
    game.RunUntil(game.Now() + 0.5);
    EXPECT_EQ(game.World().SceneName(), overStore ? "Store" : "Gatling");
    EXPECT_EQ(game.Prefs().Get(saved::kGold), 100 + 3500);
    EXPECT_EQ(Main_Camera::Gold, 100 + 3500);
  }
}

// A video closed before its reward is used up all the same: the next one is asked for, so the
// next press of the button shows it instead of waiting for ever.
TEST_F(RechargeTest, AfterAVideoClosedEarlyTheNextOneIsAskedForAndShown) {
  Enter(-1);
  Ads({"rewarded-loaded", "true"});
  Screen()->OnTaskAToAds();
  game.RunUntil(game.Now() + 3.1);
  ASSERT_EQ(Shows("rewarded.show"), 1);
  Ads({"rewarded-closed"});
  game.RunUntil(game.Now() + 60);
  ASSERT_TRUE(Button()->raycastTarget) << "the cooldown is over";
  Screen()->OnTaskAToAds();
  game.RunUntil(game.Now() + 3.1);
  EXPECT_EQ(Shows("rewarded.show"), 2);
  EXPECT_EQ(FindPath(game.World(), "StoreRoot/RechargeUI/LoadingR(Clone)"), nullptr)
      << "the wait ended";
}

TEST_F(RechargeTest, AVideoIsAwaitedFrameByFrameUntilOneLoads) {
  Enter(-1);
  Screen()->OnTaskAToAds();
  game.RunUntil(game.Now() + 8);
  EXPECT_NE(FindPath(game.World(), "StoreRoot/RechargeUI/LoadingR(Clone)"), nullptr);
  Ads({"rewarded-loaded", "true"});
  game.Frame();
  EXPECT_EQ(Shows("rewarded.show"), 1);
}

TEST_F(RechargeTest, TheCooldownRunsSixtySecondsOnTheButtonFromTheRequest) {
  Enter(-1);
  EXPECT_TRUE(Same(Button()->color, kRed));
  EXPECT_TRUE(Button()->raycastTarget);
  EXPECT_FLOAT_EQ(Overlay(), 0);

  Screen()->OnTaskAToAds();
  const double asked = game.Now();
  EXPECT_FALSE(Button()->raycastTarget) << "no second press while it waits";
  game.Frame();
  EXPECT_EQ(AdsScr::countTime, 59) << "the first step runs at once";
  game.RunUntil(asked + 29.5);
  EXPECT_EQ(AdsScr::countTime, 30);
  EXPECT_TRUE(Same(Button()->color, kGrey));
  EXPECT_FALSE(Button()->raycastTarget);
  EXPECT_FLOAT_EQ(Overlay(), 0.5f);
  EXPECT_EQ(game.TextAt("StoreRoot/RechargeUI/WatchVideo/Cooldown"), "Next video in 30 s");
  game.RunUntil(asked + 59.5);
  EXPECT_EQ(AdsScr::countTime, 0);
  EXPECT_TRUE(Same(Button()->color, kRed));
  EXPECT_TRUE(Button()->raycastTarget);
  EXPECT_FLOAT_EQ(Overlay(), 0);
  EXPECT_EQ(game.TextAt("StoreRoot/RechargeUI/WatchVideo/Cooldown"), "");
}

TEST_F(RechargeTest, TheCooldownCarriesOverAndTheScreenCountsOneOffWhenItOpens) {
  AdsScr::countTime = 40;  // left running when the store was left
  Enter(-1);
  // The new controller's repeating step runs at once, then the screen's own step when it starts.
  EXPECT_EQ(AdsScr::countTime, 38);
  EXPECT_TRUE(Same(Button()->color, kGrey));
  EXPECT_NEAR(Overlay(), 38.0f / 60.0f, 1e-5f);
}

// --- the rating ---

TEST_F(RechargeTest, RatingAndComingBackLaterPaysOnceAndRemovesTheRow) {
  Enter(-1);
  const int32_t before = Main_Camera::Gold;
  Screen()->OnRate();
  ASSERT_EQ(game.Events("open").size(), 1u);
  EXPECT_NE(game.Events("open")[0].name.find("details?id="), std::string::npos);
  EXPECT_TRUE(game.Prefs().Has(saved::kCommenting));

  AwayFor(10);
  EXPECT_EQ(Main_Camera::Gold, before + 3500);
  EXPECT_EQ(game.Prefs().Get(saved::kGold), before + 3500);
  EXPECT_TRUE(game.Prefs().Has(saved::kCommented));
  EXPECT_FALSE(RateRowShown());
  game.RunUntil(game.Now() + 0.15);
  GameObject* list = game.Find(kScreen);
  ASSERT_EQ(list->Child(0)->Name(), "WatchVideo");
  EXPECT_TRUE(Same(list->Child(0)->GetComponent<Image>()->color, kWhite));

  // A second trip pays nothing: the row is gone and focus alone is ignored.
  AwayFor(10);
  EXPECT_EQ(Main_Camera::Gold, before + 3500);
}

TEST_F(RechargeTest, ComingBackWithinThreeSecondsPays200AtTheNextStart) {
  Enter(-1);
  const int32_t before = Main_Camera::Gold;
  Screen()->OnRate();
  AwayFor(2);
  EXPECT_EQ(Main_Camera::Gold, before);
  EXPECT_TRUE(RateRowShown());
  EXPECT_FALSE(Screen()->isRateing);

  Enter(-1);  // the store scene again
  EXPECT_EQ(Main_Camera::Gold, before + 200);
  EXPECT_FALSE(game.Prefs().Has(saved::kCommenting));
  EXPECT_TRUE(game.Prefs().Has(saved::kCommented));
  EXPECT_FALSE(RateRowShown());

  Enter(-1);  // rated: the row stays away and nothing more is paid
  EXPECT_EQ(Main_Camera::Gold, before + 200);
  EXPECT_FALSE(RateRowShown());
  game.RunUntil(game.Now() + 0.15);
  EXPECT_TRUE(Same(game.Find(kScreen)->Child(0)->GetComponent<Image>()->color, kWhite));
}

TEST_F(RechargeTest, TheRowsAreRecolouredAlternatelyFromTheTop) {
  Enter(-1);
  GameObject* list = game.Find(kScreen);
  for (int i = 0; i < list->ChildCount(); ++i)
    if (auto* image = list->Child(i)->GetComponent<Image>()) image->color = kRed;
  Screen()->ContentImagesColor();
  EXPECT_TRUE(Same(list->Child(0)->GetComponent<Image>()->color, kWhite));
  EXPECT_TRUE(Same(list->Child(1)->GetComponent<Image>()->color, kPaleYellow));
}

// --- the store behind it, and closing ---

TEST_F(RechargeTest, AVideoRewardRewritesTheStoresGoldOnlyWhenTheStoreIsBehind) {
  constexpr const char* kStoreGold = "StoreRoot/StorePanel/PageAmmo/GoldBadge/MyGoldsButText";
  OpenOverStore();
  EXPECT_EQ(game.TextAt("StoreRoot/RechargeUI/GoldBadge/MyGoldsText"), "$ 100");
  Screen()->OfferAdsReward();
  EXPECT_EQ(game.TextAt(kStoreGold), "$ 3,600");
  EXPECT_EQ(game.TextAt("StoreRoot/RechargeUI/GoldBadge/MyGoldsText"), "$ 3,600");

  Enter(-1);
  const std::string shown = game.TextAt(kStoreGold);
  Screen()->OfferAdsReward();
  EXPECT_EQ(Main_Camera::Gold, 7100);
  EXPECT_EQ(game.Prefs().Get(saved::kGold), 7100);
  EXPECT_EQ(game.TextAt(kStoreGold), shown);
  EXPECT_EQ(game.TextAt("StoreRoot/RechargeUI/GoldBadge/MyGoldsText"), "$ 7,100");
}

TEST_F(RechargeTest, ARewardSaturatesTheBalance) {
  game.Prefs().Set(saved::kGold, 2147483000);
  Enter(-1);
  Main_Camera::Gold = 2147483000;
  Screen()->OfferAdsReward();
  EXPECT_EQ(Main_Camera::Gold, 2147483647);
  EXPECT_EQ(game.Prefs().Get(saved::kGold), 2147483647);
}

TEST_F(RechargeTest, ClosingReturnsToTheStorePanelOrToTheGame) {
  OpenOverStore();
  Screen()->OnClose();
  game.Frame();
  EXPECT_FALSE(game.Find(kScreen)->ActiveSelf());
  EXPECT_TRUE(game.Find("StoreRoot/StorePanel")->ActiveInHierarchy());
  EXPECT_EQ(game.World().SceneName(), "Store");
  // Opened again after the store spent gold: the badge shows the balance of now.
  Main_Camera::Gold = 40;
  game.Get<StoreScr>("StoreRoot")->OnOpenRechargeUI();
  EXPECT_EQ(game.TextAt("StoreRoot/RechargeUI/GoldBadge/MyGoldsText"), "$ 40");

  Enter(-1);
  Screen()->OnClose();
  game.Frame();
  EXPECT_EQ(game.World().SceneName(), "Gatling");
}

// --- the real binary, tapped through by a script ---

TEST(RechargeRun, AVideoAndARatingTappedThroughTheStoreEarnGoldAndReachTheStoresLabels) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("barrage-recharge-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  std::ofstream(dir / "script.txt") << "0.5 tap //StorePanel/Recharge\n"
                                       "0.6 ads rewarded-loaded true\n"
                                       "1.0 tap //RechargeUI/WatchVideo\n"
                                       "4.5 ads rewarded-reward\n"
                                       "4.6 ads rewarded-closed\n"
                                       "5.0 tap //RechargeUI/RateButton\n"
                                       "5.1 focus false\n"
                                       "10.0 focus true\n"
                                       "11.0 quit\n";
  const fs::path dumpFile = dir / "dump.json";
  const testsupport::Outcome run = testsupport::RunGame(
      {"--headless", "--scene", "Store", "--ads", "scripted", "--data-dir", (dir / "data").string(),
       "--script", (dir / "script.txt").string(), "--dump", dumpFile.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(dumpFile);
  ASSERT_TRUE(in);
  const nlohmann::json dump = nlohmann::json::parse(in);
  fs::remove_all(dir);

  EXPECT_EQ(dump["prefs"]["_Gold"], 100 + 3500 + 3500);
  EXPECT_EQ(dump["prefs"].value("Commented", 0), 1);
  // Game time stood still while the store page was in front: about 6 s of the cooldown ran.
  EXPECT_EQ(dump["statics"]["AdsScr.countTime"], 54);
  bool rateRow = false;
  for (const auto& o : dump["objects"]) {
    if (o["name"] == "MyGoldsButText") {
      EXPECT_EQ(o["text"], "$ 7,100");
    }
    if (o["path"] == "StoreRoot/RechargeUI/RateButton") rateRow = true;
  }
  EXPECT_FALSE(rateRow);
  int shows = 0;
  for (const auto& e : dump["events"]) shows += e["kind"] == "ads" && e["name"] == "rewarded.show";
  EXPECT_EQ(shows, 1);
}

}  // namespace
}  // namespace barrage
