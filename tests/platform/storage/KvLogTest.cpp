// The log's record format: the CRC it relies on, and replay of what the encoder writes.
#include "platform/storage/KvLog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/storage/Crc32.h"

namespace {

namespace kvlog = platform::kvlog;

// Checks the CRC against known and directly computed values, then builds logs as strings in memory
// and replays them, with no file involved. AppendRecord or EncodeImage makes the bytes, some tests
// spoil them by hand, and ReplayLog returns the surviving entries together with the problems it
// met and the bytes it hashed. The damage tests depend on offsets noted while the log is being
// built, so the order of the appends matters.
uint32_t CrcOf(std::string_view text) {
  return platform::Crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

TEST(Crc32, MatchesTheIeeeCheckValueAndChains) {
  EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
  EXPECT_EQ(CrcOf(""), 0u);
  const std::string_view a = "_isBuy";
  const std::string_view b = ".800 Shotgun";
  // The CRC of the first part is passed as the starting value, so hashing in two pieces must equal
  // hashing the joined text.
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
  // Key lengths are 5 for _Gold, 10 for Commenting and 11 for the last key. Deletes take as much
  // room as sets with the same key.
  EXPECT_EQ(log.size(), kvlog::kHeader.size() + 2 * kvlog::RecordSize(5) +
                            2 * kvlog::RecordSize(10) + kvlog::RecordSize(11));
  const kvlog::Replay replay = kvlog::ReplayLog(log);
  EXPECT_TRUE(replay.problems.empty());
  // All five count, including the delete of a key that was not there, which is no problem either.
  EXPECT_EQ(replay.recordsApplied, 5u);
  EXPECT_EQ(replay.entries, (kvlog::EntryMap{{"_Gold", -5}}));
}

TEST(KvLog, ImageReplaysToTheSameEntries) {
  const kvlog::EntryMap entries{{"", 0}, {"_isBuy.800 Shotgun", 1}, {"_lv", INT32_MIN}};
  const kvlog::Replay replay = kvlog::ReplayLog(kvlog::EncodeImage(entries));
  EXPECT_TRUE(replay.problems.empty());
  EXPECT_EQ(replay.entries, entries);
}

// Two kinds of damage lie side by side, a record with a wrong CRC and junk that opens like a
// record. They must come out as one problem reaching to the next good record.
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
  // The stretch is b's 16 bytes and the 38 bytes of junk, 54 in all.
  EXPECT_EQ(replay.problems[0].length, resumeAt - damagedAt);
}

// Compares the stretch lookup with a direct hash for all 4851 pairs of begin and end, empty
// stretches included. The end is exclusive.
TEST(Crc32, AnyStretchOfABufferMatchesItsDirectCrc) {
  std::string bytes;
  for (int i = 0; i < 97; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const platform::Crc32Stretches stretches({data, bytes.size()});
  for (size_t begin = 0; begin <= bytes.size(); ++begin)
    for (size_t end = begin; end <= bytes.size(); ++end)
      ASSERT_EQ(stretches.Of(begin, end), CrcOf(std::string_view(bytes).substr(begin, end - begin)))
          << begin << ".." << end;
}

// A log of fake record starts, each claiming a key that runs to the end of the file, once made
// every candidate hash the rest of the file: quadratic in its size (136 s for 1 MiB). The work is
// counted in bytes hashed, not timed.
TEST(KvLog, SalvageWorkIsLinearInTheLog) {
  // The same bound of twice the log size is applied at two sizes, four times apart, so growth
  // faster than linear cannot hide in a constant. Hashing to the end from each fake start would
  // cost about 19 million bytes at 16 KiB, against roughly 32 thousand allowed.
  for (const size_t size : {size_t{16} << 10, size_t{64} << 10}) {
    std::string log(kvlog::kHeader);
    while (log.size() + 7 <= size) {
      // A record takes 15 bytes besides its key. With 1000 bytes written and a size of 16384 the
      // claim is 15369, which ends exactly at 16384. Near the end the claim is 0, because the
      // unsigned subtraction would wrap.
      const uint32_t claimed =
          static_cast<uint32_t>(size > log.size() + 15 ? size - log.size() - 15 : 0);
      log += "\xB5K\x01";
      for (int shift = 0; shift < 32; shift += 8)
        log.push_back(static_cast<char>((claimed >> shift) & 0xFF));
    }
    const size_t goodAt = log.size();
    kvlog::AppendRecord(log, kvlog::Op::Set, "_Gold", 700);
    const kvlog::Replay replay = kvlog::ReplayLog(log);
    EXPECT_EQ(replay.entries, (kvlog::EntryMap{{"_Gold", 700}}))
        << "the good record after the damage is kept";
    ASSERT_EQ(replay.problems.size(), 1u);
    // Damage starts right after the header and must end where the good record begins, as a single
    // stretch.
    EXPECT_EQ(replay.problems[0].length, goodAt - kvlog::kHeader.size());
    EXPECT_LE(replay.bytesHashed, 2 * log.size()) << size;
  }
}

}  // namespace
