// The game killed while it plays: rounds that earn gold, fire, win levels and buy ammunition in
// the store, each killed with SIGKILL at a random moment. After every kill the saved progress
// must be a state the round passed through, and no older than the last write the round had
// acknowledged.
//
// How a round acknowledges: its script dumps the game state every 0.1, 0.25 or 0.5 s of game
// time (ack-N.json). The store writes each change to its file before the change returns to the
// game, so the "prefs" of a dump written whole are acknowledged writes. What states a round
// passes through: the game plays the same for the same seed, content, script and saved
// progress, so each round is first played to its end from a copy of the save folder; that
// copy's log, which starts from a clean image of the progress before the round, then holds every
// change of the round in order.
//
// BARRAGE_KILLS sets the number of kills (default 50; make soak asks for more).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/storage/KeyValueStore.h"
#include "platform/storage/KvLog.h"
#include "support/GameBinary.h"

namespace fs = std::filesystem;

namespace {

using platform::kvlog::EntryMap;
using Clock = std::chrono::steady_clock;

int KillsWanted() {
  const char* given = std::getenv("BARRAGE_KILLS");
  return given && std::atoi(given) > 0 ? std::atoi(given) : 50;
}

// A round's script: segments of play in a random order, acknowledgements throughout (every 0.1,
// 0.25 or 0.5 s, so that some kills find changes the round has not acknowledged yet).
class RoundScript {
 public:
  explicit RoundScript(std::mt19937& rng) : rng_(rng) {}

  std::string Make() {
    const int segments = Between(3, 5);
    for (int i = 0; i < segments; ++i) {
      switch (Between(0, 3)) {
        case 0:
          Earn(Between(1, 4));
          break;
        case 1:
          Fire();
          break;
        case 2:
          Win();
          break;
        default:
          Shop();
          break;
      }
    }
    std::ostringstream out;
    const double interval = std::vector<double>{0.1, 0.25, 0.5}[Between(0, 2)];
    int ack = 0;
    size_t next = 0;
    for (double t = 0.05; t <= time_ + 0.5; t += interval) {
      for (; next < events_.size() && events_[next].first <= t; ++next)
        out << events_[next].first << " " << events_[next].second << "\n";
      out << t << " dump ack-" << ++ack << ".json\n";
    }
    return out.str();
  }

 private:
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  double Seconds(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng_);
  }
  void At(double after, const std::string& line) {
    time_ += after;
    events_.push_back({time_, line});
  }

  void Earn(int coins) {
    for (int i = 0; i < coins; ++i)
      At(0.05, "call //MainCamera Main_Camera OnGoldConsumpAndAdd 950");
  }
  void Fire() {
    At(0.05, "press //FireButton");
    At(Seconds(0.2, 1.0), "release //FireButton");
    time_ += 0.3;  // the barrel spins down and the counts are stored
  }
  void Win() {
    At(0.05, "call LevelController FinishPlane ResultV true");
    At(0.4, "tap //ResultUI(Clone)/Next");
    time_ += 0.6;  // the game scene loads the next level
  }
  // Earns enough first (the dearest purchase, three groups of fire bullets, is 3,000), so the
  // purchase is never refused.
  void Shop() {
    Earn(4);
    const std::string panel = "StoreRoot/StorePanel";
    At(0.05, "call LevelController FinishPlane OpenStore 1");
    At(0.5, "tap " + panel + "/Ammo" + std::to_string(Between(0, 2)));
    for (int i = Between(0, 2); i > 0; --i) At(0.2, "tap " + panel + "/BuyingBulletUI(Clone)/Plus");
    At(0.2, "tap " + panel + "/BuyingBulletUI(Clone)/Pay");
    At(0.4, "tap " + panel + "/Close");
    time_ += 0.6;
  }

  std::mt19937& rng_;
  double time_ = 0.1;
  std::vector<std::pair<double, std::string>> events_;
};

// The progress a save folder holds, as the game would read it (salvaging a torn log).
EntryMap StoredProgress(const fs::path& data) {
  platform::KeyValueStore store;
  testing::internal::CaptureStderr();  // a torn last record is reported; that is expected
  EXPECT_TRUE(store.Open(data.string()));
  testing::internal::GetCapturedStderr();
  const auto entries = store.Entries();
  return {entries.begin(), entries.end()};
}

