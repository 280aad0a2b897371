// Sign-in, score reports and achievements as the automation interface sees them: the "services"
// events of a scripted run, with the local profile (signs in at once) and without any service
// (never signs in).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/GameCenterManager.h"
#include "support/GameBinary.h"
#include "support/GameScene.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the real game binary as a separate process, with a script for input and a JSON dump for
// output. The tests compare the events, preferences and objects in that dump, so nothing of the
// game's state lives in the test process.
class LeaderboardRun : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's files. Ids are
    // reused, so leftovers under the same name are removed before the directory is made.
    dir = fs::temp_directory_path() / ("barrage-services-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    // The identifier is read from the game's own settings, so changing it there does not break the
    // expected reports.
    std::ifstream settings(std::string(BARRAGE_SOURCE_CONTENT_DIR) + "/settings.json");
    board = json::parse(settings)["services"]["leaderboardId"];
  }
  void TearDown() override { fs::remove_all(dir); }

  // The "services" events of a headless run of `script` with the given backend.
  std::vector<json> Run(const std::string& backend, const std::string& script,
                        const std::vector<std::string>& more = {}) {
    const fs::path scriptFile = dir / "script.txt";
    // The temporary stream is closed at the end of this statement, so the script is completely
    // written before the game starts.
    std::ofstream(scriptFile) << script;
    const fs::path dumpFile = dir / "dump.json";
    std::vector<std::string> args = {
        "--headless", "--services",        backend,  "--data-dir",     (dir / "data").string(),
        "--script",   scriptFile.string(), "--dump", dumpFile.string()};
    args.insert(args.end(), more.begin(), more.end());
    const auto run = testsupport::RunGame(args);
    // A failed run does not end the test here, and without a dump the result is an empty list.
    // Callers therefore check for emptiness before they use front().
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(dumpFile);
    std::vector<json> out;
    if (!in) return out;
    const json dump = json::parse(in);
    // The whole dump is kept for tests that look beyond the events, at the preferences, the scene
    // or the objects.
    last = dump;
    for (const json& e : dump["events"])
      if (e["kind"] == "services") out.push_back(e);
    return out;
  }
  static int Count(const std::vector<json>& events, const std::string& name) {
    int n = 0;
    for (const json& e : events) n += e["name"] == name;
    return n;
  }
  // Keeps the order of the events, so the first entry belongs to the first call.
  static std::vector<json> Args(const std::vector<json>& events, const std::string& name) {
    std::vector<json> out;
    for (const json& e : events)
      if (e["name"] == name) out.push_back(e["args"]);
    return out;
  }

  // Wins level 1, replays it from the result screen and wins it again.
  static constexpr const char* kTwoWins =
      "0.5 call LevelController FinishPlane ResultV true\n"
      "1.0 tap //ResultUI(Clone)/Replay\n"
      "2.0 call LevelController FinishPlane ResultV true\n"
      "2.5 quit\n";

  // Holds the script, the dumps and the "data" directory that the game is given through
  // --data-dir.
  fs::path dir;
  std::string board;
  json last;
};

TEST_F(LeaderboardRun, SignedInOnceTheLevelIsReportedAtEveryWin) {
  const auto events = Run("local", kTwoWins);
  EXPECT_EQ(Count(events, "activate"), 1);
  // The replay starts the level a second time, yet the count stays at 1 because the local profile
  // is already signed in.
  EXPECT_EQ(Count(events, "authenticate"), 1) << "signed in: the second start asks no more";
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front()["name"], "activate") << "configured before the sign-in";
  const auto reports = Args(events, "reportScore");
  ASSERT_EQ(reports.size(), 2u);
  // Both wins are of the same level, since the replay does not move on, so the two reports are
  // equal.
  for (const json& args : reports)
    EXPECT_EQ(args, json::array({board, 1})) << "the level won, from 1";
}

TEST_F(LeaderboardRun, WithoutAServiceEveryStartAsksAgainAndTheGamePlaysOn) {
  const auto events = Run("none", kTwoWins);
  // Two starts, the first and the replay, and two requests: the sign-in did not succeed, so the
  // second start tries again.
  EXPECT_EQ(Count(events, "authenticate"), 2);
  EXPECT_EQ(Count(events, "activate"), 2);
  EXPECT_EQ(Args(events, "reportScore").size(), 2u) << "reported even when not signed in";
  // Progress is stored without a service as well, and winning the same level twice advances it
  // once.
  EXPECT_EQ(last["prefs"]["_lv"], 1);
}

TEST_F(LeaderboardRun, AchievementsAndTheirDisplay) {
  const auto events = Run("local",
                          "0.5 call LevelController GameCenterManager UnlocAchievement first-box\n"
                          "0.6 call LevelController GameCenterManager ShowAcheivements\n"
                          "0.7 call LevelController GameCenterManager ShowLeaderboard\n"
                          "0.8 quit\n");
  const auto progress = Args(events, "reportProgress");
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0], json::array({"first-box", 100.0})) << "fully achieved";
  EXPECT_EQ(Count(events, "showAchievements"), 1);
  EXPECT_EQ(Count(events, "showLeaderboard"), 1);
}

