// Weapon models on display turn slowly.
#include "weapons/DisplayGuns.h"

#include "weapons/Pickup.h"

namespace barrage {

namespace {
constexpr float kDisplayTurnRate = 50;
}  // namespace

void DisplayGuns::Start() {
  InvokeRepeating("Rotateing", kPickupTurnInterval, kPickupTurnInterval);
}

void DisplayGuns::Rotateing() {
  TurnByFrameTime(gameObject(), kDisplayTurnRate);
}

}  // namespace barrage
