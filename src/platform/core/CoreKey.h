// The key to the core's bookkeeping on objects and components: the lifecycle flags, the tree's
// links and the scheduler's chains, which only the World, its Scheduler and GameObject change.
// Only those classes can make a key, so a function that asks for one is theirs alone; what
// anyone may read has an accessor of its own without a key.
#pragma once

namespace platform {

class CoreKey {
  CoreKey() = default;
  friend class GameObject;
  friend class Scheduler;
  friend class World;
};

}  // namespace platform
