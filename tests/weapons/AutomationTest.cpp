// The weapons through the automation interface: a scripted burst on a fresh data folder, read back
// from the dump the run writes.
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

class ScriptedRun : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("barrage-weapons-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs `script` headless on the fresh data folder and returns the dump.
  nlohmann::json Run(const std::string& script) {
    const fs::path scriptFile = dir / "script.txt";
    std::ofstream(scriptFile) << script;
    const fs::path dumpFile = dir / "dump.json";
    EXPECT_EQ(testsupport::RunGame({"--headless", "--data-dir", (dir / "data").string(), "--script",
                                    scriptFile.string(), "--dump", dumpFile.string()})
                  .status,
              0);
    std::ifstream in(dumpFile);
    EXPECT_TRUE(in) << dumpFile;
    return in ? nlohmann::json::parse(in) : nlohmann::json::object();
  }

  fs::path dir;
};

TEST_F(ScriptedRun, HoldingTheFireButtonForTwoSecondsSpendsAboutEightyFiveBullets) {
  const nlohmann::json dump = Run("2.0 press //FireButton\n4.0 release //FireButton\n");
  ASSERT_TRUE(dump["prefs"].contains("_bulletCount")) << "written when the burst ended";
  const int stored = dump["prefs"]["_bulletCount"];
  EXPECT_LT(stored, 9999);
  EXPECT_GT(stored, 9800);
  // 2 s held, 0.3 s of spin-up, one bullet per 0.02 s after it.
  EXPECT_NEAR(stored, 9999 - 85, 2);
  EXPECT_EQ(dump["prefs"]["_bulletFireAttCount"], 0);
}

TEST_F(ScriptedRun, DraggingTheAimingPanelTurnsThePlayer) {
  const nlohmann::json dump = Run("1.0 drag //AimPanel 100 0 10\n1.5 quit\n");
  for (const auto& o : dump["objects"]) {
    if (o["path"] != "Player") continue;
    EXPECT_NEAR(o["euler"][1].get<double>(), 180 + 32 - 360, 0.01) << "a heading of 212 degrees";
    return;
  }
  ADD_FAILURE() << "no Player in the dump";
}

}  // namespace
