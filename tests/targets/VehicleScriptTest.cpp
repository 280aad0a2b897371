// The highway level driven through the game binary's script: a `call` reaches a car's health, and
// the dump shows the drive's and the health's fields under their names, the wrecks (out of the
// counted targets, in the level itself) and the blast.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "support/GameBinary.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testsupport::DumpedObject;

const Json* Component(const Json& object, const std::string& type) {
  for (const Json& c : object["components"])
    if (c["type"] == type) return &c;
  return nullptr;
}

TEST(VehicleScriptTest, CallKillsACarAndTheDumpShowsBothWrecks) {
  const fs::path dir = fs::temp_directory_path() / ("barrage-cars-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string before = (dir / "before.json").string(), after = (dir / "after.json").string();
  {
    std::ofstream script(dir / "script.txt");
    // Two offsets of 2 from the first level reach level 5 (the highway).
    script << "0.1 call LevelController FinishPlane ResultUIOnClick 2\n"
           << "0.3 call LevelController FinishPlane ResultUIOnClick 2\n"
           << "7 dump " << before << "\n"
           << "7.1 call Models4(Clone)/DynamicObjects/Car AIs Hiting 100\n"
           << "7.5 dump " << after << "\n";
  }
  const auto run = testsupport::RunGame({"--headless", "--data-dir", (dir / "data").string(),
                                         "--script", (dir / "script.txt").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  Json dumps[2];
  std::ifstream(before) >> dumps[0];
  std::ifstream(after) >> dumps[1];

  // The two cars from the west: the one shot, and the one beside it in its blast.
  const std::string level = "Models4(Clone)/";
  for (const char* which : {"Car", "Car[1]"}) {
    SCOPED_TRACE(which);
    const std::string counted = level + "DynamicObjects/" + which;
    const Json* running = DumpedObject(dumps[0], counted);
    ASSERT_NE(running, nullptr);
    const Json* drive = Component(*running, "Cars");
    ASSERT_NE(drive, nullptr);
    for (const char* field :
         {"inertia", "minSpeed", "wheels", "isStarting", "isRun", "speed", "isSet"})
      EXPECT_TRUE(drive->at("fields").contains(field)) << field;
    EXPECT_EQ(drive->at("fields")["isRun"], false) << "crashed";
    EXPECT_EQ(drive->at("fields")["wheels"].size(), 4u);
    EXPECT_EQ(drive->at("fields")["wheels"][0], counted + "/Body/WheelFL");

    const std::string car = level + which;
    const Json* wreck = DumpedObject(dumps[1], car);
    ASSERT_NE(wreck, nullptr) << "the wreck stays";
    EXPECT_EQ(Component(*wreck, "Cars"), nullptr);
    EXPECT_EQ(Component(*wreck, "AIs")->at("fields")["isDie"], true);
    EXPECT_EQ(DumpedObject(dumps[1], car + "/Body"), nullptr);
    EXPECT_EQ(DumpedObject(dumps[1], car + "/Wreck")->at("active"), true);
    EXPECT_EQ(DumpedObject(dumps[1], car + "/Explosion")->at("active"), true);
  }
  EXPECT_EQ(DumpedObject(dumps[1], level + "DynamicObjects/Car"), nullptr)
      << "the wrecks left the count";
  EXPECT_EQ(dumps[1]["statics"]["FinishPlane.isRuning"], true) << "the far boxes remain";
  bool blastHeard = false;
  for (const Json& e : dumps[1]["events"])
    if (e["kind"] == "sound" && e["name"] == "Explosion" && e["time"].get<double>() >= 7.1)
      blastHeard = true;
  EXPECT_TRUE(blastHeard);
  fs::remove_all(dir);
}

}  // namespace
