// What the laser beam does to each kind of thing that enters it.
#include "weapons/LaserBoxCollider.h"

#include "level/HitMarker.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "targets/Drums.h"

namespace barrage {

using platform::GameObject;

namespace {
bool Blacken(GameObject* o) {
  auto* renderer = o ? o->GetComponent<platform::Renderer>() : nullptr;
  if (!renderer) return false;
  if (platform::Material* m = renderer->material()) m->SetColor(platform::Color::Black());
  return true;
}
}  // namespace

void LaserBoxCollider::Burn(GameObject* target) {
  if (auto* body = target->GetComponent<platform::Rigidbody>())
    body->SetConstraints(platform::RigidbodyConstraints::FreezePosition);
  if (Blacken(target)) return;
  if (target->ChildCount() > 0) Blacken(target->Child(0));
}

// A counted target that the beam burns, blows up or hits flashes the crosshair's hit marker.
void LaserBoxCollider::OnTriggerEnter(platform::Collider* other) {
  GameObject* target = other ? other->gameObject() : nullptr;
  if (!target) return;
  const platform::Handle<GameObject> counted = HitMarker::CountedTargetOf(target);
  const std::string& tag = target->Tag();
  bool burnt = true;
  if (tag == "Dynamics" || tag == "brokenBox") {
    Burn(target);
    platform::Destroy(target, kBurntLife);
  } else if (tag == "WoodenBox") {
    Burn(target);
    // The box rolls for its pickup after the delay; its health is not touched.
    platform::SendMessage(target, "HitingLaser", platform::Value(kBoxPickupDelay));
    platform::Destroy(target, kBurntLife);
  } else if (tag == "Drums") {
    burnt = false;
    if (auto* drum = target->GetComponent<Drums>()) drum->Hiting(kBeamDamage);
  } else if (tag == "GameController") {
    burnt = false;
    platform::SendMessage(target, "Hiting", platform::Value(kBeamDamage));
  } else {
    return;
  }
  ReportHit(counted, burnt && counted.Get() == target);
}

}  // namespace barrage