// The object of a dump at `path`, or null.
const json* ObjectAt(const json& dump, const std::string& path) {
  // The result points into `dump`, so it may be used only as long as that object lives unchanged.
  for (const json& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}
std::string TextAt(const json& dump, const std::string& path) {
  const json* o = ObjectAt(dump, path);
  return o && o->contains("text") ? (*o)["text"].get<std::string>() : "<none>";
}
bool ShownAt(const json& dump, const std::string& path) {
  const json* o = ObjectAt(dump, path);
  // False for a missing object as well as for a hidden one. Where the difference matters, the
  // tests ask ObjectAt.
  return o && (*o)["activeInHierarchy"].get<bool>();
}

// The local profile's leaderboard on the game's own screen: the levels won from its file, best
// first, over the result screen, which it keeps from being pressed until Close.
TEST_F(LeaderboardRun, TheResultScreensLeaderboardShowsTheLevelsWonFromTheFile) {
  // Written before the run so that the game finds it in its data directory. The levels are stored
  // under the leaderboard's identifier.
  std::ofstream(dir / "data" / "leaderboard.json")
      << json{{"player", "Ana"}, {"leaderboards", {{board, {12, 9, 3}}}}}.dump();
  const fs::path open = dir / "open.json";
  // The dump at 1.3 catches the screen while it is open. The press at 1.4 aims at the store button
  // beneath it, the one at 1.6 closes it, and the state at the end goes to `last`.
  Run("local",
      "0.5 call LevelController FinishPlane ResultV true\n"
      "1.0 tap //ResultUI(Clone)/Leaderboard\n"
      "1.3 dump " +
          open.string() +
          "\n"
          "1.4 tap //ResultUI(Clone)/ToStore\n"
          "1.6 tap //LeaderboardUI(Clone)/Panel/Close\n"
          "1.8 quit\n");
  std::ifstream in(open);
  // Checked before parsing, which would otherwise throw on a missing file.
  ASSERT_TRUE(in) << "no dump while the screen was open";
  const json during = json::parse(in);
  const std::string screen = "LeaderboardUI(Clone)/Panel/";
  ASSERT_TRUE(ShownAt(during, "LeaderboardUI(Clone)"));
  EXPECT_EQ(TextAt(during, screen + "Title"), "Leaderboard");
  const char* const rows[] = {"1.  Ana  Level 12", "2.  Ana  Level 9", "3.  Ana  Level 3",
                              "4.  Ana  Level 1"};  // the level just won, reported before
  for (int i = 0; i < 4; ++i) {
    const std::string row = screen + "Rows/Row" + std::to_string(i);
    EXPECT_TRUE(ShownAt(during, row)) << row;
    EXPECT_EQ(TextAt(during, row), rows[i]);
  }
  // Three levels from the file and the one just won fill Row0 to Row3, so the fifth row stays
  // hidden.
  EXPECT_FALSE(ShownAt(during, screen + "Rows/Row4"));
  EXPECT_FALSE(ShownAt(during, screen + "Empty"));
  EXPECT_EQ(last["scene"], "Gatling") << "the press on the store button beneath went nowhere";
  // Closing removes the object altogether; a screen that was merely hidden would still be found
  // here.
  EXPECT_EQ(ObjectAt(last, "LeaderboardUI(Clone)"), nullptr) << "closed";
  EXPECT_TRUE(ShownAt(last, "Canvas/ResultUI(Clone)")) << "the result screen is back";
}

TEST_F(LeaderboardRun, TheStoresTopButtonInGermanWithNoLevelWonYet) {
  // The run starts directly in the store and quits with the screen still open, so the final dump
  // shows it. No leaderboard file was written beforehand, hence the "Empty" text in place of rows.
  Run("local", "0.2 tap //StorePanel/Leaderboard\n0.4 quit\n",
      {"--scene", "Store", "--lang", "German"});
  const std::string screen = "LeaderboardUI(Clone)/Panel/";
  ASSERT_TRUE(ShownAt(last, "LeaderboardUI(Clone)"));
  EXPECT_EQ(TextAt(last, screen + "Title"), "Bestenliste");
  EXPECT_TRUE(ShownAt(last, screen + "Empty"));
  EXPECT_EQ(TextAt(last, screen + "Empty"), "Noch kein Level gewonnen");
  EXPECT_EQ(TextAt(last, screen + "Close/Label"), "Schließen");
  EXPECT_FALSE(ShownAt(last, screen + "Rows/Row0"));
}

TEST_F(LeaderboardRun, WithoutALocalProfileThereIsNoScreenToShow) {
  const auto events = Run("none",
                          "0.5 call LevelController FinishPlane ResultV true\n"
                          "1.0 tap //ResultUI(Clone)/Leaderboard\n"
                          "1.3 quit\n");
  EXPECT_EQ(Count(events, "showLeaderboard"), 1) << "asked of the service all the same";
  // Searches the paths of all dumped objects for the name, so a hidden or nested leaderboard
  // screen would be noticed too.
  for (const json& o : last["objects"])
    EXPECT_EQ(o["path"].get<std::string>().find("LeaderboardUI"), std::string::npos) << o["path"];
}

// Incremental achievements take two values, so no script reaches them; a screen control would.
TEST(AchievementTest, IncrementAdvancesByTheGivenSteps) {
  barrage::test::GameScene game;
  game.Load();
  game.RunUntil(0.0);
  // Called directly on the component in a scene inside the test process, unlike the runs above.
  game.Get<barrage::GameCenterManager>("LevelController")->IncrementAchievement("boxes-100", 3);
  const auto events = game.Events("services");
  ASSERT_FALSE(events.empty());
  // Starting the scene may record service events of its own, so the last one is examined instead
  // of the first.
  EXPECT_EQ(events.back().name, "incrementAchievement");
  EXPECT_EQ(events.back().args, json::array({"boxes-100", 3}));
}

}  // namespace
