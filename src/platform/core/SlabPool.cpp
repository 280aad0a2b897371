// Size-class slabs behind the objects and components of the world.
//
// Under AddressSanitizer every byte of a slab that is not part of a live block is poisoned: the
// slab's untouched rest, the tail of a block beyond the size asked for, and a freed block as a
// whole (its free-list link is written and read through short unpoisoned windows). A freed block
// also waits in a queue behind the blocks freed before it, so a stale pointer keeps hitting
// poison for a while instead of landing in the next object of its size.
#include "platform/core/SlabPool.h"

#include <array>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/Sanitizers.h"

namespace platform {
namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = SlabPool::kMaxBlock / kGranule;
constexpr std::size_t kSlabBytes = 256 * 1024;
// Under AddressSanitizer, freed blocks of a class wait until this many are queued before one is
// used again; otherwise a freed block is the next one handed out.
constexpr std::size_t kQuarantineBlocks = kAddressSanitizer ? 256 : 0;

struct FreeBlock {
  FreeBlock* next;
};

struct SizeClass {
  FreeBlock* free = nullptr;  // the next block to reuse
  FreeBlock* last = nullptr;  // the most recently freed block (the queue's end)
  std::size_t freeCount = 0;
  char* bump = nullptr;  // the untouched rest of the newest slab: [bump, end)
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

std::size_t ClassOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule - 1;
}

FreeBlock* ReadLink(FreeBlock* block) {
  UnpoisonMemory(block, sizeof(FreeBlock));
  FreeBlock* const next = block->next;
  PoisonMemory(block, sizeof(FreeBlock));
  return next;
}

void WriteLink(FreeBlock* block, FreeBlock* next) {
  UnpoisonMemory(block, sizeof(FreeBlock));
  block->next = next;
  PoisonMemory(block, sizeof(FreeBlock));
}

// A freed block of class `c`, or nullptr when none may be reused yet.
void* TakeFreed(SizeClass& c) {
  if (!c.free || c.freeCount <= kQuarantineBlocks) return nullptr;
  FreeBlock* const b = c.free;
  c.free = ReadLink(b);
  if (!c.free) c.last = nullptr;
  --c.freeCount;
  return b;
}

// Puts a freed block back: at the front for the next allocation, or, under AddressSanitizer, at
// the end of the queue.
void GiveBack(SizeClass& c, FreeBlock* b) {
  if (kQuarantineBlocks == 0 || !c.free) {
    WriteLink(b, c.free);
    c.free = b;
    if (!c.last) c.last = b;
  } else {
    WriteLink(b, nullptr);
    WriteLink(c.last, b);
    c.last = b;
  }
  ++c.freeCount;
}

void* CutFromSlab(Pools& pools, SizeClass& c, std::size_t block) {
  if (static_cast<std::size_t>(c.end - c.bump) < block) {
    char* slab = static_cast<char*>(
        ::operator new (kSlabBytes, std::align_val_t{alignof(std::max_align_t)}));
    PoisonMemory(slab, kSlabBytes);
    pools.slabs.push_back(slab);
    c.bump = slab;
    c.end = slab + kSlabBytes;
  }
  void* out = c.bump;
  c.bump += block;
  return out;
}

}  // namespace

void* SlabPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kMaxBlock) return ::operator new(size);
  const std::size_t index = ClassOf(size);
  const std::size_t block = (index + 1) * kGranule;
  Pools& pools = ThePools();
  const std::lock_guard lock(pools.mutex);
  SizeClass& c = pools.classes[index];
  void* out = TakeFreed(c);
  if (!out) out = CutFromSlab(pools, c, block);
  UnpoisonMemory(out, size);
  return out;
}

void SlabPool::Free(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0) size = 1;
  if (size > kMaxBlock) {
    ::operator delete(block);
    return;
  }
  const std::size_t index = ClassOf(size);
  Pools& pools = ThePools();
  const std::lock_guard lock(pools.mutex);
  PoisonMemory(block, (index + 1) * kGranule);
  GiveBack(pools.classes[index], static_cast<FreeBlock*>(block));
}

}  // namespace platform
