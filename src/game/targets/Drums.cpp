// Drums: health, the explosion and its blast, and the nuclear drum's hit.
#include "targets/Drums.h"

#include <vector>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "targets/AIs.h"
#include "targets/WoodenBox.h"

namespace barrage {

using platform::Collider;
using platform::GameObject;
using platform::Handle;
using platform::Rigidbody;
using platform::Vector3;

void Drums::Describe(platform::ClassBuilder<Drums>& c) {
  c.State("isExplosioned", &Drums::isExplosioned)
      .Field("life", &Drums::life)
      .Field("explosionEff", &Drums::explosionEff)
      .Operation("Hiting", &Drums::Hiting);
}

void Drums::Hiting(int32_t i) {
  if (isExplosioned) return;
  GameObject* self = gameObject();
  if (self->Name() == "DrumsNuclear") {
    isExplosioned = true;
    const Main_Camera* controller = Main_Camera::mCameraScr.Get();
    if (FinishPlane* level = controller ? controller->finPlane.Get() : nullptr)
      level->isNuclearBombing();
    return;
  }
  life -= i;
  if (life > 0) return;
  const Vector3 centre = self->Position();
  const Handle<GameObject> effect =
      explosionEff ? platform::Instantiate(explosionEff.Get(), centre, self->Rotation()) : nullptr;
  isExplosioned = true;
  Blast(centre);
  platform::Destroy(effect, kEffectLife);
  platform::Destroy(self, kDrumRemovalDelay);
}

void Drums::Blast(const Vector3& centre) {
  // Handles, because a drum set off inside the loop runs its own blast first, and anything it
  // removes at once must read as gone here.
  std::vector<Handle<Collider>> found;
  for (Collider* c : platform::Physics::OverlapSphere(centre, kBlastRadius)) found.emplace_back(c);
  for (const Handle<Collider>& c : found) {
    if (!c) continue;
    GameObject* o = c->gameObject();
    Rigidbody* body = o->GetComponent<Rigidbody>();
    if (!body) continue;
    body->AddExplosionForce(kBlastForce, centre, kBlastRadius, kBlastUpwards,
                            platform::ForceMode::Force);
    const std::string& tag = o->Tag();
    if (tag == "Dynamics") {
      platform::Destroy(o, kDynamicsRemovalDelay);
    } else if (tag == "WoodenBox") {
      if (auto* box = o->GetComponent<WoodenBox>()) box->Hiting(kBlastDamage);
    } else if (tag == "Drums") {
      if (auto* drum = o->GetComponent<Drums>()) drum->Hiting(kBlastDamage);
    } else if (tag == "GameController") {
      // Vehicles take the hit through their "Hiting" message, and only one carrying AIs itself.
      if (o->GetComponent<AIs>()) platform::SendMessage(o, "Hiting", platform::Value{kBlastDamage});
    }
  }
}

}  // namespace barrage
