// App services (language, addresses) and the outside services' backends: the scripted and demo
// advertisements, the local game services and their file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/automation/EventLog.h"
#include "platform/core/Engine.h"
#include "platform/services/Services.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// Exercises language detection, address opening, the advertisement backends and the local game
// services through their public functions. Backends are chosen by name in calls that take no
// world, so the choice outlasts a test; the fixtures select one in SetUp and go back to "none" in
// TearDown. Requests take effect at once or when a script line says so, while results go to
// handlers owned by a component, and tests run a world frame before reading what was heard. An
// EventLog beside the world records outgoing requests for EventsOf to return. The constant is the
// step of one simulated frame, a sixtieth of a second.
constexpr double kFrame = 1.0 / 60;

TEST(Language, LocalesMapToLanguageNames) {
  struct Case {
    const char* locale;
    const char* language;
  };
  // The rows cover encodings after a dot, a modifier after @, a hyphen in place of the underscore,
  // and paired codes such as iw and he for one language. Chinese is split by region: TW, HK and MO
  // give the traditional name, while CN, SG and no region at all give the simplified one. Text
  // that names no known language gives "Unknown" rather than a guess.
  const Case cases[] = {
      {"de_DE.UTF-8", "German"},
      {"zh_TW", "ChineseTraditional"},
      {"zh_CN", "ChineseSimplified"},
      {"pt_BR", "Portuguese"},
      {"et_EE", "Estonian"},
      {"C", "Unknown"},
      {"POSIX", "Unknown"},
      {"", "Unknown"},
      {"zh_HK.UTF-8", "ChineseTraditional"},
      {"zh_MO", "ChineseTraditional"},
      {"zh_SG", "ChineseSimplified"},
      {"zh", "ChineseSimplified"},
      {"nb_NO.UTF-8", "Norwegian"},
      {"nn_NO", "Norwegian"},
      {"no", "Norwegian"},
      {"he_IL", "Hebrew"},
      {"iw_IL", "Hebrew"},
      {"id_ID", "Indonesian"},
      {"in_ID", "Indonesian"},
      {"lv_LV", "Latvian"},
      {"en_US@euro", "English"},
      {"ru_RU.KOI8-R", "Russian"},
      {"pt-BR", "Portuguese"},
      {"xx_YY", "Unknown"},
      {"C.UTF-8", "Unknown"},
  };
  // The locale is printed in quotes so that a failure on the empty one is still readable.
  for (const Case& c : cases)
    EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << '"' << c.locale << '"';
}

TEST(Language, EveryNameTheTablesKnowCanBeReported) {
  // Only membership is checked, so the list may hold further names, in any order. Plain "Chinese"
  // must be in it too, although the locale rows above produce only the two split names.
  const auto& names = LanguageNames();
  for (const char* n : {"Arabic",
                        "Belarusian",
                        "Bulgarian",
                        "Catalan",
                        "Chinese",
                        "ChineseSimplified",
                        "ChineseTraditional",
                        "Czech",
                        "Danish",
                        "Dutch",
                        "English",
                        "Finnish",
                        "French",
                        "German",
                        "Greek",
                        "Hebrew",
                        "Hungarian",
                        "Icelandic",
                        "Indonesian",
                        "Italian",
                        "Japanese",
                        "Korean",
                        "Norwegian",
                        "Polish",
                        "Portuguese",
                        "Romanian",
                        "Russian",
                        "Slovak",
                        "Spanish",
                        "Swedish",
                        "Thai",
                        "Turkish",
                        "Ukrainian",
                        "Vietnamese",
                        "Estonian",
                        "Unknown"})
    EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVars) {
      const char* old = std::getenv(v);
      // An empty optional means the variable was not set, which TearDown must keep apart from a
      // variable set to empty text. The text is copied before unsetenv, because the pointer from
      // getenv may not stay valid after it.
      saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
      unsetenv(v);
    }
  }
  void TearDown() override {
    // Entry i belongs to kVars[i], since SetUp pushes exactly one entry for each variable in array
    // order.
    for (size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i])
        setenv(kVars[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kVars[i]);
    }
    // The override is not an environment variable, so restoring those alone would leave a test's
    // language in force for later tests.
    SetLanguageOverride("");
  }
  static constexpr const char* kVars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// Each step sets a variable of higher rank and leaves the lower ones in place, so a changed answer
