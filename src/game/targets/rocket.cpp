// The rocket's explosion and the laser bolt's wound.
#include "targets/rocket.h"

#include <vector>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "player/FPSPlayer.h"
#include "targets/AIs.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"

namespace barrage {

using platform::Collider;
using platform::GameObject;
using platform::Handle;
using platform::Vector3;

void rocket::Describe(platform::ClassBuilder<rocket>& c) {
  c.Field("explosionEff", &rocket::explosionEff);
}

void rocket::OnTriggerEnter(Collider* other) {
  if (other->gameObject()->Name() == "Helicopters") return;
  GameObject* self = gameObject();
  if (self->Name() == "VolumetricLinePrefab(Clone)") {
    // A bolt wounds the player it touches and nothing else: not its own ship at launch, not the
    // ground or a roof it passes.
    GameObject* touched = other->gameObject();
    if (!touched->CompareTag("Player")) return;
    if (auto* body = touched->GetComponent<FPSPlayer>()) body->hiting(kBoltWound);
    return;
  }
  // Several touches can come in one dispatch; the first one has already blown the rocket up.
  if (self->IsMarkedForRemoval()) return;
  Explode();
}

void rocket::Explode() {
  GameObject* self = gameObject();
  const Vector3 centre = self->Position();
  GameObject* effect = platform::Instantiate(explosionEff.Get(), centre, self->Rotation());
  // Handles: a drum or car set off in the loop blasts at once and may remove what lies here.
  std::vector<Handle<Collider>> found;
  for (Collider* c : platform::Physics::OverlapSphere(centre, kBlastRadius)) found.emplace_back(c);
  for (const Handle<Collider>& c : found) {
    if (!c) continue;
    GameObject* o = c->gameObject();
    if (o->CompareTag("Player")) {
      const Main_Camera* controller = Main_Camera::mCameraScr.Get();
      if (FinishPlane* level = controller ? controller->finPlane.Get() : nullptr)
        level->Lose(LossCause::Rocket);
    } else if (o->CompareTag("WoodenBox")) {
      if (auto* box = o->GetComponent<WoodenBox>()) box->Hiting(kBlastDamage);
    } else if (o->CompareTag("Drums")) {
      if (auto* drum = o->GetComponent<Drums>()) drum->Hiting(kBlastDamage);
    } else if (o->CompareTag("GameController")) {
      if (auto* vehicle = o->GetComponent<AIs>()) vehicle->Hiting(kBlastDamage);
    }
    if (auto* body = o->GetComponent<platform::Rigidbody>())
      body->AddExplosionForce(kBlastForce, centre, kBlastRadius, kBlastUpwards);
  }
  platform::Destroy(effect, kEffectLife);
  platform::Destroy(self);
}

}  // namespace barrage
