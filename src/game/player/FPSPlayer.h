// The player's body: turns with the aiming panel, takes the weapons' recoil pushes, counts the
// hits it takes, passes the weapon's running speed to the controller, and loses the level when
// it falls out of the world.
//
// The body's first child is the camera mount; the body carries the heading, the mount the
// vertical view angle. Nothing else turns the view.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace barrage {

class FinishPlane;
class FirstPersonController;

class FPSPlayer : public platform::Component {
 public:
  static constexpr float kFallHeight = 1;         // below this height the level is lost
  static constexpr float kFallCheckInterval = 1;  // seconds between two fall checks

  // --- scene data ---
  platform::Handle<FinishPlane> fin;
  platform::Handle<FirstPersonController> fpController;

  // --- run-time state ---
  int32_t left = 100;                                            // hits the player can still take
  platform::Handle<platform::GameObject> FirstPersonCharacterT;  // the camera mount

  // Finds the camera mount and starts the once-a-second fall check, which runs for the body's
  // whole life.
  void Start() override;

  // The recoil push along the body's forward axis: negative pushes back (three times as hard
  // while a jump is pending), positive forward; it dies down exponentially. A weapon starts it
  // on itself: StartCoroutine(fPlayer->Thrusting(-3)), so it ends with that weapon.
  platform::Routine Thrusting(float s);
  // Takes `i` hits; the hundredth loses the level.
  void hiting(int32_t i);
  // Sets the view: heading `moveY` about the vertical axis, `moveX` degrees up.
  void DragingPanlEvent(float moveX, float moveY);
  // The running and jump speed the weapon in hand allows.
  void SetSpeed(float s);

  static void Describe(platform::ClassBuilder<FPSPlayer>& c);

 private:
  platform::Routine FallCheck();
};

}  // namespace barrage
