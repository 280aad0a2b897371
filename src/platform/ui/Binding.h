// Screen bindings: a control calling a named operation of a component, as content wires it.
//
// In content a binding is
//   {"target": PATH, "method": "OnGetWeapon", "arg": true}
//   {"target": PATH, "component": "StoreScr", "method": "OnNextWeaponsDisplay", "arg": -1}
// PATH is an object path inside the same file (or {"template": NAME}); "arg" is absent, a bool,
// a whole number, a number or a string, and must fit the operation (a whole number may feed a
// float operation). The operation is looked up on the target's first component that has it, or
// on its first component of class "component" when given. Everything is checked when the file
// loads: an unknown operation or an argument that does not fit is a load error.
//
// A UiEvent is a list of bindings from content plus listeners that game code adds at run time
// (AddListener). Invoke calls the bindings in order, then the listeners. Clones copy the
// bindings (with targets inside the cloned tree remapped), never the listeners.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Value.h"

namespace platform {

class Component;

struct Binding {
  Handle<GameObject> target;
  std::string component;  // class name, or empty: the first component with the operation
  std::string method;
  Value arg;

  // The component the call goes to now, or nullptr (target gone, or no longer has it).
  Component* Receiver() const;
  // Calls the operation on the receiver, active or not; false when there is no receiver.
  bool Invoke() const;
};

class UiEvent {
 public:
  UiEvent() = default;
  UiEvent(const UiEvent& other) : bindings(other.bindings) {}
  // Takes the other's bindings; keeps this event's own listeners (listeners are never copied).
  UiEvent& operator=(const UiEvent& other) {
    bindings = other.bindings;
    return *this;
  }

  std::vector<Binding> bindings;

  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  // Bindings in order, then listeners in the order they were added.
  void Invoke() const;

 private:
  std::vector<std::function<void()>> listeners_;
};

template <>
struct FieldCodec<Binding> {
  static bool Load(const Json& j, Binding& out, LoadContext& ctx);
  static Json Dump(const Binding& v, const DumpContext& ctx);
  static void Remap(Binding& v, const CloneMap& map);
};

// Written in content as a list of bindings.
template <>
struct FieldCodec<UiEvent> {
  static bool Load(const Json& j, UiEvent& out, LoadContext& ctx) {
    return FieldCodec<std::vector<Binding>>::Load(j, out.bindings, ctx);
  }
  static Json Dump(const UiEvent& v, const DumpContext& ctx) {
    return FieldCodec<std::vector<Binding>>::Dump(v.bindings, ctx);
  }
  static void Remap(UiEvent& v, const CloneMap& map) {
    FieldCodec<std::vector<Binding>>::Remap(v.bindings, map);
  }
};

}  // namespace platform
