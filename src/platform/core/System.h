// Engine systems: physics, screen and pointers, audio, render ... living beside the objects of a
// World and hooked into its frame (World.h lists the phases).
//
// The systems are one ordered list (RegisterEngineTypes in platform/EngineTypes.cpp writes it):
// every World makes one of each, in list order, and each phase calls them in that order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace platform {

class World;

struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Focus, RelativeMotion };
  Kind kind = Kind::PointerMove;
  float x = 0, y = 0;  // screen pixels, origin bottom-left
  int pointerId = 0;
  std::string key;  // SDL key name for key events
  bool focused = true;
};

class System {
 public:
  explicit System(World& world) : world_(world) {}
  virtual ~System() = default;
  World& GetWorld() const { return world_; }

  virtual void HandleInput(const InputEvent& e) {}
  virtual void FixedStep(double dt) {}
  virtual void AfterFixedStep() {}
  virtual void BeforeUpdate() {}
  virtual void LatePhase() {}
  // Called once a frame after removals: the system drops what it held of removed objects.
  virtual void AfterRemovals() {}
  virtual void OnSceneUnloaded() {}
  virtual void OnFocusChanged(bool focused) {}

 private:
  World& world_;
};

struct SystemEntry {
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<System>(World&)> make;
};

// Appends S to the list of systems; a system already listed keeps its place.
template <class S>
void RegisterSystem();
void RegisterSystem(SystemEntry entry);
// The registered systems, in the order they run.
const std::vector<SystemEntry>& RegisteredSystems();

template <class S>
void RegisterSystem() {
  static_assert(std::is_base_of_v<System, S>);
  RegisterSystem({typeid(S), [](World& w) { return std::make_unique<S>(w); }});
}

}  // namespace platform
