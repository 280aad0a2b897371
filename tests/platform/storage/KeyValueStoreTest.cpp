// The store's semantics (has, get, set, delete), kept across reopen and log rewrites, and how it
// behaves when its folder cannot be used.
#include "platform/storage/KeyValueStore.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "StoreTestSupport.h"

namespace {

using platform::KeyValueStore;
using storage_test::EntryList;
using storage_test::Sorted;
using storage_test::TempDir;

// Plays short scripts of sets and deletes on a store and compares it with a plain map of what
// should remain, while it is live, after a sync and after a reopen. Each script runs under two
// tunings, so the rewriting of the log is held to the same results. The remaining tests drive
// single situations: a long run that forces rewrites, missing or unusable folders, two stores on
// one folder, a full disk, and closing. Most of them end a store's life, by scope or Close, before
// a new one opens the folder, because an open store keeps others out.
struct Step {
  bool erase = false;  // Delete instead of Set
  std::string key;
  int32_t value = 0;
};

struct SemanticsCase {
  const char* name;
  std::vector<Step> steps;
  // Compared with the whole of Entries(), so an extra key left in the store fails the case too.
  std::map<std::string, int32_t> expected;
  std::vector<std::string> absent;  // keys that must read as missing and 0
};

Step Put(std::string key, int32_t value) {
  return {false, std::move(key), value};
}
// The value is a filler; Apply does not read it for a delete.
Step Erase(std::string key) {
  return {true, std::move(key), 0};
}

// The length is given because the constructor from a plain literal would stop at the NUL and yield
// "a", the very key AnyKeyText expects to be absent. The table below copies this string at
// start-up, so it has to be defined first.
const std::string kNulKey("a\0b", 3);

const std::vector<SemanticsCase> kSemanticsCases = {
    {"FreshStoreIsEmpty", {}, {}, {"_Gold", "_lv", ""}},
    {"SetThenGet", {Put("_Gold", 100)}, {{"_Gold", 100}}, {"_gold"}},
    {"OverwriteKeepsTheLast", {Put("_lv", 1), Put("_lv", 2), Put("_lv", 7)}, {{"_lv", 7}}, {}},
    {"ZeroIsStoredAndPresent", {Put("_Guide", 0)}, {{"_Guide", 0}}, {}},
    {"NegativeAndLimits",
     {Put("neg", -1), Put("min", INT32_MIN), Put("max", INT32_MAX)},
     {{"neg", -1}, {"min", INT32_MIN}, {"max", INT32_MAX}},
     {}},
    {"DeleteRemoves",
     {Put("Commenting", 1), Erase("Commenting"), Put("Commented", 1)},
     {{"Commented", 1}},
     {"Commenting"}},
    {"DeleteOfAbsentKeyDoesNothing", {Put("_lv", 3), Erase("_Gold")}, {{"_lv", 3}}, {"_Gold"}},
    {"SetAfterDeleteComesBack", {Put("k", 5), Erase("k"), Put("k", 6)}, {{"k", 6}}, {}},
    {"AnyKeyText",
     {Put("_isBuy.800 Shotgun", 1), Put("_isBuyIon laser cannon", 1), Put("Золото ✓", 42),
      Put("", 9), Put(kNulKey, 11), Put(std::string(5000, 'x'), 12)},
     {{"_isBuy.800 Shotgun", 1},
      {"_isBuyIon laser cannon", 1},
      {"Золото ✓", 42},
      {"", 9},
      {kNulKey, 11},
      {std::string(5000, 'x'), 12}},
     {"_isBuy.800 shotgun", "_isBuy800 Shotgun", std::string("a", 1)}},
};

// Get gives 0 for a missing key as well as for a stored 0, so Has is what tells them apart, and
// both are checked. Sorted lists the map in key order, so Entries() must come back in that order.
// The trace names the phase that failed.
void ExpectHolds(const KeyValueStore& store, const SemanticsCase& c, const char* when) {
  SCOPED_TRACE(when);
  EXPECT_EQ(store.Entries(), Sorted(c.expected));
  for (const auto& [key, value] : c.expected) {
    EXPECT_TRUE(store.Has(key)) << key;
    EXPECT_EQ(store.Get(key), value) << key;
  }
  for (const std::string& key : c.absent) {
    EXPECT_FALSE(store.Has(key)) << key;
    EXPECT_EQ(store.Get(key), 0) << key;
  }
}

// Steps run strictly in order, on which the results depend: Put 5, Erase, Put 6 on one key must
// leave 6.
void Apply(KeyValueStore& store, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    if (step.erase) {
      store.Delete(step.key);
    } else {
      store.Set(step.key, step.value);
    }
  }
}

