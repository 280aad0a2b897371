// A space ship of the mother ship's fleet. It flies straight ahead at 500; once past z −1500 it
// keeps turning towards the player; once past a random line between z −600 and −201 it brakes
// and attacks, firing a pair of laser bolts whenever the player is straight ahead, at most one
// pair every 0.2 seconds. It freezes where it is when the level ends.
//
// Ships are clones of a "SpaceShip" template (so named "SpaceShip(Clone)"), tagged
// "GameController", with an AIs whose death removes this behaviour and so ends the flight.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace barrage {

class SpaceShips : public platform::Component {
 public:
  static constexpr float kStep = 0.05f;
  static constexpr float kCruiseSpeed = 500;
  static constexpr float kTurnLine = -1500;  // beyond this z the ship keeps facing the player
  static constexpr float kBrakeRate = 10;
  static constexpr float kSightLength = 1000;
  static constexpr float kVolleyGap = 0.2f;
  static constexpr float kBoltForce = 1500;
  static constexpr float kBoltLife = 2;

  // --- run-time state ---
  platform::Handle<platform::GameObject> PlayerT;
  float next = 0;  // earliest game time of the next volley

  // --- scene data ---
  platform::Handle<platform::GameObject> laserG;                   // the bolt template
  std::vector<platform::Handle<platform::GameObject>> laserPosTs;  // the muzzles; two are used

  void Start() override;
  // Fires a pair of bolts at the player unless the last pair left less than 0.2 s ago.
  void atting();

  // The flight loop's own state, for a look from outside.
  bool Attacking() const { return attacking_; }
  float Speed() const { return speed_; }

  static void Describe(platform::ClassBuilder<SpaceShips>& c);

 private:
  platform::Routine Flying();
  // One step of the flight; false once the level is over.
  bool Step();

  bool attacking_ = false;
  float speed_ = kCruiseSpeed;  // units per second
};

}  // namespace barrage
