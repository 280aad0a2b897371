// CRC-32 (IEEE 802.3, reflected) with a byte-wise table built at compile time.
#include "platform/storage/Crc32.h"

#include <array>

namespace platform {
namespace {

constexpr uint32_t kPolynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) ? (kPolynomial ^ (c >> 1)) : (c >> 1);
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

// a·b mod P for polynomials in the reflected form (x^0 is the top bit), as zlib's crc32_combine
// multiplies.
uint32_t MultiplyModP(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (uint32_t m = 1u << 31; m != 0; m >>= 1) {
    if (a & m) product ^= b;
    b = (b & 1u) ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

constexpr uint32_t kOne = 1u << 31;      // x^0
constexpr uint32_t kXToThe8 = 1u << 23;  // x^8: one byte more

}  // namespace

uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t running) {
  uint32_t c = running ^ 0xFFFFFFFFu;
  for (const uint8_t b : bytes) c = kTable[(c ^ b) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

Crc32Stretches::Crc32Stretches(std::span<const uint8_t> bytes) {
  prefix_.resize(bytes.size() + 1);
  shift_.resize(bytes.size() + 1);
  uint32_t c = 0xFFFFFFFFu;
  prefix_[0] = 0;
  shift_[0] = kOne;
  for (size_t i = 0; i < bytes.size(); ++i) {
    c = kTable[(c ^ bytes[i]) & 0xFFu] ^ (c >> 8);
    prefix_[i + 1] = c ^ 0xFFFFFFFFu;
    shift_[i + 1] = MultiplyModP(shift_[i], kXToThe8);
  }
}

uint32_t Crc32Stretches::Of(size_t begin, size_t end) const {
  return prefix_[end] ^ MultiplyModP(shift_[end - begin], prefix_[begin]);
}

}  // namespace platform
