// The fire-ammunition pickup.
#include "weapons/bulletFireScr.h"

#include "core/Main_Camera.h"
#include "weapons/Pickup.h"

namespace barrage {

// Start keeps the controller's camera object and starts the repeating turn; collisions drive both
// landing and collection. When no controller exists at Start, mCameraT is not set there, and
// Rotateing then only turns the object while a touch removes the pickup without giving bullets.
void bulletFireScr::Describe(platform::ClassBuilder<bulletFireScr>& c) {
  c.State("isLanded", &bulletFireScr::isLanded)
      .State("mCameraT", &bulletFireScr::mCameraT)
      .Operation("Rotateing", &bulletFireScr::Rotateing);
}

void bulletFireScr::Start() {
  if (Main_Camera* controller = Main_Camera::mCameraScr.Get()) mCameraT = controller->gameObject();
  InvokeRepeating("Rotateing", kPickupTurnInterval, kPickupTurnInterval);
}

void bulletFireScr::Rotateing() {
  TurnByFrameTime(gameObject(), kPickupTurnRate);
  platform::GameObject* picture = gameObject()->Child(0);
  if (picture && mCameraT) picture->LookAt(mCameraT->Position());
}

void bulletFireScr::OnCollisionEnter(const platform::Collision& collision) {
  LandOnGround(gameObject(), collision, isLanded);
  // A pickup already marked for removal is skipped, so a further contact cannot give the bullets
  // twice.
  if (!TouchesPlayer(collision) || gameObject()->IsMarkedForRemoval()) return;
  if (mCameraT)
    if (auto* controller = mCameraT->GetComponent<Main_Camera>())
      controller->bulletFireBuff(kBullets);
  platform::Destroy(gameObject());
}

}  // namespace barrage
