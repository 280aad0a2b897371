// The level bot through the game binary, as a player of the campaign would run it: every level
// won with a fixed seed, one line per level in the exact form tools read, and the campaign's
// shape (no level after the second over in under 20 s, the last third a minute or more each).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/GameBinary.h"

namespace {

using testsupport::RunGame;
using testsupport::ScratchFolder;

struct Line {
  int level = 0;
  bool won = false;
  double seconds = 0;
};

// The bot's report: every line must be exactly `level N: won|lost in S s, SHOTS shots, HITS hits,
// GOLD gold`.
std::vector<Line> ReadReport(const std::string& file) {
  static const std::regex kLine(
      R"(level ([0-9]+): (won|lost) in ([0-9]+\.[0-9]) s, [0-9]+ shots, [0-9]+ hits, [0-9]+ gold)");
  std::vector<Line> out;
  std::ifstream in(file);
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(text, m, kLine)) << "a line not in the bot's form: " << text;
    if (m.empty()) continue;
    out.push_back({std::stoi(m[1]), m[2] == "won", std::stod(m[3])});
  }
  return out;
}

TEST(BotTest, OneLevelIsPlayedAndReportedOnItsOwn) {
  ScratchFolder dir("bot-one");
  const auto run =
      RunGame({"--headless", "--bot", "--level", "1", "--seed", "1"}, {}, -1, dir.Path("out.txt"));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<Line> lines = ReadReport(dir.Path("out.txt"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, 1);
  EXPECT_TRUE(lines[0].won);
  EXPECT_GT(lines[0].seconds, 2.0) << "the screen is covered for the first two seconds";
}

TEST(BotTest, LevelNeedsTheBotAndANumberFromOne) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--headless", "--level", "2"}, "barrage: --level is for the bot: give --bot too\n"},
      {{"--headless", "--bot", "--level", "0"},
       "barrage: --level: '0' is not a level number (1 or more)\n"},
      {{"--headless", "--bot", "--level", "x"},
       "barrage: --level: 'x' is not a level number (1 or more)\n"},
  };
  for (const Case& c : cases) {
    const auto run = RunGame(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
  }
}

// Slow (a few minutes of game time per level, some seconds to run): the whole campaign.
TEST(BotTest, WinsTheWholeCampaignWithTheLaterLevelsTakingLonger) {
  ScratchFolder dir("bot-campaign");
  const auto run = RunGame({"--headless", "--bot", "--seed", "1"}, {}, -1, dir.Path("out.txt"));
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<Line> lines = ReadReport(dir.Path("out.txt"));
  ASSERT_GE(lines.size(), 12u) << "a campaign of twelve levels or more, each reported";
  const size_t n = lines.size();
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_EQ(lines[i].level, static_cast<int>(i + 1));
    EXPECT_TRUE(lines[i].won);
    if (i >= 2) {
      EXPECT_GE(lines[i].seconds, 20.0) << "over too soon";
    }
    if (i >= n - n / 3) {
      EXPECT_GE(lines[i].seconds, 60.0) << "the last third takes a minute or more";
    }
  }
}

}  // namespace
