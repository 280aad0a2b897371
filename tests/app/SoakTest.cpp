// An hour of game time of random play, in the sanitizer build: fingers on the view, the joystick
// and the fire button, keys, taps anywhere on the screens, gold earned, levels won, lost,
// replayed and moved on from, visits to the store. The run must end cleanly (no sanitizer
// report, no leak), the object count of each level and screen must stay what it was on the
// first visit, and the memory the game holds must level off.
//
// BARRAGE_SOAK_SECONDS sets the game time (make soak: 3600); without it the test is skipped.
// BARRAGE_SOAK_KEEP=DIR keeps the script, the dumps and the game's output there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/ui/Screen.h"
#include "support/GameBinary.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::Rect;

constexpr int kWidth = 2208, kHeight = 1242;  // the headless screen

// The screen rectangles of the buttons that leave the game scene (a weapon panel's buy buttons,
// the result screen's way to the store) and the store (its close button): random taps keep
// away from them, so the script knows which scene it is in. Found in the real content.
struct Exits {
  std::vector<Rect> game, store;
};

void AddRectsNamed(platform::World& world, const std::string& prefix, std::vector<Rect>& out) {
  std::vector<platform::GameObject*> todo(world.Roots().begin(), world.Roots().end());
  while (!todo.empty()) {
    platform::GameObject* o = todo.back();
    todo.pop_back();
    if (o->Name().rfind(prefix, 0) == 0)
      if (const auto r = platform::ScreenRectOf(*o)) out.push_back(*r);
    for (platform::GameObject* c : o->Children()) todo.push_back(c);
  }
}

Exits FindExits() {
  Exits exits;
  {
    test::GameScene game;
    for (const char* weapon : {".800 Shotgun", "Gatling gun", "Ion laser cannon"})
      game.Prefs().Set(std::string(saved::kIsBuyPrefix) + weapon, 1);
    game.Prefs().Set(saved::kGuide, 1);
    game.Load();
    game.RunUntil(1.0);
    for (int32_t weapon = 0; weapon < 3; ++weapon) {
      Main_Camera::mCameraScr->SwitchWeapons(weapon);
      game.RunUntil(game.Now() + 1.0);
      AddRectsNamed(game.World(), "Buy", exits.game);
    }
    game.Get<FinishPlane>("LevelController")->ResultV(true);
    game.RunFrames(2);
    AddRectsNamed(game.World(), "ToStore", exits.game);
  }
  test::GameScene store;
  store.Load("Store");
  store.RunUntil(1.0);
  if (platform::GameObject* close = store.Find("StoreRoot/StorePanel/Close"))
    if (const auto r = platform::ScreenRectOf(*close)) exits.store.push_back(*r);
  return exits;
}

// The random play, as a script.
class SoakScript {
 public:
  SoakScript(std::mt19937& rng, const Exits& exits) : rng_(rng), exits_(exits) {}

  std::string Make(double seconds) {
    while (t_ < seconds) {
      if (Chance(0.7)) {
        PlayLevel(Uniform(20, 150));
      } else {
        Line(0, "call LevelController FinishPlane OpenStore " + std::to_string(Between(-1, 2)));
        Shop(Uniform(10, 60));
      }
    }
    return out_.str();
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  double Uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng_);
  }
  bool Chance(double p) { return Uniform(0, 1) < p; }
  void Line(double after, const std::string& text) {
    t_ += after;
    out_ << std::fixed << std::setprecision(3) << t_ << " " << text << "\n";
  }
  void Wait(double seconds) { t_ += seconds; }
  // A point on the screen away from `avoid` (with a margin).
  std::pair<int, int> Point(const std::vector<Rect>& avoid) {
    while (true) {
      const int x = Between(0, kWidth - 1), y = Between(0, kHeight - 1);
      const bool near = std::any_of(avoid.begin(), avoid.end(), [&](const Rect& r) {
        return x >= r.x - 12 && x <= r.x + r.width + 12 && y >= r.y - 12 &&
               y <= r.y + r.height + 12;
      });
      if (!near) return {x, y};
    }
  }
  std::string At(std::pair<int, int> p, int pointer) {
    return std::to_string(p.first) + " " + std::to_string(p.second) + " " + std::to_string(pointer);
  }
  // A finger put down, moved over a few frames and lifted.
  void Stroke(const std::vector<Rect>& avoid, int pointer) {
    Line(0.02, "down " + At(Point(avoid), pointer));
    for (int i = Between(1, 6); i > 0; --i) {
      const double after =
          Uniform(0.02, 0.2);  // drawn first: the order must not depend on the compiler
      Line(after, "move " + At(Point(avoid), pointer));
    }
    Line(0.02, "up " + At(Point(avoid), pointer));
  }
  void Key() {
    static const char* keys[] = {"W",    "A",     "S",      "D", "Left", "Right", "Up",
                                 "Down", "Space", "Return", "1", "2",    "3",     "F1"};
    const std::string key = keys[Between(0, 13)];
    Line(0.02, "key down " + key);
    Line(Uniform(0.05, 1.5), "key up " + key);
  }

  // Random play in the game scene for `seconds`, then the level ends and the next one loads.
  void PlayLevel(double seconds) {
    const double end = t_ + seconds;
    while (t_ < end) {
      const double pick = Uniform(0, 1);
      if (pick < 0.45)
        Stroke(exits_.game, Between(0, 3));
      else if (pick < 0.65)
        Key();
      else if (pick < 0.75)
        Line(0.05, "call //MainCamera Main_Camera OnGoldConsumpAndAdd 950");
      else
        Wait(Uniform(0.05, 0.5));
    }
    Line(0.1,
         "call LevelController FinishPlane ResultV " + std::string(Chance(0.6) ? "true" : "false"));
    Line(0.5, "dump soak-" + std::to_string(++dumps_) + ".json");
    Line(0.1, "call LevelController FinishPlane ResultUIOnClick " + std::to_string(Between(0, 1)));
    Wait(0.5);
  }
  // Random taps in the store for `seconds`, then back to the game.
  void Shop(double seconds) {
    Wait(0.6);
    const double end = t_ + seconds;
    while (t_ < end) {
      if (Chance(0.8))
        Stroke(exits_.store, 0);
      else
        Wait(Uniform(0.05, 0.5));
    }
    Line(0.1, "dump soak-" + std::to_string(++dumps_) + ".json");
    Line(0.1, "call StoreRoot StoreScr OnClose");
    Wait(0.6);
  }

  std::mt19937& rng_;
  const Exits& exits_;
  std::ostringstream out_;
  double t_ = 1.0;
  int dumps_ = 0;
};

