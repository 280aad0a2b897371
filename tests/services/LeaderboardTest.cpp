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

class LeaderboardRun : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("barrage-services-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ifstream settings(std::string(BARRAGE_SOURCE_CONTENT_DIR) + "/settings.json");
    board = json::parse(settings)["services"]["leaderboardId"];
  }
  void TearDown() override { fs::remove_all(dir); }

  // The "services" events of a headless run of `script` with the given backend.
  std::vector<json> Run(const std::string& backend, const std::string& script) {
    const fs::path scriptFile = dir / "script.txt";
    std::ofstream(scriptFile) << script;
    const fs::path dumpFile = dir / "dump.json";
    const auto run = testsupport::RunGame({"--headless", "--services", backend, "--data-dir",
                                           (dir / "data").string(), "--script", scriptFile.string(),
                                           "--dump", dumpFile.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    std::ifstream in(dumpFile);
    std::vector<json> out;
    if (!in) return out;
    const json dump = json::parse(in);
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

  fs::path dir;
  std::string board;
  json last;
};

TEST_F(LeaderboardRun, SignedInOnceTheLevelIsReportedAtEveryWin) {
  const auto events = Run("local", kTwoWins);
  EXPECT_EQ(Count(events, "activate"), 1);
  EXPECT_EQ(Count(events, "authenticate"), 1) << "signed in: the second start asks no more";
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front()["name"], "activate") << "configured before the sign-in";
  const auto reports = Args(events, "reportScore");
  ASSERT_EQ(reports.size(), 2u);
  for (const json& args : reports) EXPECT_EQ(args, json::array({board, 1})) << "the level won, from 1";
}

TEST_F(LeaderboardRun, WithoutAServiceEveryStartAsksAgainAndTheGamePlaysOn) {
  const auto events = Run("none", kTwoWins);
  EXPECT_EQ(Count(events, "authenticate"), 2);
  EXPECT_EQ(Count(events, "activate"), 2);
  EXPECT_EQ(Args(events, "reportScore").size(), 2u) << "reported even when not signed in";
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

// Incremental achievements take two values, so no script reaches them; a screen control would.
TEST(AchievementTest, IncrementAdvancesByTheGivenSteps) {
  barrage::test::GameScene game;
  game.Load();
  game.RunUntil(0.0);
  game.Get<barrage::GameCenterManager>("LevelController")->IncrementAchievement("boxes-100", 3);
  const auto events = game.Events("services");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().name, "incrementAchievement");
  EXPECT_EQ(events.back().args, json::array({"boxes-100", 3}));
}

}  // namespace
