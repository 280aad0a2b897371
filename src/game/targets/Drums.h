// An explosive drum of a level. When its health runs out it explodes once: the explosion effect
// is cloned in its place and its blast pushes every body within 70 units, removes loose objects
// ("Dynamics"), and hits boxes, other drums and vehicles with 100 — a drum in range explodes with
// its own blast before this one's blast goes on, so a chain runs to its end within the frame.
//
// A drum whose object is named "DrumsNuclear" is the nuclear drum: its first hit of any size
// loses the level with the nuclear explosion, and nothing else happens.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace barrage {

class Drums : public platform::Component {
 public:
  static constexpr float kBlastRadius = 70;
  static constexpr float kBlastForce = 10000;
  static constexpr float kBlastUpwards = -1;
  static constexpr int32_t kBlastDamage = 100;
  static constexpr float kDynamicsRemovalDelay = 0.1f;
  static constexpr float kEffectLife = 15;
  static constexpr float kDrumRemovalDelay = 0.5f;

  bool isExplosioned = false;  // later hits are ignored
  int32_t life = 10;
  platform::Handle<platform::GameObject> explosionEff;  // the explosion template

  // Takes `i` points of damage.
  void Hiting(int32_t i);

  static void Describe(platform::ClassBuilder<Drums>& c);

 private:
  // Pushes and hits what lies around `centre`.
  static void Blast(const platform::Vector3& centre);
};

}  // namespace barrage
