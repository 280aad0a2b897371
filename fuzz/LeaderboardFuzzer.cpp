// The local game services' leaderboard file: whatever the file holds, the profile signs in,
// takes a score, shows its boards and writes a file it reads back without complaint.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "platform/services/GameServices.h"
#include "platform/services/Services.h"

namespace fuzzing {

void WriteSeeds(Seeds& seeds) {
  seeds.Add("played", R"({"player": "Player", "leaderboards": {"CgkI_lv": [12, 9, 3]},
  "achievements": {"first": {"progress": 100, "steps": 0}, "levels": {"progress": 37.5, "steps": 4}}})");
  seeds.Add("empty-object", "{}");
  seeds.Add("wrong-types", R"({"player": 7, "leaderboards": {"a": ["x"]}, "achievements": []})");
  seeds.Add("huge",
            R"({"leaderboards": {"b": [9223372036854775807, -9223372036854775808, 1e30]}})");
  seeds.Add("truncated", R"({"player": "Player", "leaderboards": {"CgkI_lv": [12, 9)");
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  using platform::GameServices;
  ClearScratch();
  WriteScratchFile("leaderboard.json", AsText(data, size));
  std::string error;
  Require(platform::SelectGameServicesBackend("local", Scratch(), error),
          "the local profile does not start");
  GameServices::Authenticate(nullptr, {});
  GameServices::ReportScore(static_cast<int64_t>(size), "fuzz", nullptr, {});
  GameServices::ReportProgress("fuzz", static_cast<double>(size % 101), nullptr, {});
  GameServices::IncrementAchievement("fuzz", 1, nullptr, {});
  GameServices::ShowLeaderboard();
  GameServices::ShowAchievements();
  // What it wrote reads back as a sound file: nothing is set aside the second time.
  for (const auto& entry : std::filesystem::directory_iterator(Scratch()))
    if (entry.path().filename().string().find("damaged") != std::string::npos)
      std::filesystem::remove(entry.path());
  Require(platform::SelectGameServicesBackend("local", Scratch(), error),
          "the local profile does not start again");
  for (const auto& entry : std::filesystem::directory_iterator(Scratch()))
    Require(entry.path().filename().string().find("damaged") == std::string::npos,
            "the file the profile wrote was set aside as damaged");
  return 0;
}
