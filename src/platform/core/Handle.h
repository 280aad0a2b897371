// Generation-checked handles: a reference that reads empty once its object or component is gone.
//
// Every GameObject and Component holds a slot in one process-wide table; the slot's generation
// grows when the thing is freed (at the end of the frame it was removed in), so a handle taken
// earlier then compares unequal and yields nullptr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace platform {

class Entity;

struct EntityId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live entity
  constexpr bool operator==(const EntityId&) const = default;
};

// The table of live entities. Single-threaded: the whole game runs on the main loop.
class EntityTable {
 public:
  static EntityId Add(Entity* e);
  static void Remove(EntityId id);
  static Entity* Get(EntityId id) {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.entity : nullptr;
  }
  static size_t LiveCount() { return slots_.size() - freeList_.size(); }

 private:
  struct Slot {
    Entity* entity = nullptr;
    uint32_t generation = 0;
  };
  static inline std::vector<Slot> slots_;
  static inline std::vector<uint32_t> freeList_;
};

// Base of everything a handle can name: it registers itself and unregisters when destroyed.
class Entity {
 public:
  Entity() : id_(EntityTable::Add(this)) {}
  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
  virtual ~Entity() { EntityTable::Remove(id_); }
  EntityId Id() const { return id_; }

 private:
  EntityId id_;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(const T* target) : id_(target ? target->Id() : EntityId{}) {}

  T* Get() const { return static_cast<T*>(EntityTable::Get(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  EntityId Id() const { return id_; }
  void Reset() { id_ = {}; }

  // A handle to a base class, for a field declared as one.
  template <class U, class = std::enable_if_t<std::is_base_of_v<U, T>>>
  operator Handle<U>() const {
    return Handle<U>(Get());
  }

 private:
  EntityId id_;
};

}  // namespace platform