// proves that the new one won. The order shown is LC_ALL, then LC_MESSAGES, then LANG, with the
// override above them.
TEST_F(LocaleEnvironment, TheFirstSetVariableDecidesAndLangOverridesThemAll) {
  EXPECT_EQ(SystemLanguage(), "Unknown");
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(SystemLanguage(), "French");
  setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
  EXPECT_EQ(SystemLanguage(), "Japanese");
  setenv("LC_ALL", "", 1);  // set but empty: skipped
  EXPECT_EQ(SystemLanguage(), "Japanese");
  setenv("LC_ALL", "ko_KR", 1);
  EXPECT_EQ(SystemLanguage(), "Korean");
  SetLanguageOverride("Klingon");  // any text, kept as given
  EXPECT_EQ(SystemLanguage(), "Klingon");
  EXPECT_EQ(Application::systemLanguage(), "Klingon");
}

// A fake xdg-open first on PATH writes each argument it gets on a line of its own.
class AddressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("barrage-open-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    const fs::path script = dir_ / "xdg-open";
    // The script writes args.tmp and then renames it to args. Arguments() waits for args to exist,
    // so it cannot read a half-written list. The temporary stream closes at the end of this
    // statement, which matters because Linux refuses to execute a file that is still open for
    // writing.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                 (dir_ / "args.tmp").string() + "\"\nmv \"" +
                                 (dir_ / "args.tmp").string() + "\" \"" + (dir_ / "args").string() +
                                 "\"\n";
    // Without the execute bit the search along PATH would pass over the fake and could start the
    // desktop's real opener.
    chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    // The old PATH stays behind the new folder because the script itself needs sh and mv.
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    SetAddressLaunching(false);
    fs::remove_all(dir_);
  }
  // Waits (up to 10 s) for the fake to finish; what it wrote.
  std::string Arguments() {
    // 1000 waits of 10 ms make up the 10 s limit.
    for (int i = 0; i < 1000 && !fs::exists(dir_ / "args"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // If the wait ran out, the stream does not open and the result is empty text, so the caller's
    // comparison fails instead of hanging.
    std::ifstream in(dir_ / "args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
  std::string oldPath_;
};

TEST_F(AddressTest, HeadlessRunsOnlyRecordTheAddress) {
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  world.RunFrame(kFrame);
  ASSERT_FALSE(AddressLaunching());
  // The call reports success even though launching is off; the event is then the only trace of it.
  EXPECT_TRUE(OpenAddress("market://details?id=com.example"));
  ASSERT_EQ(EventsOf(world).size(), 1u);
  EXPECT_EQ(EventsOf(world)[0].kind, "open");
  EXPECT_EQ(EventsOf(world)[0].name, "market://details?id=com.example");
  // An absence cannot be waited for, so a program started by mistake gets 200 ms to leave its file
  // before the check.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}

TEST_F(AddressTest, LaunchingHandsTheAddressOverAsOneArgumentWithoutAShell) {
  SetAddressLaunching(true);
  // A shell would split this at the space, cut it at & and ;, strip the quotes and run the $(...)
  // part. The fake prints one line for each argument, so a single line equal to the address shows
  // that it arrived whole.
  const std::string address = "https://example.com/a b?x=1&y=$(touch pwned);'q'";
  ASSERT_TRUE(OpenAddress(address));
  EXPECT_EQ(Arguments(), address + "\n");
  // The touch command, had a shell run it, would have left this file in the working directory.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(ScreenServices, SizeComesFromTheWorldAndTheSleepTimeoutIsKept) {
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  // Screen and Application take no world argument, yet the size set here and the focus set below
  // must show through them.
  world.SetScreenSize(1280, 720);
  EXPECT_EQ(Screen::width(), 1280);
  EXPECT_EQ(Screen::height(), 720);
  Screen::SetSleepTimeout(Screen::NeverSleep);
  EXPECT_TRUE(Screen::KeepAwake());
  Screen::SetSleepTimeout(Screen::SystemSetting);
  EXPECT_FALSE(Screen::KeepAwake());
  EXPECT_TRUE(Application::isFocused());
  world.SetFocused(false);
  EXPECT_FALSE(Application::isFocused());
}

TEST(AdsScript, BadLinesAreRefusedWhenTheScriptIsRead) {
  struct Case {
    std::vector<std::string> words;
    const char* error;
  };
  const Case cases[] = {
      {{},
       "ads needs an event: interstitial-loaded, rewarded-loaded, video-ready, "
       "interstitial-closed, "
       "rewarded-closed or rewarded-reward"},
      {{"interstitial-loaded"}, "ads interstitial-loaded takes true or false"},
      {{"rewarded-loaded", "yes"}, "expected true or false, found 'yes'"},
      {{"video-ready", "true"}, "ads video-ready takes PLACEMENT true|false"},
      {{"interstitial-closed", "now"}, "ads interstitial-closed takes no arguments"},
      {{"banner-loaded", "true"}, "unknown ads event 'banner-loaded'"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The error text is new for each case, so a message left by the previous one cannot satisfy
    // the comparison.
    EXPECT_FALSE(ParseAdsScript(c.words, error));
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // One accepted line for each shape: an event with a flag, an event with a placement and a flag,
  // and an event alone.
  for (const std::vector<std::string>& good :
       {std::vector<std::string>{"interstitial-loaded", "true"},
        {"video-ready", "rewardedVideo", "false"},
        {"rewarded-reward"}})
    EXPECT_TRUE(ParseAdsScript(good, error)) << error;
}

// A component that owns ad handlers: they must never run once it is removed.
class AdWatcher : public Component {
 public:
  // Entries are in order of arrival, and tests compare the whole list, so a repeated, missing or
  // misplaced notification fails them.
  std::vector<std::string> heard;
  static void Describe(ClassBuilder<AdWatcher>&) {}
};

// A watcher on a new object of that name.
AdWatcher* AddWatcher(World& world, const std::string& name) {
  // This runs on every call, and one test may add several watchers, so the helper relies on the
  // same name being registered repeatedly.
  ClassRegistry::Register<AdWatcher>("AdWatcher");
  return world.CreateObject(name)->AddComponent<AdWatcher>();
}

// Ads here change state only through the game's own calls and the lines passed to Script(), so
// these tests need no waiting on real time.
class ScriptedAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use watcher
    // without checking it.
    ASSERT_TRUE(SelectAdsBackend("scripted", err)) << err;
    world.RunFrame(kFrame);
    watcher = AddWatcher(world, "LevelController");
  }
  void TearDown() override {
    std::string err;
    // TearDown runs before the fixture's members are destroyed, so the backend is switched while
    // the world and the watcher still exist.
    SelectAdsBackend("none", err);
  }
  bool Script(std::vector<std::string> words) {
    std::string error;
    const bool ok = HandleAdsScript(world, words, error);
    // Replaced on each call, so lastError belongs to the latest script line only.
    lastError = error;
    return ok;
  }
  std::vector<std::string> AdsEvents() const {
    std::vector<std::string> out;
    // Other kinds of event are dropped and the order of recording is kept, so tests can compare
    // the exact sequence.
    for (const EventRecord& e : EventsOf(world))
      if (e.kind == "ads") out.push_back(e.name);
    return out;
  }

  World world;
  // Declared after the world it is given, so it is built after it and destroyed before it.
  EventLog eventLog{world};  // the test reads what left the game
  AdWatcher* watcher = nullptr;
  std::string lastError;
};

TEST_F(ScriptedAdsTest, AnInterstitialLoadsShowsAndClosesAsTheScriptSays) {
  auto ad = MobileAds::CreateInterstitial("unit-1");
  ad->Load();
  // Load only asks for an ad; with this backend it becomes available when the script says so.
  EXPECT_FALSE(ad->IsLoaded());
  ASSERT_TRUE(Script({"interstitial-loaded", "true"}));
  EXPECT_TRUE(ad->IsLoaded());
  ad->OnAdClosed(watcher, [this] { watcher->heard.push_back("closed"); });
  ad->Show();
  EXPECT_FALSE(ad->IsLoaded());  // shown: used up
  ASSERT_TRUE(Script({"interstitial-closed"}));
  EXPECT_TRUE(watcher->heard.empty());  // delivered on the main loop, not inside the script line
  world.RunFrame(kFrame);
  EXPECT_EQ(watcher->heard, std::vector<std::string>{"closed"});
  // The first close took the ad off the screen, so a second has nothing to act on. It also leaves
  // no event, which is why the list below holds "interstitial.closed" once.
  EXPECT_FALSE(Script({"interstitial-closed"}));
  EXPECT_EQ(lastError, "no interstitial is on screen to close");
  EXPECT_EQ(AdsEvents(), (std::vector<std::string>{"interstitial.load", "interstitial.show",
                                                   "interstitial.closed"}));
}

TEST_F(ScriptedAdsTest, FillStateAppliesToLoadsAskedForBeforeAndAfter) {
  // Set before the ad exists: the backend remembers the state and applies it when Load is called.
  ASSERT_TRUE(Script({"interstitial-loaded", "true"}));
  auto later = MobileAds::CreateInterstitial("unit-1");
  EXPECT_FALSE(later->IsLoaded());  // not asked to load yet
  later->Load();
  EXPECT_TRUE(later->IsLoaded());
  // The state also works backwards, taking away an ad that had already loaded.
  ASSERT_TRUE(Script({"interstitial-loaded", "false"}));
  EXPECT_FALSE(later->IsLoaded());
  later->Destroy();
  ASSERT_TRUE(Script({"interstitial-loaded", "true"}));
  EXPECT_FALSE(later->IsLoaded());  // destroyed ads stay gone
}

TEST_F(ScriptedAdsTest, RewardedVideoRewardsThenClosesAndRemovedOwnersHearNothing) {
  RewardedVideoAd& video = MobileAds::RewardedVideo();
  video.Load("unit-2");
  ASSERT_TRUE(Script({"rewarded-loaded", "true"}));
  ASSERT_TRUE(video.IsLoaded());
  AdWatcher* gone = AddWatcher(world, "Old");
  // The count lives in the test rather than in the component because it is read after the
  // component has been removed.
  int goneHeard = 0;
  video.OnAdRewarded(gone, [&goneHeard](const AdReward&) { ++goneHeard; });
  video.OnAdClosed(gone, [&goneHeard] { ++goneHeard; });
  video.OnAdRewarded(watcher, [this](const AdReward&) { watcher->heard.push_back("reward"); });
  video.OnAdClosed(watcher, [this] { watcher->heard.push_back("closed"); });
  // Both of its handlers are already registered at this point, and a frame passes before the video
  // is shown, so the reward and the close arrive for an owner that has gone.
  Destroy(gone->gameObject());
  world.RunFrame(kFrame);
  video.Show();
  EXPECT_FALSE(video.IsLoaded());
  // The reward has to come while the video is on screen. Both notifications then wait for the same
  // frame and must be delivered in the order they were raised.
  ASSERT_TRUE(Script({"rewarded-reward"}));
  ASSERT_TRUE(Script({"rewarded-closed"}));
  world.RunFrame(kFrame);
  EXPECT_EQ(watcher->heard, (std::vector<std::string>{"reward", "closed"}));
  EXPECT_EQ(goneHeard, 0);
  EXPECT_FALSE(Script({"rewarded-reward"}));
  EXPECT_EQ(lastError, "no rewarded video is on screen to grant a reward");
}

TEST_F(ScriptedAdsTest, VideoPlacementsAreReadyByName) {
  EXPECT_FALSE(VideoAds::IsReady());
  ASSERT_TRUE(Script({"video-ready", "rewardedVideo", "true"}));
  EXPECT_TRUE(VideoAds::IsReady("rewardedVideo"));
  // Asking without a name means the placement "default", so readiness of another placement does
  // not count; the lines below make that one ready.
  EXPECT_FALSE(VideoAds::IsReady());
  ASSERT_TRUE(Script({"video-ready", "default", "true"}));
  EXPECT_TRUE(VideoAds::IsReady());
}

TEST(NoAds, NothingIsEverLoadedAndScriptLinesAreRefused) {
  std::string err;
  ASSERT_TRUE(SelectAdsBackend("none", err));
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  auto ad = MobileAds::CreateInterstitial("unit");
  ad->Load();
  MobileAds::RewardedVideo().Load("unit");
  world.RunFrame(kFrame);
  EXPECT_FALSE(ad->IsLoaded());
  EXPECT_FALSE(MobileAds::RewardedVideo().IsLoaded());
  EXPECT_FALSE(VideoAds::IsReady("rewardedVideo"));
  // The line itself is well formed, as the parser test shows; it is refused because of the
  // selected backend.
  EXPECT_FALSE(HandleAdsScript(world, {"interstitial-loaded", "true"}, err));
  EXPECT_EQ(err, "ads interstitial-loaded needs --ads scripted (the backend is none)");
  EXPECT_FALSE(SelectAdsBackend("admob", err));
  EXPECT_EQ(err, "unknown advertisement backend 'admob' (none, demo or scripted)");
}

// Runs frames until `done` holds or 10 s of real time pass; whether it held.
template <class F>
bool FramesUntil(World& world, F done) {
  // 2000 rounds of at least 5 ms make up the 10 s. The sleep lets real time pass, as the frames
  // alone would finish almost at once.
  for (int i = 0; i < 2000 && !done(); ++i) {
    world.RunFrame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The condition is asked once more, so one that came true in the last frame still counts. It may
  // therefore be called again after holding and should have no side effects.
  return done();
}

class DemoAdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The second value is how long the ad stays up; both are small to keep the waits short. They
    // are set anew for every test, so one that changes them does not affect the next.
    SetDemoAdTiming(0.01, 0.05);
    std::string err;
    ASSERT_TRUE(SelectAdsBackend("demo", err)) << err;
    world.RunFrame(kFrame);
    watcher = AddWatcher(world, "Recharge");
  }
  void TearDown() override {
    std::string err;
    SelectAdsBackend("none", err);
    // An ad still on show when a test ends would otherwise leave its overlay for the next test to
    // find.
    DismissServiceOverlay();
  }
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  AdWatcher* watcher = nullptr;
};

TEST_F(DemoAdsTest, TheStandInShowsItselfAndNotifiesOnTheMainLoop) {
  auto ad = MobileAds::CreateInterstitial("unit-1");
  ad->Load();
  ASSERT_TRUE(FramesUntil(world, [&] { return ad->IsLoaded(); }));
  const auto mainThread = std::this_thread::get_id();
  // A default id stands for no thread, so the comparison below cannot pass unless the handler ran.
  std::thread::id heardOn;
  ad->OnAdClosed(watcher, [&] {
    heardOn = std::this_thread::get_id();
    watcher->heard.push_back("closed");
  });
  ad->Show();
  // The overlay must be there as soon as Show returns, before another frame runs.
  const auto overlay = CurrentServiceOverlay();
  ASSERT_TRUE(overlay.has_value());
  EXPECT_EQ(overlay->title, "Advertisement");
  EXPECT_TRUE(overlay->closesItself);
  ASSERT_TRUE(FramesUntil(world, [&] { return !watcher->heard.empty(); }));
  EXPECT_EQ(heardOn, mainThread);
  // By the time the owner hears of the close, the overlay must already be gone.
  EXPECT_FALSE(CurrentServiceOverlay().has_value());
}

TEST_F(DemoAdsTest, ARewardedVideoClosedEarlyGivesNoReward) {
  SetDemoAdTiming(0.01, 30);  // the player closes it long before its end
  RewardedVideoAd& video = MobileAds::RewardedVideo();
  video.Load("unit-2");
  ASSERT_TRUE(FramesUntil(world, [&] { return video.IsLoaded(); }));
  video.OnAdRewarded(watcher, [this](const AdReward&) { watcher->heard.push_back("reward"); });
  video.OnAdClosed(watcher, [this] { watcher->heard.push_back("closed"); });
  video.Show();
  ASSERT_TRUE(CurrentServiceOverlay().has_value());
  // Stands for the player closing the ad. With a length of 30 the ad cannot have ended by itself
  // within the 10 s wait below.
  DismissServiceOverlay();
  ASSERT_TRUE(FramesUntil(world, [&] { return !watcher->heard.empty(); }));
  EXPECT_EQ(watcher->heard, std::vector<std::string>{"closed"});
}

class LocalServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("barrage-services-" + std::to_string(getpid()));
    // Process ids are reused, so a folder left by an earlier run that did not finish could
    // otherwise be read as this test's profile.
    fs::remove_all(dir);
    Select();
    world.RunFrame(kFrame);
    owner = AddWatcher(world, "LevelController");
  }
  void TearDown() override {
    std::string err;
    SelectGameServicesBackend("none", "", err);
    DismissServiceOverlay();
    fs::remove_all(dir);
  }
  // Also called in the middle of a test: selecting the backend again makes it read the folder
  // afresh, as a new start of the game would.
  void Select() {
    std::string err;
    ASSERT_TRUE(SelectGameServicesBackend("local", dir.string(), err)) << err;
  }
  GameServices::Done Note(const std::string& what) {
    // The label is copied into the handler, which runs on a later frame. Note("early") answered
    // with false adds "early failed".
    return [this, what](bool ok) { owner->heard.push_back(what + (ok ? " ok" : " failed")); };
  }
  Json File() const {
    std::ifstream in(dir / "leaderboard.json");
    // With the last argument false, a missing or malformed file gives a discarded value instead of
    // an exception.
    return Json::parse(in, nullptr, false);
  }

  fs::path dir;
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  AdWatcher* owner = nullptr;
};

TEST_F(LocalServicesTest, ScoresNeedSignInAndAreKeptBestFirstInTheDataFolder) {
  // Reported before signing in, so it fails, but the answer still waits for the frame like the
  // others.
  GameServices::ReportScore(4, "levels", owner, Note("early"));
  EXPECT_FALSE(GameServices::IsAuthenticated());
  GameServices::Activate();
  GameServices::Authenticate(owner, Note("sign-in"));
  // The state changes within the call; only the notification is delayed.
  EXPECT_TRUE(GameServices::IsAuthenticated());
  for (int64_t s : {5, 12, 3}) GameServices::ReportScore(s, "levels", owner, Note("score"));
  EXPECT_TRUE(owner->heard.empty());  // results come on a later frame boundary
  world.RunFrame(kFrame);
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"early failed", "sign-in ok", "score ok",
                                                    "score ok", "score ok"}));
  // 5, 12 and 3 are stored from highest to lowest, and the early 4 is absent because it was
  // refused.
  EXPECT_EQ(File()["leaderboards"]["levels"], Json::array({12, 5, 3}));

  Select();  // a new run of the game reads the file back
  // No owner and an empty handler are accepted when the caller does not want the answer.
  GameServices::Authenticate(nullptr, {});
  GameServices::ShowLeaderboard();
  const auto overlay = CurrentServiceOverlay();
  ASSERT_TRUE(overlay.has_value());
  EXPECT_EQ(overlay->title, "Leaderboard");
  EXPECT_EQ(overlay->lines,
            (std::vector<std::string>{"levels", "1. Player  12", "2. Player  5", "3. Player  3"}));
  EXPECT_FALSE(overlay->closesItself);
  DismissServiceOverlay();
  EXPECT_FALSE(CurrentServiceOverlay().has_value());

  std::vector<std::string> names;
  for (const EventRecord& e : EventsOf(world))
    if (e.kind == "services") names.push_back(e.name);
  // Requests are recorded whatever their outcome: the first entry is the score that was refused.
  EXPECT_EQ(names, (std::vector<std::string>{"reportScore", "activate", "authenticate",
                                             "reportScore", "reportScore", "reportScore",
                                             "authenticate", "showLeaderboard"}));
}