// Each case runs with the normal tuning and with one that rewrites the log at every chance.
class KeyValueStoreSemantics : public testing::TestWithParam<std::tuple<SemanticsCase, bool>> {};

// Reads are checked both before and after Sync, so a change that is right in memory but lost or
// altered by the sync shows up. The inner scope destroys the store before the reopened one needs
// the folder.
TEST_P(KeyValueStoreSemantics, HoldsLiveAfterReopenAndAfterRewrite) {
  const auto& [c, eager] = GetParam();
  const KeyValueStore::Tuning tuning =
      eager ? KeyValueStore::Tuning{0, 1, std::chrono::milliseconds(1)} : KeyValueStore::Tuning{};
  const TempDir dir;
  {
    KeyValueStore store(tuning);
    ASSERT_TRUE(store.Open(dir.Path()));
    Apply(store, c.steps);
    ExpectHolds(store, c, "live");
    store.Sync();
    ExpectHolds(store, c, "after sync");
  }
  KeyValueStore reopened(tuning);
  ASSERT_TRUE(reopened.Open(dir.Path()));
  ExpectHolds(reopened, c, "after reopen");
}

// Combine pairs each of the nine scripts with false and true, giving 18 tests.
INSTANTIATE_TEST_SUITE_P(Cases, KeyValueStoreSemantics,
                         testing::Combine(testing::ValuesIn(kSemanticsCases), testing::Bool()),
                         [](const auto& info) {
                           // The suffix is needed because each script name occurs twice and
                           // googletest requires unique test names, as in SetThenGet_Plain and
                           // SetThenGet_Rewriting.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Rewriting" : "_Plain");
                         });

// Writes 20000 values over 13 keys, far more records than live entries, while a map follows along
// as the reference. Deletes are mixed in so that a rewrite which brought back a removed key could
// be noticed.
TEST(KeyValueStore, RewriteShrinksTheLogAndKeepsEverything) {
  const TempDir dir;
  const KeyValueStore::Tuning tuning{1024, 2, std::chrono::milliseconds(5)};
  std::map<std::string, int32_t> expected;
  {
    KeyValueStore store(tuning);
    ASSERT_TRUE(store.Open(dir.Path()));
    for (int32_t i = 1; i <= 20000; ++i) {
      const std::string key = "_key" + std::to_string(i % 13);
      store.Set(key, i);
      expected[key] = i;
      // The last delete falls at i = 19982 and the last set of _key0 at 19994, so _key0 is present
      // again at the end and all 13 keys are expected.
      if (i % 97 == 0) {
        store.Delete("_key0");
        expected.erase("_key0");
      }
    }
    store.Sync();
    EXPECT_GE(store.CompactionCount(), 1u);
    // Unrewritten, 20000 records of at least 20 bytes would take some 400000 bytes; the 13 live
    // ones fit well under the limit.
    EXPECT_LE(std::filesystem::file_size(store.LogPath()), 1024u);
    EXPECT_EQ(store.Entries(), Sorted(expected));
  }
  // A rewrite must not leave its temporary file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.File("store.log.tmp")));
  KeyValueStore reopened(tuning);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(reopened.Open(dir.Path()));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(reopened.Entries(), Sorted(expected));
}

TEST(KeyValueStore, MissingFolderIsCreatedWithItsParents) {
  const TempDir dir;
  const std::string nested = dir.File("a/b/c");
  {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(nested));
    EXPECT_TRUE(store.IsPersistent());
    store.Set("_lv", 4);
  }
  KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(nested));
  EXPECT_EQ(reopened.Get("_lv"), 4);
}

TEST(KeyValueStore, UnusableFolderFallsBackToMemoryAndSaysSo) {
  const TempDir dir;
  const std::string notAFolder = dir.File("plain-file");
  // A plain file where the folder should be makes the folder impossible to create or use, and its
  // content is checked at the end to show it was not overwritten.
  storage_test::WriteBytes(notAFolder, "x");
  KeyValueStore store;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(store.Open(notAFolder));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(notAFolder), std::string::npos) << err;
  EXPECT_NE(err.find("memory only"), std::string::npos) << err;
  EXPECT_FALSE(store.IsPersistent());
  store.Set("_Gold", 7);
  EXPECT_EQ(store.Get("_Gold"), 7);
  EXPECT_EQ(storage_test::ReadBytes(notAFolder), "x");
}

