// The level's counted targets for the HUD.
#include "level/CountedTargets.h"

#include <vector>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/physics/Collider.h"

namespace barrage {

using platform::GameObject;

// Finds the node that holds the level's targets and works out where one target is. The node is
// reached from the static camera controller through its finish plane, and a missing link gives
// null.
GameObject* CountedTargets() {
  const Main_Camera* controller = Main_Camera::mCameraScr.Get();
  const FinishPlane* level = controller ? controller->finPlane.Get() : nullptr;
  return level ? level->ModelsDynamicObjectsT.Get() : nullptr;
}

platform::Vector3 TargetPoint(const GameObject& target) {
  std::vector<const GameObject*> open{&target};
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    if (!o->ActiveInHierarchy()) continue;
    if (const auto* collider = o->GetComponent<platform::Collider>();
        collider && collider->Enabled())
      return o->Position();
    const auto& children = o->Children();
    // Pushed in reverse so that the first child is popped first: of children A and B, A and its
    // subtree are searched before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) open.push_back(*it);
  }
  return target.Position();
}

}  // namespace barrage
