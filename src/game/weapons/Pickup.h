// What the two pickups share: the slow turn, and landing on the ground.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
struct Collision;
}  // namespace platform

namespace barrage {

inline constexpr float kPickupTurnInterval = 0.04f;
inline constexpr float kPickupTurnRate = 100;  // degrees per second of frame time
inline constexpr float kPickupLandedDrag = 50;

// Turns `o` about its own up axis by the frame's time x `rate` degrees.
void TurnByFrameTime(platform::GameObject* o, float rate);
// The first touch of the ground settles the pickup: `isLanded` and drag 50, once.
void LandOnGround(platform::GameObject* pickup, const platform::Collision& collision,
                  bool& isLanded);
// Whether the contact is with the player's body.
bool TouchesPlayer(const platform::Collision& collision);

}  // namespace barrage