TEST(KeyValueStore, SecondOpenerOfAFolderIsTurnedAwayAndTheFirstGoesOn) {
  const TempDir dir;
  KeyValueStore first;
  ASSERT_TRUE(first.Open(dir.Path()));
  first.Set("_Gold", 5);
  KeyValueStore second;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(second.Open(dir.Path()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("in use"), std::string::npos) << err;
  // The refused store starts empty: it does not show the 5 held by the first.
  EXPECT_EQ(second.Get("_Gold"), 0);
  second.Set("_Gold", 99);  // in memory only
  second.Set("_Gold", 99);  // no change
  second.Delete("_Gold");
  // The first set and the delete count, the repeated set does not: 1 + 0 + 1 = 2. Changes are
  // counted, not keys, as the store holds none by now.
  EXPECT_EQ(second.UnsavedChanges(), 2u);
  EXPECT_EQ(second.SaveRemaining(), 2u) << "a folder another copy holds is never written";
  second.Close();
  // Written after the second store has closed, to show that its Close did not disturb the first
  // one's hold on the folder.
  first.Set("_lv", 2);
  first.Close();
  KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir.Path()));
  // Only the first store's values are on disk; the 99 never got there.
  EXPECT_EQ(reopened.Entries(), (EntryList{{"_Gold", 5}, {"_lv", 2}}));
}

// A file-size limit of the process stands in for a full disk: a write past it fails with EFBIG.
class FullDisk {
 public:
  // SIGXFSZ ends the process by default, so it has to be ignored for the write to return an error
  // instead. Only the soft limit is lowered: an unprivileged process could not raise the hard one
  // again. The limit applies to the whole process, so keep this object's scope short.
  explicit FullDisk(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back first, so that no moment exists in which the low limit meets the default,
  // deadly signal handling.
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

// Changes that met a full disk stay in memory and are counted; at the end of the run one more try
// writes them all in a fresh log once there is room.
TEST(KeyValueStore, UnsavedChangesAreCountedAndTheEndOfARunTriesOnceMore) {
  const TempDir dir;
  KeyValueStore::Tuning tuning;
  tuning.syncInterval = std::chrono::hours(1);  // no retry of its own during the test
  KeyValueStore store(tuning);
  ASSERT_TRUE(store.Open(dir.Path()));
  store.Set("_lv", 1);
  // Puts _lv on disk before the log is measured, as the file's size becomes the limit below.
  store.Sync();
  EXPECT_EQ(store.SaveRemaining(), 0u);
  {
    // No room for one more record, nor for a fresh log holding a key more.
    const FullDisk full(std::filesystem::file_size(store.LogPath()));
    store.Set("_Gold", 300);
    store.Set("_Guide", 1);
    store.Set("_lv", 2);
    // Three keys changed, one of them already in the log: _Gold, _Guide and _lv.
    EXPECT_EQ(store.UnsavedChanges(), 3u);
    EXPECT_EQ(store.SaveRemaining(), 3u) << "still no room for the fresh log";
    // The failed attempt must clean up its half-made file.
    EXPECT_FALSE(std::filesystem::exists(store.LogPath() + ".tmp"));
  }
  // The limit was lifted when the scope above ended, so this call can write all three.
  EXPECT_EQ(store.SaveRemaining(), 0u) << "the one more try found room";
  store.Close();
  KeyValueStore reopened;
  ASSERT_TRUE(reopened.Open(dir.Path()));
  EXPECT_EQ(reopened.Entries(), (EntryList{{"_Gold", 300}, {"_Guide", 1}, {"_lv", 2}}));
}

// Uses one object throughout: Close drops the entries from memory and leaves the object fit for
// another Open, which reads them back from disk.
TEST(KeyValueStore, CloseEmptiesAndReopenReloads) {
  const TempDir dir;
  KeyValueStore store;
  ASSERT_TRUE(store.Open(dir.Path()));
  store.Set("_lv", 1);
  store.Close();
  EXPECT_FALSE(store.Has("_lv"));
  ASSERT_TRUE(store.Open(dir.Path()));
  EXPECT_EQ(store.Get("_lv"), 1);
}

}  // namespace
