// The advertisement controller in the real game scene, with the scripted advertisement backend:
// the 25-second spacing of interstitials and the closed notification moving it, the fallbacks,
// the video-availability panel with its texts, blur and store link, and a rewarded video earned
// where no recharge screen is bound.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/render/Material.h"
#include "platform/services/Services.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "services/AdsScr.h"
#include "services/PanelCloser.h"
#include "services/noAds.h"
#include "support/GameScene.h"
#include "support/Reflection.h"

namespace barrage {
namespace {

using platform::GameObject;

constexpr const char* kPanel = "NoAdsCanvas/NoAds";
constexpr const char* kTitle = "NoAdsCanvas/NoAds/Card/Title";
constexpr const char* kMessage = "NoAdsCanvas/NoAds/Card/Message";

// Each test calls Start before anything else: it builds the scene that game() and the helpers
// below work on. Advertisement results come from Script, and what the controller did is read back
// from the "ads" events.
class AdsTest : public testing::Test {
 protected:
  // The backend choice and the language override are set through free functions rather than on the
  // scene, so they are put back here for the next test. The body runs before the members are
  // destroyed, so scene_ still exists at this point.
  ~AdsTest() override {
    std::string error;
    platform::SelectAdsBackend("none", error);
    platform::SetLanguageOverride("");
  }

  // A fresh game scene (one World at a time) on the scripted backend, started.
  test::GameScene& Start(const std::string& language = "English") {
    // Released first on purpose: the assignment below builds the new scene before it drops the old
    // one, which would leave two Worlds alive for a moment.
    scene_.reset();
    scene_ = std::make_unique<test::GameScene>();
    std::string error;
    // Backend and language are set before Load, so the scene's scripts find them in place from
    // their first call.
    EXPECT_TRUE(platform::SelectAdsBackend("scripted", error)) << error;
    platform::SetLanguageOverride(language);
    game().Load();
    game().RunUntil(0.0);
    return game();
  }
  test::GameScene& game() { return *scene_; }
  AdsScr* Ads() { return game().Get<AdsScr>("LevelController"); }
  // Feeds one command to the scripted backend, its words already split. Words the backend refuses
  // fail the test with the reason, but the test runs on.
  void Script(std::vector<std::string> words) {
    std::string error;
    EXPECT_TRUE(platform::HandleAdsScript(game().World(), words, error)) << error;
  }
  int Count(const std::string& name) {
    int n = 0;
    for (const auto& e : game().Events("ads")) n += e.name == name;
    return n;
  }
  // Looks at the panel's own active flag, not at its parents'.
  bool PanelShown() { return game().Find(kPanel)->ActiveSelf(); }
  // The level controller's decision at game time `t`: what it showed.
  void DecideAt(double t) {
    // `t` is absolute game time, not a delay, so successive calls in a test go forward.
    game().RunUntil(t);
    Ads()->ShowAd();
  }

