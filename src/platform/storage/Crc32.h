// CRC-32 (IEEE 802.3, reflected) that vouches for each record of the saved-progress log.
#pragma once

#include <cstdint>
#include <span>

namespace platform {

// Continues a running CRC: Crc32(b, Crc32(a)) == Crc32(a followed by b). Crc32({}) == 0.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t running = 0);

}  // namespace platform
