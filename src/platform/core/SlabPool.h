// Storage for objects and components: blocks of one size class packed side by side in large
// slabs, so the frame loop walks them in memory order instead of chasing them across the heap.
//
// Freed blocks go back to their size class's free list and are reused; slabs are never returned
// to the system. Sizes above kMaxBlock go to the ordinary heap. Safe from any thread.
// Under AddressSanitizer what no live block owns is poisoned, so a use after free of an object or
// a component, or a write past the size asked for, is reported (SlabPool.cpp).
#pragma once

#include <cstddef>

namespace platform {

class SlabPool {
 public:
  static constexpr std::size_t kMaxBlock = 1024;

  static void* Allocate(std::size_t size);
  static void Free(void* block, std::size_t size) noexcept;
};

}  // namespace platform
