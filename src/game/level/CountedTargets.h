// The counted targets of the level in play, as the HUD sees them: the direct children of the
// placed level's "DynamicObjects" node, which the level controller counts to decide a win.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

// The "DynamicObjects" node of the level in play, or null between levels.
platform::GameObject* CountedTargets();

// Where a counted target is: the first active object with a collider in its tree, depth first,
// starting with the target itself (a UFO flies inside its rig, a car's collider is on the car),
// else the target's own position.
platform::Vector3 TargetPoint(const platform::GameObject& target);

}  // namespace barrage
