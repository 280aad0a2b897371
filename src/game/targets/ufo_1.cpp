// The small UFO's hunt.
#include "targets/ufo_1.h"

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/anim/Animator.h"
#include "platform/physics/RaycastHitField.h"

namespace barrage {

using platform::GameObject;
using platform::Handle;
using platform::Vector3;

// Hunting repeats Step until the level stops, the component goes or Step reports the player
// caught. Step glides the UFO and casts its ray, leaving the result in hit. A catch ends the
// gliding for good: the beam goes on, the delay passes, the loss is reported and the coroutine
// returns.
void ufo_1::Describe(platform::ClassBuilder<ufo_1>& c) {
  c.Field("LightbeamG", &ufo_1::LightbeamG).State("hit", &ufo_1::hit);
}

void ufo_1::Start() {
  if (auto* animation = gameObject()->GetComponent<platform::Animator>())
    platform::Destroy(animation);
  StartCoroutine(Hunting());
}

platform::Routine ufo_1::Hunting() {
  const Handle<ufo_1> self(this);
  // The player is looked up once; if the handle is empty, the UFO stays in place but goes on
  // casting its ray.
  const Handle<GameObject> player(GetWorld().FindWithTag("Player"));
  co_await platform::WaitForSeconds(kStep);
  while (self && FinishPlane::isRuning) {
    if (self->Step(player)) {
      if (self->LightbeamG) self->LightbeamG->SetActive(true);
      co_await platform::WaitForSeconds(kBeamDelay);
      const Main_Camera* controller = Main_Camera::mCameraScr.Get();
      if (FinishPlane* level = controller ? controller->finPlane.Get() : nullptr)
        level->Lose(LossCause::UfoBeam);
      co_return;
    }
    co_await platform::WaitForSeconds(kStep);
  }
}

bool ufo_1::Step(const Handle<GameObject>& player) {
  GameObject* ufo = gameObject();
  if (player) {
    // With a frame of 0.02 s the share is 0.4, so a UFO at x 0 moves to 4 when the player is at x
    // 10.
    const float t = platform::Time::deltaTime() * kGlideRate;
    const Vector3 at = ufo->Position();
    const Vector3 target = player->Position();
    ufo->SetPosition(Vector3(platform::math::Lerp(at.x, target.x, t), at.y,
                             platform::math::Lerp(at.z, target.z, t)));
  }
  // Start and direction both follow the UFO's own axes, so a tilted UFO looks along its tilt and
  // not straight down in the world.
  const bool seen = platform::Physics::Raycast(ufo->TransformPoint(Vector3(0, -5, 0)), -ufo->Up(),
                                               hit, kBeamLength);
  return seen && hit.gameObject && hit.gameObject->CompareTag("Player");
}

}  // namespace barrage
