// A damaged log never stops the game: what can be trusted is kept, each problem is reported on
// stderr naming the file, and the damaged original is kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "StoreTestSupport.h"
#include "platform/storage/KeyValueStore.h"
#include "platform/storage/KvLog.h"

namespace {

using platform::KeyValueStore;
using storage_test::Sorted;
using storage_test::TempDir;

// Writes a log of ten known records, damages its bytes in a chosen way, and opens the store again
// to see which entries survive and what is reported. A table pairs each damage with the entries
// and message it should lead to, and one parameterised test takes them all through the same path:
// write, damage, open, compare, add a record, reopen. Two further tests tear one log three times
// and put a folder where the log belongs. A store has to be closed or destroyed before its log is
// rewritten or its folder reopened, because an open store holds the folder.
constexpr int kKeyCount = 10;

// The two-byte length holds for one digit only, so kKeyCount cannot pass 10: "k10" would take
// three bytes, and RecordOffset would be a byte off for the records after it.
std::string KeyOf(int i) {
  return "k" + std::to_string(i);
}  // all keys two bytes long

// Offset of the i-th record of the log the fixture writes (one set per key, in order).
size_t RecordOffset(int i) {
  return platform::kvlog::kHeader.size() + static_cast<size_t>(i) * platform::kvlog::RecordSize(2);
}

// Builds k0=1000 to k9=1009, then takes out the listed indices: AllBut({4}) leaves nine entries,
// AllBut({}) all ten. The values must match those SetUp writes.
std::map<std::string, int32_t> AllBut(std::initializer_list<int> dropped) {
  std::map<std::string, int32_t> entries;
  for (int i = 0; i < kKeyCount; ++i) entries[KeyOf(i)] = 1000 + i;
  for (const int i : dropped) entries.erase(KeyOf(i));
  return entries;
}

struct DamageCase {
  const char* name;
  // Gets the bytes of the intact log and returns what replaces them. It runs in the test body,
  // once SetUp has written the log.
  std::function<std::string(const std::string&)> damage;
  std::map<std::string, int32_t> expected;
  const char* message;  // a fragment of the report line
};

// Works on its own copy, so the caller's bytes stay intact. XOR with one set bit changes the byte
// whatever it held; at must lie inside the string. On the low byte of a key length, 2 becomes 18.
std::string FlipByte(std::string bytes, size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
  return bytes;
}

// The fixed seed makes mt19937 yield the same bytes on every run, so a failure can be repeated.
std::string Garbage(size_t size) {
  std::mt19937 rng(1234);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(rng() & 0xFF);
  return bytes;
}

const std::vector<DamageCase> kDamageCases = {
    {"TornLastRecord", [](const std::string& b) { return b.substr(0, b.size() - 3); }, AllBut({9}),
     "last record"},
    {"TruncatedInTheMiddle", [](const std::string& b) { return b.substr(0, RecordOffset(4) + 5); },
     AllBut({4, 5, 6, 7, 8, 9}), "last record"},
    {"FlippedByteInAValue", [](const std::string& b) { return FlipByte(b, RecordOffset(4) + 8); },
     AllBut({4}), "damaged records"},
    {"FlippedByteInALength", [](const std::string& b) { return FlipByte(b, RecordOffset(6) + 3); },
     AllBut({6}), "damaged records"},
    {"FlippedByteInTheHeader", [](const std::string& b) { return FlipByte(b, 2); }, AllBut({}),
     "damaged header"},
    {"ZerosAfterThePowerWentOff", [](const std::string& b) { return b + std::string(4096, '\0'); },
     AllBut({}), "last record"},
    {"GarbageInsteadOfALog",
     [](const std::string&) { return Garbage(10000); },
     {},
     "not a readable saved-progress log"},
    {"EmptyFile", [](const std::string&) { return std::string(); }, {}, "empty file"},
};

class KeyValueStoreDamage : public testing::TestWithParam<DamageCase> {
 protected:
  // The local store is destroyed on return, which gives up the folder before the test body
  // rewrites the log and opens it again.
  void SetUp() override {
    KeyValueStore store;
    ASSERT_TRUE(store.Open(dir_.Path()));
    for (int i = 0; i < kKeyCount; ++i) store.Set(KeyOf(i), 1000 + i);
  }
  const TempDir dir_;
};

TEST_P(KeyValueStoreDamage, KeepsTrustedRecordsReportsAndKeepsTheOriginal) {
  const DamageCase& c = GetParam();
  const std::string logPath = dir_.File("store.log");
  const std::string damaged = c.damage(storage_test::ReadBytes(logPath));
  storage_test::WriteBytes(logPath, damaged);

  KeyValueStore store;
  testing::internal::CaptureStderr();
  // Damage alone must not make Open fail: it returns true even for garbage or an empty file.
  ASSERT_TRUE(store.Open(dir_.Path()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(store.Entries(), Sorted(c.expected));
  EXPECT_NE(err.find(logPath + ": "), std::string::npos) << err;
  EXPECT_NE(err.find(c.message), std::string::npos) << err;
  EXPECT_NE(err.find("store.log.damaged-1"), std::string::npos) << err;
  // The copy is compared with the bytes as damaged, so a repair that trimmed or changed them
  // before copying would show here.
  EXPECT_EQ(storage_test::ReadBytes(dir_.File("store.log.damaged-1")), damaged);

  store.Set("after", 1);  // the repaired log takes new records
  store.Close();
  KeyValueStore reopened;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(reopened.Open(dir_.Path()));
  // Silence shows that the first open left a repaired log on disk; otherwise the same damage would
  // be reported again.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(reopened.Get("after"), 1);
  // One more than survived, for the key added after the repair: 9 + 1 = 10 for TornLastRecord.
  EXPECT_EQ(reopened.Entries().size(), c.expected.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyValueStoreDamage, testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueStoreDamageCopies, EachDamageKeepsItsOwnCopy) {
  const TempDir dir;
  // Round 1 starts without a log. Rounds 2 and 3 each open the log torn in the round before, which
  // yields damaged-1 and damaged-2.
  for (int round = 1; round <= 3; ++round) {
    {
      KeyValueStore store;
      testing::internal::CaptureStderr();
      ASSERT_TRUE(store.Open(dir.Path()));
      // Ends the capture and drops its text, since googletest allows only one stderr capture at a
      // time.
      testing::internal::GetCapturedStderr();
      store.Set("_lv", round);
    }
    const std::string logPath = dir.File("store.log");
    storage_test::WriteBytes(logPath, storage_test::ReadBytes(logPath) + "torn");
  }
  // The third tear is met only by this open, so it yields damaged-3, and the value set in round 3
  // is still there.
  KeyValueStore store;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(store.Open(dir.Path()));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("damaged-3"), std::string::npos);
  EXPECT_EQ(store.Get("_lv"), 3);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(std::filesystem::exists(dir.File("store.log.damaged-" + std::to_string(n))));
  }
}

TEST(KeyValueStoreDamageCopies, UnreadableLogIsLeftAloneAndTheGameGoesOn) {
  const TempDir dir;
  const std::string logPath = dir.File("store.log");
  std::filesystem::create_directory(logPath);  // reads fail even for root
  storage_test::WriteBytes(logPath + "/inside", "keep me");
  KeyValueStore store;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(store.Open(dir.Path()));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(logPath), std::string::npos) << err;
  EXPECT_FALSE(store.IsPersistent());
  // Even after a failed Open the store takes and returns values, held in memory.
  store.Set("_Gold", 60);
  EXPECT_EQ(store.Get("_Gold"), 60);
  store.Close();
  EXPECT_EQ(storage_test::ReadBytes(logPath + "/inside"), "keep me");
  EXPECT_FALSE(std::filesystem::exists(dir.File("store.log.damaged-1")));
}

}  // namespace
