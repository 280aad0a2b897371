// Encoding and tolerant replay of the saved-progress log.
#include "platform/storage/KvLog.h"

#include <optional>

#include "platform/storage/Crc32.h"

namespace platform::kvlog {
namespace {

constexpr uint8_t kMarker0 = 0xB5;
constexpr uint8_t kMarker1 = 'K';
// The fields sit at fixed offsets: op at 2, key length at 3, value at 7, key at 11. Two markers,
// one op byte and two 4-byte integers make the 11.
constexpr size_t kFixedBytes = 11;  // markers, op, key length, value
constexpr size_t kCrcBytes = 4;

struct Decoded {
  Op op = Op::Set;
  std::string_view key;
  int32_t value = 0;
  size_t size = 0;
};

// Goes through uint8_t because plain char may be signed: 0xB5 would then compare as a negative
// number and its sign bits would spill over the shifts in ReadU32.
uint8_t ByteAt(std::string_view bytes, size_t pos) {
  return static_cast<uint8_t>(bytes[pos]);
}

uint32_t ReadU32(std::string_view bytes, size_t pos) {
  return static_cast<uint32_t>(ByteAt(bytes, pos)) |
         (static_cast<uint32_t>(ByteAt(bytes, pos + 1)) << 8) |
         (static_cast<uint32_t>(ByteAt(bytes, pos + 2)) << 16) |
         (static_cast<uint32_t>(ByteAt(bytes, pos + 3)) << 24);
}

void PutU32(std::string& out, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

uint32_t CrcOf(std::string_view bytes) {
  return Crc32({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

// The record at `pos`, if a whole good one starts there. `stretches` checks the CRC in constant
// time once a log has shown damage; until then the record's bytes are checked directly.
std::optional<Decoded> DecodeAt(std::string_view bytes, size_t pos, const Crc32Stretches* stretches,
                                size_t& hashed) {
  // Needs pos within the bytes, or the subtraction wraps. Both callers stay below the end.
  const size_t room = bytes.size() - pos;
  if (room < kFixedBytes + kCrcBytes) return std::nullopt;
  if (ByteAt(bytes, pos) != kMarker0 || ByteAt(bytes, pos + 1) != kMarker1) return std::nullopt;
  const uint8_t op = ByteAt(bytes, pos + 2);
  if (op != static_cast<uint8_t>(Op::Set) && op != static_cast<uint8_t>(Op::Delete)) {
    return std::nullopt;
  }
  const uint32_t keyLength = ReadU32(bytes, pos + 3);
  // Subtracts from room, already known to be at least 15, instead of adding to a length read from
  // the file, so a damaged length near the 32-bit limit cannot wrap past the check. With 20 bytes
  // of room a key may take at most 5.
  if (keyLength > room - kFixedBytes - kCrcBytes) return std::nullopt;
  const size_t body = kFixedBytes + keyLength;
  // Only direct hashing is counted here. The stretches were charged for the whole log when they
  // were built.
  if (!stretches) hashed += body;
  const uint32_t crc = stretches ? stretches->Of(pos, pos + body) : CrcOf(bytes.substr(pos, body));
  if (crc != ReadU32(bytes, pos + body)) return std::nullopt;
  const int32_t value = static_cast<int32_t>(ReadU32(bytes, pos + 7));
  // AppendRecord writes 0 as the value of a delete, so any other value counts as damage even
  // though the CRC matches.
  if (op == static_cast<uint8_t>(Op::Delete) && value != 0) return std::nullopt;
  // The key is a view into the log's bytes and lives only as long as they do. Apply copies it when
  // it adds an entry.
  return Decoded{static_cast<Op>(op), bytes.substr(pos + kFixedBytes, keyLength), value,
                 body + kCrcBytes};
}

// First offset at or after `from` where a whole good record starts, or the end of the bytes.
size_t FindNextRecord(std::string_view bytes, size_t from, const Crc32Stretches& stretches,
                      size_t& hashed) {
  // Stops where fewer than 15 bytes remain, the size of a record with an empty key. The marker
  // test comes first so that most positions cost one comparison.
  for (size_t pos = from; pos + kFixedBytes + kCrcBytes <= bytes.size(); ++pos) {
    if (ByteAt(bytes, pos) == kMarker0 && DecodeAt(bytes, pos, &stretches, hashed)) return pos;
  }
  return bytes.size();
}

// Records must be applied in log order, because a later one overrides an earlier one for the same
// key. Deleting an absent key does nothing. The lookups take the view directly, since the map's
// comparator is transparent.
void Apply(EntryMap& entries, const Decoded& record) {
  if (record.op == Op::Delete) {
    const auto it = entries.find(record.key);
    if (it != entries.end()) entries.erase(it);
    return;
  }
  const auto it = entries.find(record.key);
  if (it != entries.end()) {
    it->second = record.value;
  } else {
    entries.emplace(std::string(record.key), record.value);
  }
}

}  // namespace

size_t RecordSize(size_t keyLength) {
  return kFixedBytes + keyLength + kCrcBytes;
}

// A set of "ab" takes 11 + 2 + 4 = 17 bytes, the same as RecordSize(2).
void AppendRecord(std::string& out, Op op, std::string_view key, int32_t value) {
  const size_t start = out.size();
  out.push_back(static_cast<char>(kMarker0));
  out.push_back(static_cast<char>(kMarker1));
  out.push_back(static_cast<char>(op));
  PutU32(out, static_cast<uint32_t>(key.size()));
  PutU32(out, static_cast<uint32_t>(op == Op::Delete ? 0 : value));
  out.append(key);
  // The CRC starts at this record's first byte, since out may already hold a header and earlier
  // records.
  PutU32(out, CrcOf(std::string_view(out).substr(start)));
}

std::string EncodeImage(const EntryMap& entries) {
  std::string image(kHeader);
  for (const auto& [key, value] : entries) AppendRecord(image, Op::Set, key, value);
  return image;
}

// Every byte is read a bounded number of times, damaged or not: a good record once, and in a
// damaged stretch each candidate start costs one constant-time CRC check.
Replay ReplayLog(std::string_view bytes) {
  Replay replay;
  std::optional<Crc32Stretches> stretches;  // made at the first damage
  // Finds where replay can resume. The first call pays one pass over the whole log to build the
  // stretches, and later calls reuse them, so a clean log never pays for it.
  const auto salvage = [&](size_t from) {
    if (!stretches) {
      stretches.emplace(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      replay.bytesHashed += bytes.size();
    }
    return FindNextRecord(bytes, from, *stretches, replay.bytesHashed);
  };
  size_t pos = 0;
  if (bytes.starts_with(kHeader)) {
    pos = kHeader.size();
  } else {
    // Starts at 0, not 1, because a record may sit right where the header should be. An empty log
    // gives a BadHeader problem of length 0 and skips the loop below.
    const size_t next = salvage(0);
    replay.problems.push_back({Problem::Kind::BadHeader, 0, next});
    pos = next;
  }
  while (pos < bytes.size()) {
    const std::optional<Decoded> record =
        DecodeAt(bytes, pos, stretches ? &*stretches : nullptr, replay.bytesHashed);
    if (record) {
      Apply(replay.entries, *record);
      ++replay.recordsApplied;
      pos += record->size;
      continue;
    }
    // The record at pos has just failed, so the search starts one byte on and does not rely on its
    // length field. With 17-byte records at 8, 25 and 42 and the second damaged, the search from
    // 26 finds 42 and the problem covers offset 25, length 17.
    const size_t next = salvage(pos + 1);
    const Problem::Kind kind =
        next == bytes.size() ? Problem::Kind::BrokenTail : Problem::Kind::DamagedRecords;
    replay.problems.push_back({kind, pos, next - pos});
    pos = next;
  }
  return replay;
}

std::string Describe(const Problem& problem, size_t fileSize) {
  const std::string bytes = std::to_string(problem.length) + " bytes";
  const std::string at = " at offset " + std::to_string(problem.offset);
  switch (problem.kind) {
    case Problem::Kind::BadHeader:
      // This test must come before the two below, as an empty file also has a length of 0 that
      // equals its size.
      if (fileSize == 0) return "empty file, not even a header; nothing to keep";
      if (problem.length == 0) return "missing header; kept the records that follow";
      if (problem.length == fileSize) {
        return "not a readable saved-progress log (no valid header, no valid record); dropped "
               "all " +
               bytes;
      }
      return "damaged header; dropped the first " + bytes + ", kept the records after them";
    case Problem::Kind::DamagedRecords:
      return "damaged records; dropped " + bytes + at + ", kept the records before and after them";
    case Problem::Kind::BrokenTail:
      return "incomplete or damaged last record (an interrupted write); dropped " + bytes + at;
  }
  return "unknown damage; dropped " + bytes + at;
}

}  // namespace platform::kvlog
