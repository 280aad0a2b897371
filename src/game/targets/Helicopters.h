// A helicopter's attack loop. Every few seconds it looks straight down: over anything it drops a
// load (a crate, or on a drum-carrying helicopter at random also a drum); over nothing it aims
// its launcher at the player and fires a rocket when the player is in the line of fire and the
// launcher is turned more than 110 degrees from the helicopter's heading (the player is behind
// it). It never moves the helicopter: the flight path is content (an animation).
//
// The helicopter's object is named "Helicopters", tagged "GameController" and carries an AIs,
// whose death makes it fall. When a step finds the level over, the helicopter drops its sound,
// its health and this loop, and can no longer be damaged.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace barrage {

class Helicopters : public platform::Component {
 public:
  static constexpr int32_t kEverythingButLayer4 = -17;
  static constexpr float kDropRayLength = 3000;
  static constexpr int32_t kFireInterval = 2;
  static constexpr float kMinFireAngle = 110;  // launcher against heading, degrees
  static constexpr float kRocketForce = 10000;

  // --- scene data ---
  bool DrumsBo = false;  // also drops the second load, and waits shorter between drops
  platform::Handle<platform::GameObject> rayT;        // origin of the downward ray
  platform::Handle<platform::GameObject> missilePos;  // the launcher
  // 0 the load (its template's rotation is used for every drop), 1 the second load, 2 the rocket.
  std::vector<platform::Handle<platform::GameObject>> NuclearObj;
  int32_t interval = 5;  // seconds to the next step

  // --- run-time state ---
  int32_t layerMask = 0;  // of the downward ray; every layer but 4 once started
  platform::RaycastHit hit;
  platform::Handle<platform::GameObject> playerT;

  void Start() override;

  static void Describe(platform::ClassBuilder<Helicopters>& c);

 private:
  platform::Routine Patrolling();
  // One step of the loop; false when the level was over and the loop ends.
  bool Step();
  void Drop();
  void FireCheck();
};

}  // namespace barrage
