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

}  // namespace platform
