// A small UFO hunting the player from above. Every 0.05 s it glides a step towards the point
// above the player (its height never changes) and looks straight down; the moment its ray meets
// the player it stops, switches its light beam on, and one second later the level is lost —
// unless it is shot down in that second (its AIs death removes this behaviour). A ray that meets
// anything else, a roof over the player say, changes nothing.
//
// Its object is named "ufo_1", tagged "GameController", and sits alone under a parent object
// that its death removes.
#pragma once

#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"

namespace barrage {

class ufo_1 : public platform::Component {
 public:
  static constexpr float kStep = 0.05f;
  static constexpr float kGlideRate = 20;  // share of the gap closed per step: frame time × 20
  static constexpr float kBeamLength = 1000;
  static constexpr float kBeamDelay = 1;

  platform::Handle<platform::GameObject> LightbeamG;  // off until the player is caught
  platform::RaycastHit hit;                           // the latest downward ray

  void Start() override;

  static void Describe(platform::ClassBuilder<ufo_1>& c);

 private:
  platform::Routine Hunting();
  // One step towards the player; true when the ray caught the player.
  bool Step(const platform::Handle<platform::GameObject>& player);
};

}  // namespace barrage
