// A space ship's flight, its attack and its volleys.
#include "targets/SpaceShips.h"

#include "level/FinishPlane.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace barrage {

using platform::GameObject;
using platform::Handle;
using platform::Vector3;

// Start launches Flying, which finds the player once and then calls Step until it returns false or
// the ship is gone. Step turns the ship, chooses between cruising and attacking, and moves it by
// speed_. Once attacking_ is set, Step brakes and calls atting whenever its forward ray meets the
// player. atting limits its own rate through next, so it can be called on every step.
void SpaceShips::Describe(platform::ClassBuilder<SpaceShips>& c) {
  c.State("PlayerT", &SpaceShips::PlayerT)
      .State("next", &SpaceShips::next)
      .Field("laserG", &SpaceShips::laserG)
      .Field("laserPosTs", &SpaceShips::laserPosTs)
      .Operation("atting", &SpaceShips::atting);
}

void SpaceShips::Start() {
  StartCoroutine(Flying());
}

platform::Routine SpaceShips::Flying() {
  const Handle<SpaceShips> self(this);
  attacking_ = false;
  speed_ = kCruiseSpeed;
  PlayerT = GetWorld().FindWithTag("Player");
  co_await platform::WaitForSeconds(kStep);
  while (self && self->Step()) co_await platform::WaitForSeconds(kStep);
}

bool SpaceShips::Step() {
  if (!FinishPlane::isRuning) return false;
  GameObject* ship = gameObject();
  const float dt = platform::Time::deltaTime();
  if (ship->Position().z > kTurnLine && PlayerT) ship->LookAt(PlayerT->Position());
  if (attacking_) {
    // Each step takes off a share of the speed: with a frame of 0.02 s the share is 0.2, so 500
    // becomes 400, then 320.
    speed_ = platform::math::Lerp(speed_, 0, dt * kBrakeRate);
    platform::RaycastHit sight;
    if (platform::Physics::Raycast(ship->TransformPoint(Vector3(0, 0, 5)), ship->Forward(), sight,
                                   kSightLength) &&
        sight.gameObject && sight.gameObject->CompareTag("Player"))
      atting();
  } else if (ship->Position().z > static_cast<float>(platform::Rand::Range(-600, -200))) {
    // The line is rolled anew on each step until this is set. At z -400 half of the 400 possible
    // rolls lie below the ship; from z -200 on, all of them do.
    attacking_ = true;
  }
  // The step comes every 0.05 s but moves by one frame's worth.
  if (speed_ > 0) ship->Translate(Vector3(0, 0, speed_ * dt), platform::Space::Self);
  return true;
}

void SpaceShips::atting() {
  const float now = platform::Time::time();
  if (next >= now) return;
  // The gap is counted from this volley, so one fired at 10 s blocks the next up to and including
  // 10.2 s.
  next = now + kVolleyGap;
  for (size_t i = 0; i < 2 && i < laserPosTs.size(); ++i) {
    GameObject* muzzle = laserPosTs[i].Get();
    if (!muzzle) continue;
    if (PlayerT) muzzle->LookAt(PlayerT->Position());
    GameObject* bolt = platform::Instantiate(laserG.Get(), muzzle->Position(), muzzle->Rotation());
    if (!bolt) continue;
    if (auto* body = bolt->GetComponent<platform::Rigidbody>())
      body->AddRelativeForce(Vector3(0, 0, kBoltForce));
    platform::Destroy(bolt, kBoltLife);
  }
}

}  // namespace barrage
