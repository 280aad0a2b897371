// What the engine tells AddressSanitizer when the sanitizer build (make asan) has it on: memory
// the engine keeps for itself but that no live object owns is poisoned, so a stale pointer into
// it is reported like a use after free. Without the sanitizer these calls cost nothing.
#pragma once

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BARRAGE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BARRAGE_ADDRESS_SANITIZER 1
#endif

#ifdef BARRAGE_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

#ifdef BARRAGE_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
inline void PoisonMemory(const void* at, std::size_t bytes) {
  ASAN_POISON_MEMORY_REGION(at, bytes);
}
inline void UnpoisonMemory(const void* at, std::size_t bytes) {
  ASAN_UNPOISON_MEMORY_REGION(at, bytes);
}
#else
inline constexpr bool kAddressSanitizer = false;
inline void PoisonMemory(const void*, std::size_t) {}
inline void UnpoisonMemory(const void*, std::size_t) {}
#endif

}  // namespace platform
