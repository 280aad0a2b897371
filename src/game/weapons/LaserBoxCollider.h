// The laser beam's trigger volume: what enters it while the beam is on is burnt, blown up or
// hit, by its tag. Boxes and loose objects are frozen in place, turned black and removed half a
// second later; drums take 2000 damage; vehicles get the named message "Hiting" with 2000.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Collider;
}  // namespace platform

namespace barrage {

class LaserBoxCollider : public platform::Component {
 public:
  static constexpr int32_t kBeamDamage = 2000;
  static constexpr float kBurntLife = 0.5f;
  static constexpr float kBoxPickupDelay = 0.45f;

  void OnTriggerEnter(platform::Collider* other) override;

  // Freezes the object where it is and blackens its own material, or its first child's.
  static void Burn(platform::GameObject* target);

  static void Describe(platform::ClassBuilder<LaserBoxCollider>& c) {}
};

}  // namespace barrage
