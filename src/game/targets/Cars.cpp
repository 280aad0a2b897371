// Cars and the tractor: the drive step every frame, the crash, the tractor's resume.
#include "targets/Cars.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/physics/Collision.h"

namespace barrage {

using platform::GameObject;
using platform::Time;
using platform::Vector3;

// Drives a vehicle by easing a negative speed towards a target every frame and moving it along its
// own z axis. Starting ends the opening phase after two seconds; from then on isRun and the height
// choose the target. A crash clears isRun, and for the tractor pitchSet restores it.
float Cars::Lerp(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

void Cars::Start() {
  StartCoroutine(Starting());
}

platform::Routine Cars::Starting() {
  co_await platform::WaitForSeconds(kStartSeconds);
  isStarting = false;
}

void Cars::Update() {
  if (speed >= 0) return;
  const float dt = Time::deltaTime();
  if (isStarting) {
    // From speed -1 with dt 0.1 the factor is 0.26, giving -1 - 99 * 0.26 = -26.74.
    speed = Lerp(speed, kFullSpeed, dt * kStartRate);
  } else if (isRun && gameObject()->Position().y < kGroundHeight) {
    // No easing here: a tractor resuming below this height is back at -100 in one frame.
    speed = kFullSpeed;
  } else {
    speed = Lerp(speed, minSpeed, dt * inertia);
  }
  gameObject()->Translate(Vector3(0, 0, speed * dt), platform::Space::Self);
  const float turn = speed * dt * kWheelTurn;
  for (const auto& wheel : wheels)
    if (GameObject* w = wheel.Get()) w->Rotate(Vector3(turn, 0, 0), platform::Space::Self);
}

void Cars::OnCollisionEnter(const platform::Collision& collision) {
  if (!collision.gameObject || !collision.gameObject->CompareTag("Dynamics")) return;
  isRun = false;
  if (gameObject()->Name() != "tractor") return;
  // The frame time is the blend factor, so at 0.02 s one crash takes the pitch from 1 to 0.99.
  if (platform::AudioSource* engine = Engine())
    engine->pitch = Lerp(engine->pitch, kCrashPitch, Time::deltaTime());
  if (!isSet) Invoke("pitchSet", kResumeDelay);
}

void Cars::pitchSet() {
  isRun = true;
  isSet = true;
  if (platform::AudioSource* engine = Engine()) engine->pitch = 1;
}

platform::AudioSource* Cars::Engine() const {
  return gameObject()->GetComponent<platform::AudioSource>();
}

void Cars::Describe(platform::ClassBuilder<Cars>& c) {
  c.Field("inertia", &Cars::inertia)
      .Field("minSpeed", &Cars::minSpeed)
      .Field("wheels", &Cars::wheels)
      .State("isStarting", &Cars::isStarting)
      .State("isRun", &Cars::isRun)
      .State("speed", &Cars::speed)
      .State("isSet", &Cars::isSet)
      .Operation("pitchSet", &Cars::pitchSet);
}

}  // namespace barrage
