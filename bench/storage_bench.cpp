// Cost of the saved-progress store on the frame's thread: one Set, and the spread of Set times
// while the log is being synced and rewritten in the background.
//
// The store lives in $BARRAGE_BENCH_DIR if set, else under the system temp folder; point it at
// the device the game saves to for figures that mean something.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/KeyValueStore.h"

namespace {

using platform::KeyValueStore;

const std::vector<std::string> kGameKeys = {"_Gold",
                                            "_isBuy.800 Shotgun",
                                            "_isBuyGatling gun",
                                            "_isBuyIon laser cannon",
                                            "_WeaponsInx",
                                            "_bulletCount",
                                            "_bulletFireAttCount",
                                            "_bulletCount_Shot",
                                            "_lv",
                                            "_Guide",
                                            "_GuideText"};

// A fresh store folder for one benchmark run, removed afterwards.
class BenchFolder {
 public:
  explicit BenchFolder(const char* name) {
    const char* base = std::getenv("BARRAGE_BENCH_DIR");
    const std::filesystem::path root =
        base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    path_ = (root / ("barrage-kv-bench-" + std::to_string(::getpid()) + "-" + name)).string();
    std::filesystem::remove_all(path_);
  }
  ~BenchFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void BM_Set(benchmark::State& state) {
  const BenchFolder folder("set");
  KeyValueStore store;
  if (!store.Open(folder.Path())) state.SkipWithError("cannot open the store");
  int32_t value = 0;
  size_t key = 0;
  for (auto _ : state) {
    store.Set(kGameKeys[key], ++value);
    key = (key + 1) % kGameKeys.size();
  }
  state.counters["rewrites"] = static_cast<double>(store.CompactionCount());
}
BENCHMARK(BM_Set);

void BM_Get(benchmark::State& state) {
  const BenchFolder folder("get");
  KeyValueStore store;
  if (!store.Open(folder.Path())) state.SkipWithError("cannot open the store");
  for (const std::string& key : kGameKeys) store.Set(key, 7);
  size_t key = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store.Get(kGameKeys[key]));
    key = (key + 1) % kGameKeys.size();
  }
}
BENCHMARK(BM_Get);

// Each iteration times 10,000 single Sets one by one. The rewrite threshold is small, so the
// log is rewritten every few hundred Sets, and it is synced every 50 ms: the max shows what a
// rewrite or a sync running alongside costs the caller.
void BM_SetSpreadWhileRewriting(benchmark::State& state) {
  constexpr int kSetsPerBatch = 10000;
  const BenchFolder folder("spread");
  KeyValueStore store(KeyValueStore::Tuning{16 * 1024, 4, std::chrono::milliseconds(50)});
  if (!store.Open(folder.Path())) state.SkipWithError("cannot open the store");
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(kSetsPerBatch) * 8);
  int32_t value = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSetsPerBatch; ++i) {
      const std::string& key = kGameKeys[static_cast<size_t>(i) % kGameKeys.size()];
      const auto start = std::chrono::steady_clock::now();
      store.Set(key, ++value);
      const auto stop = std::chrono::steady_clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
    }
  }
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) { return micros[static_cast<size_t>(q * (micros.size() - 1))]; };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["p999_us"] = at(0.999);
  state.counters["max_us"] = micros.back();
  state.counters["sets"] = static_cast<double>(micros.size());
  state.counters["rewrites"] = static_cast<double>(store.CompactionCount());
}
BENCHMARK(BM_SetSpreadWhileRewriting)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