// The resident memory of a process in KiB, 0 once it is gone.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

TEST(Soak, AnHourOfRandomPlayKeepsObjectCountsAndMemoryBounded) {
  const char* given = std::getenv("BARRAGE_SOAK_SECONDS");
  if (!given || std::atof(given) <= 0) GTEST_SKIP() << "make soak runs it (BARRAGE_SOAK_SECONDS)";
  const double seconds = std::atof(given);
  const Exits exits = FindExits();
  ASSERT_GE(exits.game.size(), 2u)
      << "the weapon panels' buy buttons and the result screen's store button";
  ASSERT_EQ(exits.store.size(), 1u) << "the store's close button";

  const testsupport::ScratchFolder dir("soak");
  std::mt19937 rng(3600);
  dir.Write("soak.txt", SoakScript(rng, exits).Make(seconds));
  dir.Write("data/store.log", "");
  // AddressSanitizer keeps freed memory aside up to a quarantine of 256 MiB, which would take most
  // of the hour to fill; a small one fills in minutes, so what grows after that is the game's.
  const char* options = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS",
         ((options ? std::string(options) + ":" : "") + "quarantine_size_mb=16").c_str(), 1);
  const auto started = std::chrono::steady_clock::now();
  const pid_t game = testsupport::StartGame(
      dir.Path(), {"--headless", "--data-dir", "data", "--script", "soak.txt"});
  std::vector<long> resident;  // one sample a second
  int status = 0;
  while (waitpid(game, &status, WNOHANG) == 0) {
    resident.push_back(ResidentKiB(game));
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (const char* keep = std::getenv("BARRAGE_SOAK_KEEP"))
    std::filesystem::copy(dir.Path(), keep, std::filesystem::copy_options::recursive);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the soak did not end cleanly:\n"
      << testsupport::ReadFileBytes(dir.Path("game.log")).substr(0, 20000);
  ASSERT_GE(resident.size(), 8u);

  // Objects at the end of each visit, by scene and level.
  std::map<std::string, std::pair<size_t, size_t>> objects;  // first visit, most at any visit
  int visits = 0;
  double lastTime = 0;
  for (int n = 1;; ++n) {
    const std::string text =
        testsupport::ReadFileBytes(dir.Path("soak-" + std::to_string(n) + ".json"));
    if (text.empty()) break;
    const auto dump = nlohmann::json::parse(text);
    ++visits;
    lastTime = dump["time"].get<double>();
    std::string where = dump["scene"].get<std::string>();
    if (const nlohmann::json* level = testsupport::DumpedObject(dump, "LevelController"))
      for (const auto& c : (*level)["components"])
        if (c["type"] == "FinishPlane")
          where += " level " + std::to_string(c["fields"].value("lv", -1) + 1);
    auto [it, first] = objects.try_emplace(where, dump["objects"].size(), dump["objects"].size());
    it->second.second = std::max(it->second.second, dump["objects"].size());
  }
  EXPECT_GE(lastTime, seconds * 0.95) << "the script played to its end";
  for (const auto& [where, counts] : objects) {
    std::printf("soak: %s: %zu objects at the first visit, at most %zu\n", where.c_str(),
                counts.first, counts.second);
    EXPECT_LE(counts.second, counts.first + counts.first / 4 + 20) << where << ": objects pile up";
  }
  // Memory levels off: the last quarter holds no more than the second quarter, give or take.
  const size_t q = resident.size() / 4;
  const long second = *std::max_element(resident.begin() + q, resident.begin() + 2 * q);
  const long last = *std::max_element(resident.begin() + 3 * q, resident.end());
  std::printf(
      "soak: %.0f s of game time in %.0f s, %d visits; resident memory at most %ld MiB in the "
      "first "
      "quarter, %ld MiB in the second, %ld MiB in the last\n",
      lastTime, wall, visits, *std::max_element(resident.begin(), resident.begin() + q) / 1024,
      second / 1024, last / 1024);
  EXPECT_LE(last, second + second / 10 + 32 * 1024) << "memory keeps growing";
}

}  // namespace
}  // namespace barrage
