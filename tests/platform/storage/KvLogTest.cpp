// The log's record format: the CRC it relies on, and replay of what the encoder writes.
#include "platform/storage/KvLog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/storage/Crc32.h"

namespace {

namespace kvlog = platform::kvlog;

uint32_t CrcOf(std::string_view text) {
  return platform::Crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(Crc32, MatchesTheIeeeCheckValueAndChains) {
  EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
  EXPECT_EQ(CrcOf(""), 0u);
  const std::string_view a = "_isBuy";
  const std::string_view b = ".800 Shotgun";
  EXPECT_EQ(platform::Crc32({reinterpret_cast<const uint8_t*>(b.data()), b.size()}, CrcOf(a)),
            CrcOf("_isBuy.800 Shotgun"));
}

TEST(KvLog, ReplayAppliesSetsAndDeletesInOrder) {
  std::string log(kvlog::kHeader);
  kvlog::AppendRecord(log, kvlog::Op::Set, "_Gold", 100);
  kvlog::AppendRecord(log, kvlog::Op::Set, "Commenting", 1);
  kvlog::AppendRecord(log, kvlog::Op::Set, "_Gold", -5);
  kvlog::AppendRecord(log, kvlog::Op::Delete, "Commenting", 0);
  kvlog::AppendRecord(log, kvlog::Op::Delete, "never there", 0);
  EXPECT_EQ(log.size(), kvlog::kHeader.size() + 2 * kvlog::RecordSize(5) +
                            2 * kvlog::RecordSize(10) + kvlog::RecordSize(11));
  const kvlog::Replay replay = kvlog::ReplayLog(log);
  EXPECT_TRUE(replay.problems.empty());
  EXPECT_EQ(replay.recordsApplied, 5u);
  EXPECT_EQ(replay.entries, (kvlog::EntryMap{{"_Gold", -5}}));
}

TEST(KvLog, ImageReplaysToTheSameEntries) {
  const kvlog::EntryMap entries{{"", 0}, {"_isBuy.800 Shotgun", 1}, {"_lv", INT32_MIN}};
  const kvlog::Replay replay = kvlog::ReplayLog(kvlog::EncodeImage(entries));
  EXPECT_TRUE(replay.problems.empty());
  EXPECT_EQ(replay.entries, entries);
}

TEST(KvLog, DamagedStretchIsSkippedToTheNextGoodRecord) {
  std::string log(kvlog::kHeader);
  kvlog::AppendRecord(log, kvlog::Op::Set, "a", 1);
  const size_t damagedAt = log.size();
  kvlog::AppendRecord(log, kvlog::Op::Set, "b", 2);
  log += "\xB5K junk that looks like a record start";
  const size_t resumeAt = log.size();
  kvlog::AppendRecord(log, kvlog::Op::Set, "c", 3);
  log[damagedAt + kvlog::RecordSize(1) - 1] ^= 0x01;  // b's CRC

  const kvlog::Replay replay = kvlog::ReplayLog(log);
  EXPECT_EQ(replay.entries, (kvlog::EntryMap{{"a", 1}, {"c", 3}}));
  ASSERT_EQ(replay.problems.size(), 1u);
  EXPECT_EQ(replay.problems[0].kind, kvlog::Problem::Kind::DamagedRecords);
  EXPECT_EQ(replay.problems[0].offset, damagedAt);
  EXPECT_EQ(replay.problems[0].length, resumeAt - damagedAt);
}

}  // namespace
