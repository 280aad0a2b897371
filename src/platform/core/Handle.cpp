// The process-wide table behind entity handles.
#include "platform/core/Handle.h"

namespace platform {

// Hands out slots in a reusable list; a freed slot's generation moves on at once, so old ids stop
// matching before the index is used again.
EntityId EntityTable::Add(Entity* e) {
  if (!freeList_.empty()) {
    const uint32_t index = freeList_.back();
    freeList_.pop_back();
    Slot& s = slots_[index];
    s.entity = e;
    return {index, s.generation};
  }
  slots_.push_back({e, 1});
  return {static_cast<uint32_t>(slots_.size() - 1), 1};
}

void EntityTable::Remove(EntityId id) {
  // A stale or repeated removal stops here, so no index enters the free list twice.
  if (id.index >= slots_.size() || slots_[id.index].generation != id.generation) return;
  Slot& s = slots_[id.index];
  s.entity = nullptr;
  // Wraps to 1, skipping 0, which Get treats as no entity.
  s.generation = s.generation == UINT32_MAX ? 1 : s.generation + 1;
  freeList_.push_back(id.index);
}

}  // namespace platform
