// Saved progress and the local leaderboard when the data folder cannot take them: a full disk,
// a folder another running copy holds, damaged leaderboard files. Nothing is lost silently: the
// run says how many changes it could not save and exits with status 4.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/storage/PosixFile.h"
#include "support/GameBinary.h"

namespace fs = std::filesystem;

namespace {

using testsupport::Outcome;
using testsupport::RunGame;
using testsupport::ScratchFolder;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The store's header is all a file may hold: every later write fails as on a full disk.
constexpr long long kFullDisk = 8;

// Five changes of the gold balance, besides what the game scene stores when it starts.
constexpr const char* kFiveGoldChanges =
    "0.1 call //MainCamera Main_Camera OnGoldConsumpAndAdd 10\n"
    "0.2 call //MainCamera Main_Camera OnGoldConsumpAndAdd 10\n"
    "0.3 call //MainCamera Main_Camera OnGoldConsumpAndAdd 10\n"
    "0.4 call //MainCamera Main_Camera OnGoldConsumpAndAdd 10\n"
    "0.5 call //MainCamera Main_Camera OnGoldConsumpAndAdd 10\n"
    "0.6 quit\n";

// Wins level 1, replays it and wins it again: two scores for the local leaderboard.
constexpr const char* kTwoWins =
    "0.5 call LevelController FinishPlane ResultV true\n"
    "1.0 tap //ResultUI(Clone)/Replay\n"
    "2.0 call LevelController FinishPlane ResultV true\n"
    "2.5 quit\n";

std::string LastLine(const std::string& err) {
  const size_t end = err.size() > 0 && err.back() == '\n' ? err.size() - 1 : err.size();
  const size_t start = err.rfind('\n', end == 0 ? 0 : end - 1);
  return err.substr(start == std::string::npos ? 0 : start + 1,
                    end - (start == std::string::npos ? 0 : start + 1));
}

class SavesTest : public ::testing::Test {
 protected:
  Outcome Play(const std::string& script, const std::vector<std::string>& more = {},
               long long limit = -1) {
    std::vector<std::string> args = {"--headless", "--data-dir", data, "--script",
                                     folder.Write("play.script", script)};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args, {}, limit);
  }
  // Holds the data folder the way a first running copy of the game does.
  platform::PosixFile HoldFolder() const {
    fs::create_directories(data);
    std::string error;
    platform::PosixFile lock = platform::PosixFile::OpenLockFile(data + "/store.lock", error);
    EXPECT_TRUE(lock.TryLock(error)) << error;
    return lock;
  }

  ScratchFolder folder{"saves"};
  std::string data = folder.Path("data");
};

TEST_F(SavesTest, AFullDiskEndsTheRunWithTheCountAndStatusFour) {
  const Outcome full = Play(kFiveGoldChanges, {}, kFullDisk);
  EXPECT_EQ(full.status, 4) << full.err;
  EXPECT_EQ(LastLine(full.err),
            "barrage: 7 changes to saved progress could not be saved in " + data + " and are lost");
  EXPECT_FALSE(fs::exists(data + "/store.log.tmp"))
      << "a rewrite that failed leaves nothing behind";

  const Outcome roomy = Play(kFiveGoldChanges);
  EXPECT_EQ(roomy.status, 0) << roomy.err;
  EXPECT_EQ(roomy.err, "");
}

TEST_F(SavesTest, AFolderAnotherCopyHoldsKeepsProgressInMemoryAndSaysSo) {
  const platform::PosixFile lock = HoldFolder();
  const Outcome second = Play(kFiveGoldChanges);
  EXPECT_EQ(second.status, 4) << second.err;
  EXPECT_EQ(second.err,
            "barrage: key-value store folder " + data +
                ": in use by another running copy of the game; progress is kept in memory only and "
                "will not be saved\n"
                "barrage: 7 changes to saved progress could not be saved in " +
                data + " and are lost\n");
}

// The first copy's scores survive a second copy that plays meanwhile; once the folder is free,
// a run adds its scores to them.
TEST_F(SavesTest, TheLeaderboardFollowsTheStoresLock) {
  const std::string board = folder.Write(
      "data/leaderboard.json", R"({"player": "Player", "leaderboards": {"barrage.levels": [7]}})");
  const std::string firstCopys = ReadFile(board);
  {
    const platform::PosixFile lock = HoldFolder();
    const Outcome second = Play(kTwoWins, {"--services", "local"});
    EXPECT_EQ(second.status, 4) << second.err;
    EXPECT_NE(LastLine(second.err).find("changes to saved progress could not be saved"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(ReadFile(board), firstCopys) << "the second copy leaves the file alone";
  }
  const Outcome alone = Play(kTwoWins, {"--services", "local"});
  EXPECT_EQ(alone.status, 0) << alone.err;
  EXPECT_NE(ReadFile(board).find("7,\n      1,\n      1"), std::string::npos) << ReadFile(board);
}

TEST_F(SavesTest, DamagedLeaderboardsAreKeptEachInANumberedCopy) {
  const std::string board = data + "/leaderboard.json";
  const std::string damage[] = {R"({"leaderboards": {"barrage.levels": [3, "x"]}})",
                                R"({"leaderboards": {"barrage.levels": [18446744073709551615]}})"};
  for (int n = 1; n <= 2; ++n) {
    folder.Write("data/leaderboard.json", damage[n - 1]);
    const Outcome r = Play("0.1 quit\n", {"--services", "local"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string copy = board + ".damaged-" + std::to_string(n);
    EXPECT_NE(r.err.find("kept the damaged file as " + copy), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(board)) << "the profile starts empty";
  }
  EXPECT_EQ(ReadFile(board + ".damaged-1"), damage[0])
      << "a second damage does not replace the first copy";
  EXPECT_EQ(ReadFile(board + ".damaged-2"), damage[1]);
}

TEST_F(SavesTest, ALeaderboardThatCannotBeWrittenLeavesNoTemporaryFile) {
  const Outcome r = Play(kTwoWins, {"--services", "local"}, kFullDisk);
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_NE(r.err.find(data + "/leaderboard.json: the local leaderboard cannot be written"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(data + "/leaderboard.json.tmp"));
  EXPECT_FALSE(fs::exists(data + "/leaderboard.json"));
}

}  // namespace
