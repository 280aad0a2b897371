// A wooden box of a level: shots, the laser and blasts wear its health down. When it runs out
// the box becomes its broken pieces, rolls for a pickup and is removed 0.05 s later; pieces and
// pickups are removed after 60 s unless collected first.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace barrage {

class WoodenBox : public platform::Component {
 public:
  static constexpr float kBoxRemovalDelay = 0.05f;
  static constexpr float kLeftoverLife = 60;  // broken pieces and uncollected pickups
  static constexpr int32_t kDropRolls = 15;   // a roll of 0 drops fire ammunition, 1 or 2 a coin

  platform::Handle<platform::GameObject> brokenBox;    // the pieces that take its place
  platform::Handle<platform::GameObject> GoldG;        // the gold coin pickup
  platform::Handle<platform::GameObject> bulletFireG;  // the fire-ammunition pickup
  int32_t life = 5;
  platform::Handle<platform::GameObject> clone;  // what the box cloned last

  // Takes `i` points of damage; the hit that uses the health up breaks the box, and a broken
  // box ignores further hits.
  void Hiting(int32_t i);
  // The laser burnt the box: it rolls for its pickup after `delay` seconds. Health and pieces are
  // left alone; the laser removes the box itself.
  void HitingLaser(float delay);
  // Rolls for a pickup and drops it where the box stands, upright.
  void GoldsDrop();

  static void Describe(platform::ClassBuilder<WoodenBox>& c);

 private:
  // A copy of `original` at `position`/`rotation`, remembered in `clone`, removed after 60 s.
  void CloneLeftover(const platform::Handle<platform::GameObject>& original,
                     const platform::Vector3& position, const platform::Quaternion& rotation);
};

}  // namespace barrage