std::string ReadAll(const fs::path& path) {
  return testsupport::ReadFileBytes(path.string());
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every state a log passes through from byte `start` on, beginning with `first`.
std::vector<EntryMap> StatesOf(const std::string& log, size_t start, EntryMap first) {
  constexpr size_t kHead = 11;  // a record's marker (2 bytes), op, key length and value
  std::vector<EntryMap> states = {first};
  for (size_t at = start; at + kHead <= log.size();) {
    uint32_t keyLength = 0;
    int32_t value = 0;
    std::memcpy(&keyLength, log.data() + at + 3, 4);
    std::memcpy(&value, log.data() + at + 7, 4);
    const size_t size = platform::kvlog::RecordSize(keyLength);
    EXPECT_LE(at + size, log.size()) << "the reference log ends in a torn record";
    if (at + size > log.size()) break;
    const std::string key = log.substr(at + kHead, keyLength);
    if (log[at + 2] == static_cast<char>(platform::kvlog::Op::Delete))
      first.erase(key);
    else
      first[key] = value;
    states.push_back(first);
    at += size;
  }
  return states;
}

// Waits for `pid` to end (status in `status`), and for how long it took until `file` appeared.
Clock::duration WaitNoting(pid_t pid, const fs::path& file, int& status) {
  const auto start = Clock::now();
  Clock::duration appeared = Clock::duration::zero();
  while (waitpid(pid, &status, WNOHANG) != pid) {
    if (appeared == Clock::duration::zero() && fs::exists(file)) appeared = Clock::now() - start;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return appeared;
}

// Waits for `pid` until `deadline`, then kills it. True when it was killed.
bool KillAt(pid_t pid, Clock::time_point deadline, int& status) {
  while (Clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The prefs of the last acknowledgement the round wrote whole, or nullopt before the first.
std::optional<EntryMap> LastAcknowledged(const fs::path& cwd) {
  int highest = 0;
  for (const auto& entry : fs::directory_iterator(cwd)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("ack-", 0) == 0) highest = std::max(highest, std::atoi(name.c_str() + 4));
  }
  for (int n = highest; n > 0; --n) {
    const auto dump = nlohmann::json::parse(ReadAll(cwd / ("ack-" + std::to_string(n) + ".json")),
                                            nullptr, false);
    if (dump.is_discarded()) continue;  // cut off by the kill while it was written
    EntryMap prefs;
    for (const auto& [key, value] : dump["prefs"].items()) prefs[key] = value.get<int32_t>();
    return prefs;
  }
  return std::nullopt;
}

struct Figures {
  int rounds = 0, kills = 0, finished = 0;
  int killsAfterWrites = 0;  // the kill came after at least one change of the round
  int killsAheadOfAck = 0;   // the store held changes newer than the last acknowledgement
  int salvaged = 0;          // the log ended in a torn record
  size_t changes = 0;        // changes the reference rounds wrote
};

// What the uninterrupted play of a round showed.
struct Reference {
  std::vector<EntryMap> states;  // every state of the progress, the one before the round first
  Clock::duration startUp{}, length{};  // wall time to its first acknowledgement and to its end
};

class KillLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(dir_);
    fs::create_directories(data_);
    WriteAll(data_ / "store.log",
             platform::kvlog::EncodeImage({{"_Guide", 1}}));  // the tutorial is done
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The save folder as a clean image of its progress (so the reference log is image + round),
  // a copy of it for the reference, and the round's script beside both.
  void PrepareRound(const std::string& script) {
    before_ = StoredProgress(data_);
    image_ = platform::kvlog::EncodeImage(before_);
    fs::remove_all(data_);
    fs::create_directories(data_);
    WriteAll(data_ / "store.log", image_);
    for (const fs::path& p : {reference_, run_}) {
      fs::remove_all(p);
      fs::create_directories(p);
      WriteAll(p / "round.txt", script);
    }
    fs::copy(data_, reference_ / "data");
  }

  void PlayReference(Reference& out) {
    int status = 0;
    const auto start = Clock::now();
    const pid_t game = testsupport::StartGame(reference_.string(), Args("data"));
    // The game's start-up (content, scenes) writes nothing: the kills fall after it.
    out.startUp = WaitNoting(game, reference_ / "ack-1.json", status);
    out.length = Clock::now() - start;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the round does not play to its end:\n"
        << ReadAll(reference_ / "game.log") << ReadAll(reference_ / "round.txt");
    const std::string log = ReadAll(reference_ / "data" / "store.log");
    ASSERT_EQ(log.compare(0, image_.size(), image_), 0)
        << "the reference log does not start from the image";
    ASSERT_TRUE(platform::kvlog::ReplayLog(log).problems.empty());
    out.states = StatesOf(log, image_.size(), before_);
  }

  // Plays the round in the real save folder and kills it `after` its start; true when killed
  // (false when it ended first).
  bool PlayKilled(Clock::duration after) {
    int status = 0;
    const pid_t game = testsupport::StartGame(run_.string(), Args(data_.string()));
    const bool killed = KillAt(game, Clock::now() + after, status);
    if (!killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(run_ / "game.log");
    }
    return killed;
  }

  // Checks what the save folder holds against the reference; adds to the figures.
  void CheckStore(const Reference& ref, bool killed, Figures& f) {
    f.salvaged += platform::kvlog::ReplayLog(ReadAll(data_ / "store.log")).problems.empty() ? 0 : 1;
    const EntryMap now = StoredProgress(data_);
    const std::vector<EntryMap>& states = ref.states;
    size_t ackedAt = 0;  // the first state equal to the acknowledged one
    if (const std::optional<EntryMap> acked = LastAcknowledged(run_)) {
      while (ackedAt < states.size() && states[ackedAt] != *acked) ++ackedAt;
      ASSERT_LT(ackedAt, states.size())
          << "an acknowledged state the reference round never reached";
    }
    size_t reached = states.size();  // the last state equal to the stored one
    for (size_t i = states.size(); i-- > 0 && reached == states.size();)
      if (states[i] == now) reached = i;
    ASSERT_LT(reached, states.size()) << "the store holds a state the round never reached";
    ASSERT_GE(reached, ackedAt) << "the store lost acknowledged writes";
    if (!killed) {
      ASSERT_EQ(now, states.back()) << "a round that ended lost changes";
      ++f.finished;
      return;
    }
    ++f.kills;
    f.killsAfterWrites += reached > 0 ? 1 : 0;
    f.killsAheadOfAck += reached > ackedAt ? 1 : 0;
  }

  static std::vector<std::string> Args(const std::string& data) {
    return {"--headless", "--data-dir", data, "--script", "round.txt"};
  }

  const fs::path dir_ = fs::temp_directory_path() / ("barrage-kills-" + std::to_string(getpid()));
  const fs::path data_ = dir_ / "data", reference_ = dir_ / "reference", run_ = dir_ / "run";
  EntryMap before_;
  std::string image_;
};

TEST_F(KillLoop, EveryKillLeavesAStateTheRoundReachedNoOlderThanItsLastAcknowledgement) {
  const int wanted = KillsWanted();
  std::mt19937 rng(1515);
  Figures f;
  while (f.kills < wanted) {
    ASSERT_LT(f.rounds, 3 * wanted) << "too few rounds were killed while they played";
    ++f.rounds;
    SCOPED_TRACE("round " + std::to_string(f.rounds));
    PrepareRound(RoundScript(rng).Make());
    Reference ref;
    ASSERT_NO_FATAL_FAILURE(PlayReference(ref));
    f.changes += ref.states.size() - 1;
    const double share = std::uniform_real_distribution<double>(0, 0.95)(rng);
    const bool killed = PlayKilled(ref.startUp + std::chrono::duration_cast<Clock::duration>(
                                                     (ref.length - ref.startUp) * share));
    ASSERT_NO_FATAL_FAILURE(CheckStore(ref, killed, f));
  }
  std::printf(
      "kill loop: %d rounds, %d killed while they played, %d ended first; %zu changes in the "
      "rounds; "
      "%d kills after the round's first change, %d with changes newer than the last "
      "acknowledgement; "
      "%d torn logs salvaged\n",
      f.rounds, f.kills, f.finished, f.changes, f.killsAfterWrites, f.killsAheadOfAck, f.salvaged);
  // The kills must land while the rounds write, or the loop proves little.
  EXPECT_GT(f.killsAfterWrites, f.kills / 2);
}

}  // namespace
