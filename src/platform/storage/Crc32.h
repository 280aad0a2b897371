// CRC-32 (IEEE 802.3, reflected) that vouches for each record of the saved-progress log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Continues a running CRC: Crc32(b, Crc32(a)) == Crc32(a followed by b). Crc32({}) == 0.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t running = 0);

// The CRC-32 of any stretch of one buffer in constant time, after one pass over the buffer.
//
// CRC-32 is linear: crc(A followed by B) = crc(B) xor crc(A)·x^(8·|B|) mod P, so with the CRCs
// of every prefix and the powers x^(8k) mod P, crc(bytes[a, b)) = C[b] xor C[a]·x^(8(b-a)).
// Salvaging a damaged log checks a candidate record at every byte; this keeps that linear in the
// file. Costs 8 bytes of memory per byte of the buffer.
class Crc32Stretches {
 public:
  explicit Crc32Stretches(std::span<const uint8_t> bytes);
  // Crc32 of bytes[begin, end), begin <= end <= the buffer's size.
  uint32_t Of(size_t begin, size_t end) const;

 private:
  std::vector<uint32_t> prefix_;  // prefix_[i]: Crc32 of the first i bytes
  std::vector<uint32_t> shift_;   // shift_[k]: x^(8k) mod P
};

}  // namespace platform