TEST_F(LocalServicesTest, AchievementsKeepTheirBestProgressAndTheirSteps) {
  GameServices::Authenticate(nullptr, {});
  GameServices::ReportProgress("first-win", 60, nullptr, {});
  // The lower report must not undo the higher one, so 60 stays. Steps add up instead: 3 and then 2
  // give 5.
  GameServices::ReportProgress("first-win", 40, nullptr, {});
  GameServices::IncrementAchievement("boxes", 3, nullptr, {});
  GameServices::IncrementAchievement("boxes", 2, nullptr, {});
  // Read without running a frame, so the changes must reach the file within the calls themselves.
  const Json f = File();
  EXPECT_EQ(f["achievements"]["first-win"]["progress"], 60.0);
  EXPECT_EQ(f["achievements"]["boxes"]["steps"], 5);
}

TEST_F(LocalServicesTest, ADamagedFileIsSetAsideAndTheProfileStartsEmpty) {
  fs::create_directories(dir);
  // This is valid JSON, but "x" is not a score. One wrong entry condemns the whole file, so the
  // good score 3 is not carried over and the board below holds only 7.
  std::ofstream(dir / "leaderboard.json") << R"({"leaderboards": {"levels": [3, "x"]}})";
  // The file is read and checked during selection, so the renamed copy exists before anyone signs
  // in.
  Select();
  EXPECT_TRUE(fs::exists(dir / "leaderboard.json.damaged-1"));
  GameServices::Authenticate(nullptr, {});
  GameServices::ReportScore(7, "levels", nullptr, {});
  EXPECT_EQ(File()["leaderboards"]["levels"], Json::array({7}));
}

