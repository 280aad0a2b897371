// The game binary as tools drive it: exit statuses, the one-line errors, the dump file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/GameBinary.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Outcome;
using testsupport::RunGame;

// Each test runs the game binary as a separate process through RunGame and judges it from outside:
// by exit status, by the text on its error stream and by the JSON dump it leaves. Write puts
// scripts and content files into a folder of the test's own, Base supplies the usual options and
// With appends those of the case. Status 2 stands for bad options, content or script syntax, found
// before play, and 3 for a script event that fails during play.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test processes that run at the same time, the test name separates
    // tests within one process.
    dir = fs::temp_directory_path() /
          ("barrage-runner-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that died before TearDown may have left a folder of the same name.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The name may hold subfolders, which are created first. The temporary stream closes at the end
  // of its statement, so the file is complete before the game starts. Tests use the returned path
  // both as an argument and inside the expected error text.
  std::string Write(const std::string& name, const std::string& text) const {
    const fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
    return p.string();
  }
  std::vector<std::string> Base() const {
    return {"--headless", "--scene", "Start", "--data-dir", (dir / "data").string()};
  }
  // Takes the first list by value, so the caller's list stays as it was.
  static std::vector<std::string> With(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  fs::path dir;
};

TEST_F(RunnerTest, HelpAndBadOptions) {
  const Outcome help = RunGame({"--help"});
  EXPECT_EQ(help.status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each text is the whole error output, newline included. The last safe area has four good
  // numbers and is still refused for its trailing comma.
  const std::vector<Case> cases = {
      {{"--speed"}, "barrage: unknown option '--speed' (see --help)\n"},
      {{"--until", "soon"}, "barrage: --until: 'soon' is not a number of seconds\n"},
      {{"--screen", "100"}, "barrage: --screen: '100' is not WIDTHxHEIGHT in pixels\n"},
      {{"--safe-area", "0,44,0"},
       "barrage: --safe-area: '0,44,0' is not TOP,RIGHT,BOTTOM,LEFT in pixels\n"},
      {{"--safe-area", "0,44,0,-1"},
       "barrage: --safe-area: '0,44,0,-1' is not TOP,RIGHT,BOTTOM,LEFT in pixels\n"},
      {{"--safe-area", "0,44,0,1,"},
       "barrage: --safe-area: '0,44,0,1,' is not TOP,RIGHT,BOTTOM,LEFT in pixels\n"},
      {{"--ads", "loud"}, "barrage: --ads: 'loud' is not one of none demo scripted\n"},
      {{"--quality", "ultra"}, "barrage: --quality: 'ultra' is not one of low medium high auto\n"},
      {{"--seed"}, "barrage: --seed needs a value\n"},
      {{"--headless", "--scene", "Nowhere"}, "barrage: --scene: no scene named 'Nowhere'\n"},
      {{"--headless", "--scene", "7"}, "barrage: --scene: no scene at list position 7\n"},
  };
  for (const Case& c : cases) {
    // The case's options go last: "--seed" has to end the command line to be missing its value.
    const Outcome r = RunGame(With({"--data-dir", (dir / "data").string()}, c.args));
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(RunnerTest, BadContentInAnOverlayExitsTwoNamingFileAndPlace) {
  const std::string mod = (dir / "mod").string();
  // Base starts the scene Start, so this overlay file is the one loaded. Indexes in the reported
  // place count from zero.
  const std::string scene =
      Write("mod/scenes/Start.json",
            R"({"objects": [{"name": "X", "components": [{"type": "Gizmo"}]}]})");
  const Outcome r = RunGame(With(Base(), {"--content", mod, "--until", "0"}));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "barrage: " + scene + ": $.objects[0].components[0].type: unknown class 'Gizmo'\n");

  const Outcome missing = RunGame(With(Base(), {"--content", (dir / "absent").string()}));
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("is not a folder"), std::string::npos) << missing.err;
}

TEST_F(RunnerTest, ScriptSyntaxIsTwoAndAFailingEventIsThree) {
  // The first line is well formed, so the expected 2 shows that script lines are counted from one.
  const std::string bad = Write("bad.script", "0 tap StartRoot\n1 wiggle\n");
  const Outcome syntax = RunGame(With(Base(), {"--script", bad}));
  EXPECT_EQ(syntax.status, 2);
  EXPECT_EQ(syntax.err, "barrage: " + bad + ":2: unknown verb 'wiggle'\n");

  const std::string failing = Write("fail.script", "0.5 call StartRoot/Nothing Thing Do\n");
  const std::string dump = (dir / "fail.json").string();
  const Outcome run = RunGame(With(Base(), {"--script", failing, "--dump", dump}));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.err, "barrage: " + failing + ":1: no object at PATH 'StartRoot/Nothing'\n");
  std::ifstream in(dump);
  ASSERT_TRUE(in) << "the dump is written after a failed event too";
  // The event is due at 0.5 s and the game runs 60 frames per second of game time, so the run
  // stops at frame 0.5 * 60 = 30.
  EXPECT_EQ(nlohmann::json::parse(in)["frame"], 30);
}

TEST_F(RunnerTest, UntilAndDumpWriteTheState) {
  const std::string dump = (dir / "out.json").string();
  // Within the start screen's 1.6 s, before it moves on to the game scene.
  const Outcome r = RunGame(With(Base(), {"--until", "1", "--dump", dump, "--seed", "5"}));
  // Stops here on failure, as there may be no dump to parse.
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(dump);
  const nlohmann::json j = nlohmann::json::parse(in);
  for (const char* key : {"time", "frame", "scene", "prefs", "statics", "objects", "events"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["frame"], 60);
  EXPECT_EQ(j["time"], 1.0);
  EXPECT_EQ(j["scene"], "Start");
  EXPECT_EQ(j["objects"][0]["path"], "StartRoot");
  EXPECT_TRUE(fs::exists(dir / "data" / "store.log")) << "saves live in --data-dir";
}

TEST_F(RunnerTest, TheScreenAndItsSafeAreaReachTheDump) {
  const std::string dump = (dir / "safe.json").string();
  const Outcome r = RunGame(With(Base(), {"--until", "0.5", "--dump", dump, "--screen", "2340x1080",
                                          "--safe-area", "0,132,63,132"}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::ifstream in(dump);
  const nlohmann::json j = nlohmann::json::parse(in);
  EXPECT_EQ(j["screen"], nlohmann::json::array({2340, 1080}));
  // The option's order is top, right, bottom, left; the dump's is x, y, width, height, with y
  // measured from the bottom edge. So x = 132, y = 63, width = 2340 - 132 - 132 = 2076 and height
  // = 1080 - 0 - 63 = 1017.
  EXPECT_EQ(j["safeArea"], nlohmann::json::array({132, 63, 2076, 1017}));
  EXPECT_EQ(j["objects"][0]["path"], "StartRoot");
  EXPECT_EQ(j["objects"][0]["screenRect"], nlohmann::json::array({132, 63, 2076, 1017}))
      << "its canvas fills the safe area";
  EXPECT_EQ(j["objects"][0]["visible"], true);
}

}  // namespace

namespace {

// The same seed and script play the same game: two runs write the same dump.
TEST_F(RunnerTest, RunsAreDeterministicForASeed) {
  const std::string script = Write("play.script",
                                   "0.5 drag //AimPanel 120 -30 6\n"
                                   "1.0 press //FireButton\n"
                                   "2.5 release //FireButton\n"
                                   "3.0 key down W\n"
                                   "3.5 key up W\n");
  std::string dumps[2];
  for (int i = 0; i < 2; ++i) {
    // A data folder for each run: sharing one would start the second run from the progress the
    // first had saved.
    const std::string data = (dir / ("data" + std::to_string(i))).string();
    const std::string dump = (dir / ("run" + std::to_string(i) + ".json")).string();
    // The script has no quit, so --until ends the run, half a second after the last event.
    const Outcome r = RunGame({"--headless", "--data-dir", data, "--seed", "42", "--script", script,
                               "--until", "4", "--dump", dump});
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    dumps[i] = text.str();
  }
  // Two empty or unreadable dumps would also be equal, so the size is checked first.
  EXPECT_GT(dumps[0].size(), 1000u);
  EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace
