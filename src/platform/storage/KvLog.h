// The on-disk form of the saved-progress log: a header, then one self-checking record per change.
//
// Record: 0xB5 'K' | op (1 set, 2 delete) | key length u32 | value i32 | key bytes | CRC-32 of all
// bytes before it; integers little-endian. The two marker bytes let a reader find the next good
// record after a damaged stretch, so one bad byte costs one record, not the rest of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kvlog {

using EntryMap = std::map<std::string, int32_t, std::less<>>;

inline constexpr std::string_view kHeader = "BRGKV01\n";

enum class Op : uint8_t { Set = 1, Delete = 2 };

// A stretch of a log that could not be trusted and was left out of the replay.
struct Problem {
  enum class Kind { BadHeader, DamagedRecords, BrokenTail };
  Kind kind = Kind::DamagedRecords;
  size_t offset = 0;
  size_t length = 0;
};

struct Replay {
  EntryMap entries;
  std::vector<Problem> problems;
  size_t recordsApplied = 0;
  size_t bytesHashed = 0;  // bytes read to check CRCs: the work of a replay, linear in the log
};

// Bytes one record of a key of `keyLength` bytes takes in the log.
size_t RecordSize(size_t keyLength);

// Appends the encoded record to `out`; a delete record carries the value 0.
void AppendRecord(std::string& out, Op op, std::string_view key, int32_t value);

// A complete log holding one set record per entry, header first.
std::string EncodeImage(const EntryMap& entries);

// Replays every trustworthy record of a log's bytes in order; never fails. Takes time linear in
// the bytes, however they are damaged.
Replay ReplayLog(std::string_view bytes);

// One line (without the file name) saying what a problem dropped.
std::string Describe(const Problem& problem, size_t fileSize);

}  // namespace platform::kvlog