TEST(OpenAddress, OnlyWebAndAppStorePagesAreHandedOn) {
  const std::pair<const char*, bool> cases[] = {
      {"https://play.google.com/store/apps/details?id=com.barrage.game", true},
      {"http://example.org", true},
      {"HTTPS://example.org/a", true},
      {"market://details?id=com.barrage.game", true},
      {"-help", false},
      {"--help", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:///etc/passwd", false},
      {"https://", false},
      {"https://example.org/a b", true},
      {"https://example.org/\n--help", false},
      {"example.org", false},
      {"", false},
  };
  for (const auto& [address, openable] : cases)
    EXPECT_EQ(IsOpenableAddress(address), openable) << address;
  // The prefix has 20 characters, so this address has 2068. Shorter ones of the same form pass
  // above, so it is refused for its length.
  EXPECT_FALSE(IsOpenableAddress("https://example.org/" + std::string(2048, 'a')));
}

TEST(NoGameServices, NeverSignsInAndAnswersFalse) {
  std::string err;
  ASSERT_TRUE(SelectGameServicesBackend("none", "", err));
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  world.RunFrame(kFrame);
  AdWatcher* owner = AddWatcher(world, "Store");
  GameServices::Authenticate(owner,
                             [owner](bool ok) { owner->heard.push_back(ok ? "ok" : "failed"); });
  GameServices::ShowLeaderboard();
  world.RunFrame(kFrame);
  EXPECT_FALSE(GameServices::IsAuthenticated());
  // The handler is still called, with false, so a game that waits for the answer is not left
  // waiting.
  EXPECT_EQ(owner->heard, std::vector<std::string>{"failed"});
  EXPECT_FALSE(CurrentServiceOverlay().has_value());
  EXPECT_FALSE(SelectGameServicesBackend("local", "", err));
  EXPECT_EQ(err, "the local game services need a data folder");
}

}  // namespace
}  // namespace platform
