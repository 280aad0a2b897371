// A car or the tractor driving through a level: straight along its own axis, wheels spinning,
// easing up to full speed at the start and down after a crash into a loose object.
//
// Speeds are signed, in units per second along the vehicle's forward axis; vehicles drive with
// negative speeds (full speed is -100), so they travel towards their negative forward axis. A
// speed that reaches 0 or more stops the vehicle for good. The tractor, the object named
// "tractor", picks up speed again once, 15 seconds after its first crash.
//
// The same object carries the vehicle's AIs; its death removes this behaviour and leaves the
// wreck standing. The object's audio source is the engine sound, whose pitch the tractor lowers
// a little with every crash.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace platform {
class AudioSource;
struct Collision;
}  // namespace platform

namespace barrage {

class Cars : public platform::Component {
 public:
  static constexpr float kFullSpeed = -100;
  static constexpr float kStartRate = 2.6f;  // per second, while starting
  static constexpr float kStartSeconds = 2;
  static constexpr float kGroundHeight = 4;   // below this the vehicle is on the ground
  static constexpr float kWheelTurn = 10;     // degrees per unit of speed and second
  static constexpr float kCrashPitch = 0.5f;  // the tractor's engine pitch tends to this
  static constexpr float kResumeDelay = 15;

  float inertia = 2.6f;  // rate (per second) of slowing towards minSpeed
  float minSpeed = 0;    // what the speed settles to after a crash or in the air
  std::vector<platform::Handle<platform::GameObject>> wheels;  // spun every frame
  bool isStarting = true;  // the first 2 seconds: speeding up to full speed
  bool isRun = true;       // cleared by a crash into a "Dynamics" object
  float speed = -1;
  bool isSet = false;  // the tractor has resumed once

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  // The tractor's resume after a crash; runs as the delayed call "pitchSet".
  void pitchSet();

  // a + (b - a) t, with t clamped to 0..1.
  static float Lerp(float a, float b, float t);

  static void Describe(platform::ClassBuilder<Cars>& c);

 private:
  platform::Routine Starting();
  platform::AudioSource* Engine() const;
};

}  // namespace barrage
