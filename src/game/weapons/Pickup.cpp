// The pickups' shared turning and landing.
#include "weapons/Pickup.h"

#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace barrage {

void TurnByFrameTime(platform::GameObject* o, float rate) {
  // At rate 100, a frame time of 0.02 s turns the object by 2 degrees per call.
  o->Rotate(platform::Vector3::Up() * (platform::Time::deltaTime() * rate), platform::Space::Self);
}

void LandOnGround(platform::GameObject* pickup, const platform::Collision& collision,
                  bool& isLanded) {
  // Once isLanded is set, later ground contacts stop here, so the drag is written once; a contact
  // without an object is ignored.
  if (isLanded || !collision.gameObject || !collision.gameObject->CompareTag("Ground")) return;
  isLanded = true;
  if (auto* body = pickup->GetComponent<platform::Rigidbody>()) body->SetDrag(kPickupLandedDrag);
}

bool TouchesPlayer(const platform::Collision& collision) {
  return collision.gameObject && collision.gameObject->CompareTag("Player");
}

}  // namespace barrage
