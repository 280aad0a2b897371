// The player's body: view angles, recoil, hits and the fall check.
#include "player/FPSPlayer.h"

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "player/FirstPersonController.h"

namespace barrage {

using platform::Handle;
using platform::Quaternion;
using platform::Routine;
using platform::Vector3;

namespace {
constexpr float kRecoilStep = 0.02f;
constexpr float kRecoilFade = 2;  // the push loses this fraction of itself per second
constexpr float kPendingJumpBoost = 3;
}  // namespace

void FPSPlayer::Describe(platform::ClassBuilder<FPSPlayer>& c) {
  c.Field("fin", &FPSPlayer::fin)
      .Field("fpController", &FPSPlayer::fpController)
      .State("left", &FPSPlayer::left)
      .State("FirstPersonCharacterT", &FPSPlayer::FirstPersonCharacterT)
      .Operation("Thrusting", &FPSPlayer::Thrusting)
      .Operation("hiting", &FPSPlayer::hiting)
      .Operation("SetSpeed", &FPSPlayer::SetSpeed);
}

void FPSPlayer::Start() {
  FirstPersonCharacterT = gameObject()->Child(0);
  StartCoroutine(FallCheck());
}

Routine FPSPlayer::FallCheck() {
  const Handle<FPSPlayer> self(this);
  while (true) {
    co_await platform::WaitForSeconds(kFallCheckInterval);
    if (!self) co_return;
    // A result while no level runs is ignored by the level controller.
    if (self->gameObject()->Position().y < kFallHeight && self->fin)
      self->fin->Lose(LossCause::Fell);
  }
}

Routine FPSPlayer::Thrusting(float s) {
  const Handle<FPSPlayer> self(this);
  float speed = s;
  if (s < 0 && fpController && fpController->m_Jump) speed = s * kPendingJumpBoost;
  while (self) {
    // The push speed is in units per second: each 0.02 s step moves the body a step's worth, so a
    // burst's kick of -3 carries the body about 1.8 units back in all, a shot's -2 about 1.2.
    self->gameObject()->Translate(Vector3::Forward() * (speed * kRecoilStep),
                                  platform::Space::Self);
    const float fade = kRecoilFade * platform::Time::deltaTime();
    const float next = platform::math::Lerp(speed, 0.0f, fade);
    // The fade reaches exactly 0, or a value it can no longer make smaller in float arithmetic;
    // either way the push is over. A frame that took no time leaves the push as it was.
    if (next == 0 || (next == speed && fade > 0)) co_return;
    speed = next;
    co_await platform::WaitForSeconds(kRecoilStep);
  }
}

void FPSPlayer::hiting(int32_t i) {
  left -= i;
  if (left > 0) return;
  Main_Camera* controller = Main_Camera::mCameraScr.Get();
  if (controller && controller->finPlane) controller->finPlane->Lose(LossCause::Hits);
}

void FPSPlayer::DragingPanlEvent(float moveX, float moveY) {
  gameObject()->SetRotation(Quaternion::Euler(0, moveY, 0));
  if (FirstPersonCharacterT)
    FirstPersonCharacterT->SetLocalRotation(Quaternion::Euler(-moveX, 0, 0));
}

void FPSPlayer::SetSpeed(float s) {
  if (fpController) fpController->m_MoveSpeed = s;
}

}  // namespace barrage