  // Null until Start; game() dereferences it without a check.
  std::unique_ptr<test::GameScene> scene_;
};

std::vector<std::string> StaticNames(const platform::ClassInfo& info) {
  std::vector<std::string> out;
  for (const auto& s : info.statics) out.push_back(s.name);
  return out;
}

// The vectors are compared element by element, so a renamed, missing, added or reordered
// registration fails here.
TEST(AdsDump, EveryFieldAndStaticUnderItsCodeNameInDeclarationOrder) {
  using platform::ClassRegistry;
  EXPECT_EQ(
      testsupport::FieldNames(ClassRegistry::Of<AdsScr>()),
      (std::vector<std::string>{"interstitial", "NoAdsG", "nextAdInterval", "rewardBasedVideo",
                                "LoadingR", "LoadingRClone", "isWaitingRewardClosed",
                                "isWaitingReward", "recUI", "IntervalTime"}));
  EXPECT_EQ(StaticNames(ClassRegistry::Of<AdsScr>()),
            (std::vector<std::string>{"isOnGameInit", "nextAd", "countTime"}));
  EXPECT_EQ(testsupport::FieldNames(ClassRegistry::Of<noAds>()),
            (std::vector<std::string>{"AppIDGP", "AppIDiOS", "backBlurMat", "backImage",
                                      "translationTexts"}));
  EXPECT_EQ(StaticNames(ClassRegistry::Of<noAds>()),
            (std::vector<std::string>{"isOnInit", "translationStrs"}));
}

// --- interstitials ---

TEST_F(AdsTest, InterstitialsPlayAtMostEvery25SecondsOfGameTime) {
  Start();
  Script({"interstitial-loaded", "true"});
  DecideAt(20);
  EXPECT_EQ(Count("interstitial.show"), 0) << "never in the first 25 seconds";
  EXPECT_FALSE(PanelShown());
  DecideAt(30);
  EXPECT_EQ(Count("interstitial.show"), 1);
  // Decision at 30 plus the spacing of 25.
  EXPECT_FLOAT_EQ(AdsScr::nextAd, 55);
  // Another interstitial is asked for, so that the count staying at 1 is due to the spacing (54 is
  // short of 55) and not to the lack of an advertisement.
  Ads()->RequestInterstitial();
  DecideAt(54);
  EXPECT_EQ(Count("interstitial.show"), 1) << "inside the spacing: nothing at all";
  EXPECT_FALSE(PanelShown());
}

TEST_F(AdsTest, TheClosedNotificationMovesTheNextInterstitial) {
  Start();
  Script({"interstitial-loaded", "true"});
  DecideAt(30);
  ASSERT_EQ(Count("interstitial.show"), 1);
  game().RunUntil(40);
  Script({"interstitial-closed"});
  // The notification is followed by a frame before nextAd is read; the tolerance of 0.05 below
  // leaves room for that frame's time.
  game().Frame();
  EXPECT_NEAR(AdsScr::nextAd, 65, 0.05) << "25 s from the close, not from the decision";
  Ads()->RequestInterstitial();
  // 60 is the telling moment: past the 55 set by the decision at 30, yet before the 65 set by the
  // close at 40. A show here would mean the close had not counted.
  DecideAt(60);
  EXPECT_EQ(Count("interstitial.show"), 1);
  DecideAt(65.1);
  EXPECT_EQ(Count("interstitial.show"), 2);
}

TEST_F(AdsTest, WithoutAnInterstitialTheVideoFallbackPlays) {
  Start();
  // No interstitial is scripted as loaded, so ShowAd has to go on to the video. The panel is the
  // last resort and stays closed once a video has played.
  Script({"video-ready", "default", "true"});
  DecideAt(30);
  EXPECT_EQ(Count("interstitial.show"), 0);
  EXPECT_EQ(Count("video.show"), 1);
  EXPECT_FALSE(PanelShown());
}

// --- the video-availability panel ---

struct PanelCase {
  // Also the suffix of the test's name in the instantiation below, so it may hold only characters
  // that GoogleTest accepts in a name: no spaces or hyphens.
  const char* language;
  const char* title;
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PanelCase. It makes failures name the language instead of printing the struct's bytes.
void PrintTo(const PanelCase& c, std::ostream* os) {
  *os << c.language;
}

class PanelTest : public AdsTest, public testing::WithParamInterface<PanelCase> {};

TEST_P(PanelTest, NothingToShowOpensThePanelInTheSystemLanguage) {
  const PanelCase& c = GetParam();
  Start(c.language);
  // Neither an interstitial nor a video has been scripted, so the decision runs through its
  // fallbacks to the panel.
  DecideAt(30);
  EXPECT_TRUE(PanelShown());
  EXPECT_FLOAT_EQ(AdsScr::nextAd, 55) << "the spacing starts all the same";
  game().Frame();
  EXPECT_EQ(game().TextAt(kTitle), c.title);
  EXPECT_EQ(game().TextAt(kMessage), c.message);
}

// Klingon stands for a language without translations and expects the English texts.
INSTANTIATE_TEST_SUITE_P(
    Languages, PanelTest,
    testing::Values(
        PanelCase{"English", "Getting video...",
                  "Video acquisition failed, You may not be connected to the network!"},
        PanelCase{"Klingon", "Getting video...",
                  "Video acquisition failed, You may not be connected to the network!"},
        PanelCase{"German", "Video abrufen ...",
                  "Videoempfang fehlgeschlagen, Sie dürfen nicht mit dem Netzwerk verbunden sein!"},
        PanelCase{"Russian", "Получение видео ...",
                  "Не удалось получить видео, Возможно, вы не подключены к сети!"}),
    [](const testing::TestParamInfo<PanelCase>& i) { return std::string(i.param.language); });

TEST_F(AdsTest, TheFirstPanelOfARunDecidesTheLanguageAndTheBlurOnce) {
  platform::Material blur;
  Start("German");
  // A height of 836 gives a blur of 10, as the BlurSize test below shows.
  game().World().SetScreenSize(1600, 836);
  game().Find(kPanel)->SetActive(true);
  game().Get<noAds>(kPanel)->backBlurMat = &blur;
  game().Frame();
  EXPECT_FLOAT_EQ(blur.GetFloat("_Size"), 10);
  const std::string german = game().TextAt(kTitle);

  // A later scene of the same run: another language, another screen, the same texts and blur.
  platform::SetLanguageOverride("English");
  // Chosen to expose a second calculation: a height of 2000 would give 20, not 10.
  game().World().SetScreenSize(3000, 2000);
  ASSERT_TRUE(game().World().LoadSceneNow("Gatling"));
  game().Find(kPanel)->SetActive(true);
  // The loaded scene has its own panel object, so the material has to be handed over again.
  game().Get<noAds>(kPanel)->backBlurMat = &blur;
  game().Frame();
  EXPECT_EQ(game().TextAt(kTitle), german);
  EXPECT_FLOAT_EQ(blur.GetFloat("_Size"), 10);
}

// The size is proportional to the height, 10 at 836: 1080 * 10 / 836 is about 12.92, and 1672,
// twice 836, just reaches 20. 2000 would give about 23.9 and is cut to 20.
TEST(NoAdsBlur, GrowsWithTheScreenHeightUpTo20) {
  EXPECT_FLOAT_EQ(noAds::BlurSize(836), 10);
  EXPECT_NEAR(noAds::BlurSize(1080), 12.92f, 0.01f);
  EXPECT_FLOAT_EQ(noAds::BlurSize(1672), 20);
  EXPECT_FLOAT_EQ(noAds::BlurSize(2000), 20);
}

TEST_F(AdsTest, ThePanelLinksToItsAppAndItsOwnButtonClosesIt) {
  Start();
  game().Find(kPanel)->SetActive(true);
  game().Frame();
  noAds* panel = game().Get<noAds>(kPanel);
  panel->AppLink();
  ASSERT_EQ(game().Events("open").size(), 1u);
  EXPECT_EQ(game().Events("open")[0].name, "market://details?id=com.barrage.game")
      << "the settings' app when the scene names none";
  panel->AppIDGP = "com.example.other";
  panel->AppLink();
  ASSERT_EQ(game().Events("open").size(), 2u);
  EXPECT_EQ(game().Events("open")[1].name, "market://details?id=com.example.other");
  // Clearing the field does not bring the settings' app back, so that default is not chosen at the
  // moment of the press.
  panel->AppIDGP.clear();
  panel->AppLink();
  EXPECT_EQ(game().Events("open").size(), 2u) << "no identifier, nothing opens";

  game().Get<PanelCloser>(kPanel)->OnClose();
  EXPECT_FALSE(PanelShown());
}

// The panel comes up after the result screen: it must lie over it, for the eye and for the finger.
TEST_F(AdsTest, ThePanelAfterALevelLiesOverTheResultScreen) {
  Start();
  // Past the first 25 seconds, so the decision after the win may act. With nothing scripted to
  // show, it opens the panel.
  game().RunUntil(30);
  game().Get<FinishPlane>("LevelController")->ResultV(true);
  game().RunUntil(31);
  ASSERT_TRUE(PanelShown());
  ASSERT_NE(game().Find("Canvas/ResultUI(Clone)"), nullptr);
  for (const char* button : {"Close", "Link"}) {
    SCOPED_TRACE(button);
    GameObject* element = game().Find(std::string(kPanel) + "/Card/" + button);
    const auto centre = platform::ScreenCenterOf(*element);
    ASSERT_TRUE(centre);
    GameObject* hit = platform::ElementAt(game().World(), *centre);
    ASSERT_NE(hit, nullptr);
    // The topmost element under the point may be a child of the button, such as its label, which
    // counts as the button too. Anything else means that something covers it.
    EXPECT_TRUE(hit == element || hit->IsChildOf(element)) << "pressed " << hit->Name();
  }
}

TEST(NoAdsContent, MoreThanTwoTextSlotsIsRefusedWithThePlace) {
  platform::LoadContext ctx("scenes/Gatling.json");
  const auto step = ctx.At("translationTexts");
  NoAdsTextSlots slots;
  // Three entries for two slots: the load is refused rather than cut short, and the error must
  // name the file, the field and the number found.
  EXPECT_FALSE(platform::FieldCodec<NoAdsTextSlots>::Load(
      platform::Json::array({"A/One", "A/Two", "A/Three"}), slots, ctx));
  EXPECT_NE(ctx.Error().find("scenes/Gatling.json"), std::string::npos) << ctx.Error();
  EXPECT_NE(ctx.Error().find("translationTexts"), std::string::npos) << ctx.Error();
  EXPECT_NE(ctx.Error().find("2 text slots, found 3"), std::string::npos) << ctx.Error();
}

// --- a rewarded video where no recharge screen is bound ---

TEST_F(AdsTest, ARewardWithoutARechargeScreenPays2000ThroughTheGameController) {
  Start();
  // Gold is static and not tied to this scene, so the payment is measured as a difference.
  const int32_t before = Main_Camera::Gold;
  Ads()->RequestRewardBasedVideo();
  Script({"rewarded-loaded", "true"});
  Ads()->ShowRewardAd();
  EXPECT_EQ(AdsScr::countTime, 60);
  // The show does not come within the ShowRewardAd call; game time has to pass before the event is
  // looked for.
  game().RunUntil(game().Now() + 3.1);
  ASSERT_EQ(Count("rewarded.show"), 1);
  // The reward is reported before the close, and the gold is checked 0.3 s after both.
  Script({"rewarded-reward"});
  Script({"rewarded-closed"});
  game().RunUntil(game().Now() + 0.3);
  EXPECT_EQ(Main_Camera::Gold, before + 2000);
  // Counted after the payment, so the one further load seen 0.2 s later is the request for the
  // next video and not the one made at the start of the test.
  const int loads = Count("rewarded.load");
  game().RunUntil(game().Now() + 0.2);
  EXPECT_EQ(Count("rewarded.load"), loads + 1) << "the next video is asked for";
}

}  // namespace
}  // namespace barrage
