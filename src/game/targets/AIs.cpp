// Vehicle health, the shared health bar, and the death of every kind of vehicle.
#include "targets/AIs.h"

#include <algorithm>
#include <string>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "targets/Cars.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"

namespace barrage {

using platform::GameObject;
using platform::Handle;
using platform::Vector3;

namespace {
// Turns damage into a shrinking shared bar and, once life reaches zero, into a death chosen by the
// object's name. Start has to run before the first hit, because it stores the full life that
// Hiting divides by and fetches the bar from the camera controller. Hiting lowers life and calls
// Dieing, which sets isDie and branches. Cars and tractors go on through LeaveCount and DieCars,
// whose blast can call Hiting on other vehicles and so nest further deaths inside the first.
constexpr float kHelicopterFall = 50000;  // straight down, once, on the falling wreck
constexpr float kSmallUfoRemoval = 1;     // its group's object goes after this
constexpr float kShipRemoval = 1;
constexpr float kShipEffectRemoval = 5;
constexpr float kMotherShipRemoval = 5;
constexpr float kIntactBodyRemoval = 0.02f;
constexpr float kDynamicsRemoval = 0.1f;
constexpr float kBlastUpwards = -1;  // the push points from one unit above the vehicle

// Removes the first component of that class on the object. The behaviours of the other vehicles
// are looked up by their class name, so this file needs none of their headers.
void RemoveBehaviour(GameObject* object, const std::string& className) {
  for (const auto& c : object->Components())
    if (c->ClassName() == className) {
      platform::Destroy(c.get());
      return;
    }
}

template <class T>
void RemoveComponent(GameObject* object) {
  if (T* c = object->GetComponent<T>()) platform::Destroy(c);
}
}  // namespace

void AIs::Start() {
  startLife = static_cast<float>(life);
  // Without a controller both bar handles stay empty; Hiting tests them before use, so damage
  // still counts and only the display is missing.
  if (const Main_Camera* controller = Main_Camera::mCameraScr.Get()) {
    booldBarT = controller->booldBarT;
    barRecT = booldBarT ? booldBarT->Child(0) : nullptr;
    // The mother ship stretches the level controller's object into its beam's reach.
    if (gameObject()->Name() == "UFO")
      if (FinishPlane* level = controller->finPlane.Get())
        level->gameObject()->SetLocalScale(Vector3(0.1f, 4.9571f, 0.1f));
  }
}

void AIs::Hiting(int32_t i) {
  if (isDie) return;
  if (booldBarT) booldBarT->SetActive(true);
  life -= i;
  if (barRecT) {
    // With startLife 100, a hit of 30 leaves 70 and scales the fill to 0.7. A hit of 130 leaves
    // -30, which the clamp turns into 0; a negative scale would draw the fill mirrored.
    const float fraction = std::max(0.0f, static_cast<float>(life) / startLife);
    barRecT->SetLocalScale(Vector3(fraction, 1, 1));
  }
  if (life <= 0) Dieing();
}

void AIs::Dieing() {
  // Set before the branches, because the overlap sphere in DieCars can find this vehicle's own
  // collider. The hit it then sends itself returns at once in Hiting instead of starting the death
  // again.
  isDie = true;
  if (booldBarT) booldBarT->SetActive(false);
  GameObject* self = gameObject();
  const std::string& name = self->Name();
  if (name == "Helicopters") {
    // The object itself goes only at the end of the frame, so its collider is switched off now;
    // otherwise the wreck cloned at the same position could collide with it.
    if (auto* collider = self->GetComponent<platform::MeshCollider>()) collider->SetEnabled(false);
    if (const GameObject* effect = explosionEff.Get()) {
      GameObject* wreck = platform::Instantiate(effect, self->Position(), effect->Rotation());
      if (auto* body = wreck ? wreck->GetComponent<platform::Rigidbody>() : nullptr)
        body->AddForce(Vector3(0, -kHelicopterFall, 0));
    }
    platform::Destroy(self);
  } else if (name == "ufo_1") {
    // Collider, behaviour and animator go first, so what remains for the last second is a glowing
    // shell that takes no hits and no longer moves itself.
    RemoveComponent<platform::BoxCollider>(self);
    RemoveBehaviour(self, "ufo_1");
    RemoveComponent<platform::Animator>(self);
    Glow();
    platform::Destroy(self->Parent(), kSmallUfoRemoval);
  } else if (name == "SpaceShip(Clone)") {
    RemoveComponent<platform::BoxCollider>(self);
    RemoveBehaviour(self, "SpaceShips");
    Glow();
    if (const GameObject* effect = explosionEff.Get())
      platform::Destroy(platform::Instantiate(effect, self->Position(), self->Rotation()),
                        kShipEffectRemoval);
    platform::Destroy(self, kShipRemoval);
  } else if (name == "UFO") {
    // Reaches only the direct children of child 0; parts nested deeper keep their own materials.
    // DieRenGs is not used for this ship.
    if (const GameObject* hull = self->Child(0))
      for (GameObject* part : hull->Children())
        if (auto* renderer = part->GetComponent<platform::Renderer>())
          renderer->SetMaterial(Self_lumMat);
    platform::Destroy(SpaceShipParG);
    platform::Destroy(self, kMotherShipRemoval);
  } else if (name == "tractor") {
    RemoveComponent<Cars>(self);
    LeaveCount();
    DieCars();
  } else if (name == "Car") {
    RemoveComponent<Cars>(self);
    // The delay keeps child 0 in place for now, so index 1 still finds the wreck on the next line.
    platform::Destroy(self->Child(0), kIntactBodyRemoval);
    if (GameObject* wreck = self->Child(1)) wreck->SetActive(true);
    LeaveCount();
    DieCars();
  }
}

void AIs::Glow() {
  for (const auto& handle : DieRenGs)
    if (platform::Renderer* renderer = handle.Get()) {
      // Cuts the material list to one slot, which the next call fills with the glow. Without it a
      // renderer with several materials would keep drawing the others.
      renderer->SetMaterials({nullptr});
      renderer->SetMaterial(Self_lumMat);
    }
}

void AIs::LeaveCount() {
  const Main_Camera* controller = Main_Camera::mCameraScr.Get();
  const FinishPlane* level = controller ? controller->finPlane.Get() : nullptr;
  GameObject* counted = level ? level->ModelsDynamicObjectsT.Get() : nullptr;
  GameObject* self = gameObject();
  // Only a direct child of the counted node moves, up to that node's parent; a vehicle placed
  // elsewhere was not counted and stays put. The true argument keeps the world position.
  if (counted && self->Parent() == counted && counted->Parent())
    self->SetParent(counted->Parent(), true);
}

void AIs::DieCars() {
  // Here the effect is an object already in the scene and is switched on, whereas the helicopter
  // and ship branches clone theirs from a template.
  if (GameObject* effect = explosionEff.Get()) effect->SetActive(true);
  const Vector3 centre = gameObject()->Position();
  // Hits inside the loop run at once and may set off further blasts, so hold handles only.
  std::vector<Handle<platform::Collider>> found;
  for (platform::Collider* c : platform::Physics::OverlapSphere(centre, kBlastRadius))
    found.emplace_back(c);
  for (const auto& handle : found) {
    platform::Collider* collider = handle.Get();
    if (!collider) continue;
    GameObject* other = collider->gameObject();
    auto* body = other->GetComponent<platform::Rigidbody>();
    // Objects without a Rigidbody are passed over entirely, so they get neither the push nor the
    // damage.
    if (!body) continue;
    body->AddExplosionForce(kBlastForce, centre, kBlastRadius, kBlastUpwards);
    if (other->CompareTag("Dynamics")) {
      platform::Destroy(other, kDynamicsRemoval);
    } else if (other->CompareTag("WoodenBox")) {
      if (auto* box = other->GetComponent<WoodenBox>()) box->Hiting(kBlastDamage);
    } else if (other->CompareTag("Drums")) {
      if (auto* drum = other->GetComponent<Drums>()) drum->Hiting(kBlastDamage);
    } else if (other->CompareTag("GameController")) {
      // Two cars within 50 units of each other do not loop: the first one's blast kills the
      // second, whose blast runs here, nested, and hits the first, which ignores it because isDie
      // is already set.
      if (auto* vehicle = other->GetComponent<AIs>()) vehicle->Hiting(kBlastDamage);
    }
  }
}

void AIs::Describe(platform::ClassBuilder<AIs>& c) {
  c.Field("life", &AIs::life)
      .Field("explosionEff", &AIs::explosionEff)
      .Field("SpaceShipParG", &AIs::SpaceShipParG)
      .Field("Self_lumMat", &AIs::Self_lumMat)
      .Field("DieRenGs", &AIs::DieRenGs)
      .State("isDie", &AIs::isDie)
      .State("startLife", &AIs::startLife)
      .State("booldBarT", &AIs::booldBarT)
      .State("barRecT", &AIs::barRecT)
      .Operation("Hiting", &AIs::Hiting)
      .Operation("Dieing", &AIs::Dieing)
      .Operation("DieCars", &AIs::DieCars);
}

}  // namespace barrage
