// The gold coin pickup.
#include "weapons/dollarScr.h"

#include "core/Main_Camera.h"
#include "weapons/Pickup.h"

namespace barrage {

// A repeating timer turns the coin, while each collision first updates isLanded through
// LandOnGround and then tests for the player. Without a controller the coin is still removed, but
// no gold is given.
void dollarScr::Describe(platform::ClassBuilder<dollarScr>& c) {
  c.State("isLanded", &dollarScr::isLanded).Operation("Rotateing", &dollarScr::Rotateing);
}

void dollarScr::Start() {
  InvokeRepeating("Rotateing", kPickupTurnInterval, kPickupTurnInterval);
}

void dollarScr::Rotateing() {
  TurnByFrameTime(gameObject(), kPickupTurnRate);
}

void dollarScr::OnCollisionEnter(const platform::Collision& collision) {
  LandOnGround(gameObject(), collision, isLanded);
  // The removal mark keeps a second contact from paying twice.
  if (!TouchesPlayer(collision) || gameObject()->IsMarkedForRemoval()) return;
  if (Main_Camera* controller = Main_Camera::mCameraScr.Get())
    controller->OnGoldConsumpAndAdd(kGold);
  platform::Destroy(gameObject());
}

}  // namespace barrage
