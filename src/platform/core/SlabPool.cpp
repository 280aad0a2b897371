// Size-class slabs behind the objects and components of the world.
#include "platform/core/SlabPool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = SlabPool::kMaxBlock / kGranule;
constexpr std::size_t kSlabBytes = 256 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;
  char* bump = nullptr;
  char* end = nullptr;
};

struct Pools {
  std::mutex mutex;
  std::array<SizeClass, kClasses> classes;
  std::vector<void*> slabs;  // kept for the life of the process
};

Pools& ThePools() {
  // Never destroyed: blocks may be freed by static destructors after main returns.
  static Pools* pools = new Pools;
  return *pools;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule - 1; }

}  // namespace

void* SlabPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kMaxBlock) return ::operator new(size);
  const std::size_t index = ClassOf(size);
  const std::size_t block = (index + 1) * kGranule;
  Pools& pools = ThePools();
  const std::lock_guard lock(pools.mutex);
  SizeClass& c = pools.classes[index];
  if (c.free) {
    FreeBlock* b = c.free;
    c.free = b->next;
    return b;
  }
  if (c.bump + block > c.end) {
    char* slab = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t{alignof(std::max_align_t)}));
    pools.slabs.push_back(slab);
    c.bump = slab;
    c.end = slab + kSlabBytes;
  }
  void* out = c.bump;
  c.bump += block;
  return out;
}

void SlabPool::Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kMaxBlock) {
    ::operator delete(block);
    return;
  }
  Pools& pools = ThePools();
  const std::lock_guard lock(pools.mutex);
  SizeClass& c = pools.classes[ClassOf(size)];
  auto* b = static_cast<FreeBlock*>(block);
  b->next = c.free;
  c.free = b;
}

}  // namespace platform
