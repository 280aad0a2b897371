// The helicopter's loop: drop over anything, fire at the player over nothing.
#include "targets/Helicopters.h"

#include "level/FinishPlane.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/RaycastHitField.h"
#include "platform/physics/Rigidbody.h"
#include "targets/AIs.h"

namespace barrage {

using platform::GameObject;
using platform::Handle;
using platform::Physics;
using platform::Quaternion;
using platform::Vector3;

// Runs a timed attack loop: Start launches Patrolling, which waits interval seconds, calls Step
// and repeats while Step returns true. Step casts a ray down and goes to Drop on a hit or to
// FireCheck on a miss. Both can change interval, which sets the next wait, and both rays write the
// same hit field.
void Helicopters::Describe(platform::ClassBuilder<Helicopters>& c) {
  c.Field("DrumsBo", &Helicopters::DrumsBo)
      .Field("rayT", &Helicopters::rayT)
      .Field("missilePos", &Helicopters::missilePos)
      .Field("NuclearObj", &Helicopters::NuclearObj)
      .Field("interval", &Helicopters::interval)
      .State("layerMask", &Helicopters::layerMask)
      .State("hit", &Helicopters::hit)
      .State("playerT", &Helicopters::playerT);
}

void Helicopters::Start() {
  StartCoroutine(Patrolling());
}

platform::Routine Helicopters::Patrolling() {
  // The handle reads empty once the component is destroyed, so the loop ends after a wait without
  // touching the dead object.
  const Handle<Helicopters> self(this);
  layerMask = kEverythingButLayer4;
  playerT = GetWorld().FindWithTag("Player");
  co_await platform::WaitForSeconds(interval);
  while (self && self->Step()) co_await platform::WaitForSeconds(self->interval);
}

bool Helicopters::Step() {
  const bool running = FinishPlane::isRuning;
  if (!running) {
    // The removals take effect at the end of the frame; this step still looks and acts.
    GameObject* self = gameObject();
    if (auto* sound = self->GetComponent<platform::AudioSource>()) platform::Destroy(sound);
    if (auto* health = self->GetComponent<AIs>()) platform::Destroy(health);
    platform::Destroy(this);
  }
  if (GameObject* origin = rayT.Get()) {
    // Clears any tilt inherited from the flight animation, so that minus Up is straight down in
    // the world.
    origin->SetRotation(Quaternion::Identity());
    if (Physics::Raycast(origin->Position(), -origin->Up(), hit, kDropRayLength, layerMask))
      Drop();
    else
      FireCheck();
  }
  return running;
}

void Helicopters::Drop() {
  interval = DrumsBo ? platform::Rand::Range(2, 8) : platform::Rand::Range(5, 11);
  const size_t index = DrumsBo ? static_cast<size_t>(platform::Rand::Range(0, 2)) : 0;
  // Entry 0 is needed even when entry 1 is dropped, because its rotation is used for both.
  if (NuclearObj.size() <= index || !NuclearObj[0] || !NuclearObj[index]) return;
  platform::Instantiate(NuclearObj[index].Get(), gameObject()->Position(),
                        NuclearObj[0]->Rotation());
}

void Helicopters::FireCheck() {
  GameObject* launcher = missilePos.Get();
  if (!launcher || !playerT) return;
  launcher->LookAt(playerT->Position());
  // When the ray meets nothing, the previous interval stays in force.
  if (!Physics::Raycast(launcher->Position(), launcher->Forward(), hit)) return;
  interval = kFireInterval;
  const float turned = Quaternion::Angle(launcher->Rotation(), gameObject()->Rotation());
  const bool playerInSight = hit.gameObject && hit.gameObject->CompareTag("Player");
  // A launcher turned 180 degrees from the heading passes; one pointing sideways, at 90, does not
  // fire.
  if (turned <= kMinFireAngle || !playerInSight || NuclearObj.size() < 3 || !NuclearObj[2]) return;
  GameObject* rocket =
      platform::Instantiate(NuclearObj[2].Get(), launcher->Position(), launcher->Rotation());
  // The force is relative to the rocket, which has the launcher's rotation, so it flies along the
  // line just tested.
  if (auto* body = rocket ? rocket->GetComponent<platform::Rigidbody>() : nullptr)
    body->AddRelativeForce(Vector3(0, 0, kRocketForce));
}

}  // namespace barrage
