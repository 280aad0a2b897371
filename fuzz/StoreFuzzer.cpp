// The key-value store opening a save folder whose log holds the input: it opens, keeps exactly
// the entries the log's trustworthy records give, keeps a damaged original aside, takes new
// changes, and a second opening finds them in a clean log.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "SaveLogSeeds.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/KvLog.h"

namespace fuzzing {

void WriteSeeds(Seeds& seeds) {
  AddSaveLogSeeds(seeds);
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  namespace kvlog = platform::kvlog;
  ClearScratch();
  const std::string dir = Scratch() + "/data";
  WriteScratchFile("data/store.log", AsText(data, size));
  const kvlog::Replay replay = kvlog::ReplayLog(AsText(data, size));

  kvlog::EntryMap expected = replay.entries;
  {
    platform::KeyValueStore store;
    Require(store.Open(dir), "the store does not open its folder");
    Require(store.IsPersistent(), "the store works in memory only");
    const auto entries = store.Entries();
    Require(kvlog::EntryMap(entries.begin(), entries.end()) == expected,
            "the store holds other entries than its log");
    if (!replay.problems.empty())
      Require(std::filesystem::exists(dir + "/store.log.damaged-1"),
              "a damaged log was not kept aside");
    // Changes that depend on what was there: one new key, one deleted, one changed.
    store.Set("_fuzz", static_cast<int32_t>(size));
    expected["_fuzz"] = static_cast<int32_t>(size);
    if (!entries.empty()) {
      store.Delete(entries.front().first);
      expected.erase(entries.front().first);
      const auto bumped = static_cast<int32_t>(static_cast<uint32_t>(entries.back().second) + 1u);
      store.Set(entries.back().first, bumped);
      expected[entries.back().first] = bumped;
    }
  }
  platform::KeyValueStore reopened;
  Require(reopened.Open(dir), "the store does not open its folder again");
  const auto entries = reopened.Entries();
  Require(kvlog::EntryMap(entries.begin(), entries.end()) == expected,
          "changes were lost across a reopening");
  reopened.Close();
  Require(kvlog::ReplayLog(ReadFile(dir + "/store.log")).problems.empty(),
          "the store left a damaged log");
  return 0;
}
