// Finding the one component of a kind that a scene is drawn with (its camera, its settings).
#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

// Depth first over the scene in child order: the first enabled C on an active object, not marked
// for removal, that `accept` takes.
template <class C, class Accept>
C* FindEnabledInScene(const World& world, Accept accept) {
  std::vector<GameObject*> stack(world.Roots().rbegin(), world.Roots().rend());
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->ActiveInHierarchy() || o->IsMarkedForRemoval()) continue;
    if (accept(*o))
      if (C* c = o->GetComponent<C>(); c && c->Enabled()) return c;
    for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// A content enum written by name: the index of `j` in `names`, or a fault listing them.
template <class E, size_t N>
bool LoadEnumByName(const Json& j, E& out, LoadContext& ctx, const char* const (&names)[N], const char* what) {
  if (j.is_string()) {
    for (size_t i = 0; i < N; ++i)
      if (j.get<std::string>() == names[i]) {
        out = static_cast<E>(i);
        return true;
      }
  }
  std::string list;
  for (size_t i = 0; i < N; ++i) list += std::string(i ? ", " : "") + "\"" + names[i] + "\"";
  ctx.Fail(std::string("expected ") + what + " (" + list + "), found " +
           (j.is_string() ? "\"" + j.get<std::string>() + "\"" : JsonTypeName(j)));
  return false;
}

}  // namespace platform
