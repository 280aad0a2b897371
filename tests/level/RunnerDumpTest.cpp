// The game scene through the automation interface: a headless run on a fresh data folder and
// the dump it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/GameBinary.h"

namespace fs = std::filesystem;

namespace {

using testsupport::DumpedObject;

// Starts the game binary headless as a child process and judges it only by its exit status and the
// JSON dump it leaves. The first run gets an empty data folder and stops at 1.5 s, and its dump is
// checked for scene, prefs, statics, labels and level component. The second run uses the same data
// folder, so it shows what the first one stored.
TEST(GameSceneRunner, FreshDataFolderAfterOneAndAHalfSeconds) {
  const fs::path dir = fs::temp_directory_path() / ("barrage-level-" + std::to_string(getpid()));
  // The process id keeps test processes running side by side apart. An id can come round again, so
  // leftovers under the same name are cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  const fs::path dumpFile = dir / "f.json";

  ASSERT_EQ(testsupport::RunGame({"--headless", "--data-dir", (dir / "data").string(), "--until",
                                  "1.5", "--dump", dumpFile.string()})
                .status,
            0);
  std::ifstream in(dumpFile);
  ASSERT_TRUE(in) << dumpFile;
  const nlohmann::json dump = nlohmann::json::parse(in);

  EXPECT_EQ(dump["scene"], "Gatling");
  // The whole object is compared, so one extra stored key fails as surely as a missing one.
  EXPECT_EQ(dump["prefs"], (nlohmann::json{{"_WeaponsInx", 1}, {"_isBuyGatling gun", 1}}));
  EXPECT_EQ(dump["statics"]["Main_Camera.Gold"], 100);
  EXPECT_EQ(dump["statics"]["FinishPlane.isRuning"], true);
  EXPECT_EQ(dump["statics"]["Main_Camera.mCameraScr"], "Player/MainCamera");

  const nlohmann::json* countdown = DumpedObject(dump, "Canvas/Countdown");
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ((*countdown)["text"], "04' 59");
  const nlohmann::json* label = DumpedObject(dump, "Canvas/Level");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ((*label)["text"], "Lv 1");
  EXPECT_NE(DumpedObject(dump, "Canvas/BackPanel"), nullptr) << "the covering panel goes at 2 s";

  const nlohmann::json* controller = DumpedObject(dump, "LevelController");
  ASSERT_NE(controller, nullptr);
  bool sawLevel = false;
  // The loop checks nothing when no FinishPlane component is dumped; sawLevel turns that case into
  // a failure.
  for (const auto& c : (*controller)["components"])
    if (c["type"] == "FinishPlane") {
      sawLevel = true;
      EXPECT_EQ(c["fields"]["Minute"], 4);
      EXPECT_EQ(c["fields"]["Second"], 59);
      EXPECT_EQ(c["fields"]["ModClone"], "Models0(Clone)");
    }
  EXPECT_TRUE(sawLevel);

  // The prefs were written to the data folder, and a second run starts from them.
  ASSERT_EQ(testsupport::RunGame({"--headless", "--data-dir", (dir / "data").string(), "--until",
                                  "0.1", "--dump", dumpFile.string()})
                .status,
            0);
  std::ifstream again(dumpFile);
  const nlohmann::json second = nlohmann::json::parse(again);
  EXPECT_EQ(second["prefs"]["_WeaponsInx"], 1);
  // A failed ASSERT returns before this point, which leaves the folder and its dump on disk to
  // look at.
  fs::remove_all(dir);
}

}  // namespace
