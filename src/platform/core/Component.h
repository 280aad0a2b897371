// The base of every behaviour: lifecycle callbacks, delayed and repeating calls by name, routines.
//
// Lifecycle, in the order the World calls it:
//   Awake      when the component is created (its object active in the hierarchy), or when the
//              object first becomes active; all Awakes of a loaded scene run before any Start.
//   OnEnable   after Awake, and whenever the component or its object is switched back on.
//   Start      once, before the component's first FixedUpdate or Update.
//   FixedUpdate every fixed step of 0.02 s of game time; Update every frame; LateUpdate after the
//              timed phase of every frame. Only the callbacks a class overrides are ticked.
//   OnDisable  when switched off, and before removal.
//   OnDestroy  when the component is removed, at the end of the frame the removal was asked in.
// Delayed calls, repeating calls and routines end only when the component is removed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/CoreKey.h"
#include "platform/core/Handle.h"
#include "platform/core/Routine.h"
#include "platform/core/SlabPool.h"
#include "platform/core/Value.h"

namespace platform {

class GameObject;
class World;
struct ClassInfo;
struct Collision;
class Collider;
struct ControllerHit;

// Per component class: which types its objects are, found once by dynamic_cast and then read by
// type id (Component::As). The offset moves a Component pointer to the T inside the object.
struct CastTable {
  static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
  struct Entry {
    const std::type_info* type;
    std::ptrdiff_t offset;
  };
  std::vector<Entry> entries;
};

// What the engine's core keeps on each component: how far its lifecycle has gone (World.cpp) and
// the heads of the Scheduler's chains of its work. Anyone may read it; only the core changes it.
struct ComponentCore {
  bool awakened = false;
  bool started = false;
  bool enabledCalled = false;  // OnEnable ran without a matching OnDisable
  bool removed = false;
  uint32_t firstJob = UINT32_MAX;      // its delayed and repeating calls
  uint32_t firstRoutine = UINT32_MAX;  // its routines
};

class Component : public Entity {
 public:
  Component() = default;
  ~Component() override;

  // Components live in size-class slabs (SlabPool.h), so the update loop reads them in order.
  static void* operator new(std::size_t size) { return SlabPool::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept {
    SlabPool::Free(block, size);
  }

  // Lifecycle callbacks (public, so that a class's registration can see which it overrides).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics notifications, dispatched after the fixed step that found them.
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnTriggerEnter(Collider* other) {}
  virtual void OnControllerColliderHit(const ControllerHit& hit) {}

  // This component as a T (its own class, a base or an interface it has), or nullptr: what
  // dynamic_cast answers, looked up by type id after the first time for each class and T.
  template <class T>
  T* As();
  template <class T>
  const T* As() const {
    return const_cast<Component*>(this)->As<T>();
  }

  GameObject* gameObject() const { return object_; }
  World& GetWorld() const;
  const ClassInfo& Info() const { return *info_; }
  const std::string& ClassName() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Calls this component's own operation `name` (no argument) after `delay` seconds of game time.
  void Invoke(const std::string& name, float delay);
  // Calls it after `delay`, then every `interval` seconds, until cancelled by name.
  void InvokeRepeating(const std::string& name, float delay, float interval);
  // Cancels every pending call of that name (all names when empty), even from inside the call.
  void CancelInvoke(const std::string& name = {});
  bool IsInvoking(const std::string& name) const;

  // Runs the routine at once up to its first wait; it then resumes on the main loop and ends with
  // this component. Returns a handle that StopCoroutine takes.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  // --- the core's bookkeeping ---
  const ComponentCore& Core() const { return core_; }
  ComponentCore& Core(CoreKey) { return core_; }
  // Joins `object` (GameObject's attach): `info` is its class, or found from its type when null.
  void Bind(CoreKey, GameObject* object, const ClassInfo* info);

 private:
  // Runs when the component joins its object, before anything else.
  virtual void Attached() {}

  GameObject* object_ = nullptr;
  const ClassInfo* info_ = nullptr;
  CastTable* casts_ = nullptr;  // its class's, set when it joins its object
  bool enabled_ = true;
  ComponentCore core_;
};

template <class T>
T* Component::As() {
  if (casts_) {
    for (const CastTable::Entry& e : casts_->entries)
      if (e.type == &typeid(T))
        return e.offset == CastTable::kNotA
                   ? nullptr
                   : reinterpret_cast<T*>(reinterpret_cast<char*>(this) + e.offset);
  }
  T* t = dynamic_cast<T*>(this);
  if (casts_)
    casts_->entries.push_back(
        {&typeid(T),
         t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(this) : CastTable::kNotA});
  return t;
}

// Sends the named message to every component of `target` that has the operation; an empty or
// inactive target, or one without the operation, ignores it. Returns whether any received it.
bool SendMessage(GameObject* target, const std::string& name, const Value& arg = {});
inline bool SendMessage(const Handle<GameObject>& target, const std::string& name,
                        const Value& arg = {}) {
  return SendMessage(target.Get(), name, arg);
}

}  // namespace platform
