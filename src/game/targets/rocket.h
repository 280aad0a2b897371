// A helicopter's rocket, and the space ships' laser bolt, which carries the same behaviour.
//
// A rocket explodes at its first touch of anything not named "Helicopters" (it leaves from
// inside its helicopter): the blast hits every collider within 50 units with 100 (boxes and
// drums by direct call, vehicles through their AIs), pushes every body there, and loses the level
// when the player is inside it. A bolt (object "VolumetricLinePrefab(Clone)") only wounds the
// player by 1 when it touches the player; touching anything else does nothing, and its timer
// removes it, not this behaviour.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace barrage {

class rocket : public platform::Component {
 public:
  static constexpr float kBlastRadius = 50;
  static constexpr float kBlastForce = 500;
  static constexpr float kBlastUpwards = -1;
  static constexpr int32_t kBlastDamage = 100;
  static constexpr float kEffectLife = 15;
  static constexpr int32_t kBoltWound = 1;

  platform::Handle<platform::GameObject> explosionEff;  // the explosion template

  void OnTriggerEnter(platform::Collider* other) override;

  static void Describe(platform::ClassBuilder<rocket>& c);

 private:
  void Explode();
};

}  // namespace barrage
