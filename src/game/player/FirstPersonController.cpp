// The player's walking, jumping, footsteps and camera sway on the capsule mover.
#include "player/FirstPersonController.h"

#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

namespace barrage {

using platform::CollisionFlags;
using platform::GameObject;
using platform::Input;
using platform::Physics;
using platform::Time;

namespace {
// Update works per frame and FixedUpdate per physics step: Update latches a jump press into m_Jump
// and spots landings, while FixedUpdate turns the axes into m_MoveDir, moves the capsule, then
// advances footsteps and camera. m_MoveDir carries the vertical speed from step to step, but its x
// and z are rewritten in each. m_Jump stays set until a grounded step uses it, and
// FPSPlayer::Thrusting reads it too. Start has to come first, because it finds the camera, capsule
// and audio source the other methods work on.
constexpr float kLandingStepDelay = 0.5f;
constexpr float kPushFactor = 0.1f;

// A keyboard or gamepad axis counts only when pushed nearly all the way.
float DeadBanded(float v) {
  // Both bounds are exclusive: 0.89 becomes 0, while 0.9 and -0.9 pass unchanged.
  return v > -FirstPersonController::kDeadBand && v < FirstPersonController::kDeadBand ? 0.0f : v;
}
}  // namespace

void FirstPersonController::Describe(platform::ClassBuilder<FirstPersonController>& c) {
  c.Field("m_IsWalking", &FirstPersonController::m_IsWalking)
      .Field("m_WalkSpeed", &FirstPersonController::m_WalkSpeed)
      .Field("m_RunSpeed", &FirstPersonController::m_RunSpeed)
      .Field("m_RunstepLenghten", &FirstPersonController::m_RunstepLenghten)
      .Field("m_StickToGroundForce", &FirstPersonController::m_StickToGroundForce)
      .Field("m_GravityMultiplier", &FirstPersonController::m_GravityMultiplier)
      .Field("m_MoveSpeed", &FirstPersonController::m_MoveSpeed)
      .Field("m_UseHeadBob", &FirstPersonController::m_UseHeadBob)
      .Field("m_StepInterval", &FirstPersonController::m_StepInterval)
      .Field("m_FootstepSounds", &FirstPersonController::m_FootstepSounds)
      .Field("m_JumpSound", &FirstPersonController::m_JumpSound)
      .Field("m_LandSound", &FirstPersonController::m_LandSound)
      .Field("isRuning", &FirstPersonController::isRuning)
      .Field("MyJoystickG", &FirstPersonController::MyJoystickG)
      .State("m_Jump", &FirstPersonController::m_Jump)
      .State("m_Jumping", &FirstPersonController::m_Jumping)
      .State("m_Input", &FirstPersonController::m_Input)
      .State("m_MoveDir", &FirstPersonController::m_MoveDir)
      .State("m_PreviouslyGrounded", &FirstPersonController::m_PreviouslyGrounded)
      .State("m_StepCycle", &FirstPersonController::m_StepCycle)
      .State("m_NextStep", &FirstPersonController::m_NextStep)
      .State("m_OriginalCameraPosition", &FirstPersonController::m_OriginalCameraPosition)
      .State("m_Camera", &FirstPersonController::m_Camera)
      .State("m_CharacterController", &FirstPersonController::m_CharacterController)
      .State("m_AudioSource", &FirstPersonController::m_AudioSource)
      .State("m_HeadBob", &FirstPersonController::m_HeadBob)
      .State("m_JumpBob", &FirstPersonController::m_JumpBob)
      .State("m_FovKick", &FirstPersonController::m_FovKick)
      .Operation("OnMyJoyEvent", &FirstPersonController::OnMyJoyEvent);
}

void FirstPersonController::OnMyJoyEvent(bool b) {
  m_IsWalking = !b;
}

void FirstPersonController::Start() {
  m_CharacterController = gameObject()->GetComponent<platform::CharacterController>();
  platform::Camera* camera = platform::Camera::main();
  m_Camera = camera ? camera->gameObject() : gameObject()->Child(0);
  // Read once, before m_HeadBob.Setup copies it: later camera heights are all computed from this
  // rest position.
  if (m_Camera) m_OriginalCameraPosition = m_Camera->LocalPosition();
  m_FovKick.Setup(m_Camera ? m_Camera->GetComponent<platform::Camera>() : nullptr);
  m_HeadBob.Setup(m_OriginalCameraPosition, m_StepInterval);
  m_StepCycle = 0;
  m_NextStep = 0;
  m_Jumping = false;
  // The player is placed standing: no landing thump or camera dip when the scene starts.
  m_PreviouslyGrounded = true;
  m_AudioSource = gameObject()->GetComponent<platform::AudioSource>();
}

// A missing capsule counts as airborne, so neither jumps nor footsteps happen without one.
bool FirstPersonController::IsGrounded() const {
  return m_CharacterController && m_CharacterController->IsGrounded();
}

FirstPersonController::Vector3 FirstPersonController::CapsuleVelocity() const {
  return m_CharacterController ? m_CharacterController->Velocity() : Vector3{};
}

// The press is latched because a frame may pass without a physics step; one made in mid-air
// therefore waits and fires after landing. Landing and leaving the ground are found by comparing
// the grounded state with the previous frame's.
void FirstPersonController::Update() {
  if (!m_Jump) m_Jump = Input::GetButtonDown("Jump");
  // Until the capsule's first move its grounded state says nothing.
  if (!m_HasMoved) return;
  const bool grounded = IsGrounded();
  if (!m_PreviouslyGrounded && grounded) {
    StartCoroutine(m_JumpBob.DoBobCycle());
    PlayLandingSound();
    // Counted in step-cycle units, not seconds: the next footstep waits until the cycle has grown
    // by more than 0.5.
    m_NextStep = m_StepCycle + kLandingStepDelay;
    m_MoveDir.y = 0;
    m_Jumping = false;
  }
  // Walking off an edge: without this reset the fall would start with the downward speed of
  // m_StickToGroundForce. A jump is exempt, since its upward speed must survive.
  if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0;
  m_PreviouslyGrounded = grounded;
}

float FirstPersonController::GetInput() {
  float speed = 0;
  if (m_IsWalking) {
    m_Input = {DeadBanded(Input::GetAxis(kKeyboardHorizontal)),
               DeadBanded(Input::GetAxis(kKeyboardVertical))};
    speed = m_WalkSpeed;
  } else {
    m_Input = {Input::GetAxis(kJoystickHorizontal), Input::GetAxis(kJoystickVertical)};
    speed = m_MoveSpeed;
  }
  // A keyboard diagonal of (1, 1) becomes about (0.71, 0.71). Shorter input keeps its length here,
  // but FixedUpdate normalizes the direction, so a half-pushed joystick still moves at full speed.
  if (m_Input.Magnitude() > 1) m_Input = m_Input.Normalized();
  return speed;
}

void FirstPersonController::FixedUpdate() {
  const float speed = GetInput();
  GameObject* self = gameObject();
  Vector3 desiredMove = self->Forward() * m_Input.y + self->Right() * m_Input.x;

  // Follow the slope of what the player stands on.
  if (m_CharacterController) {
    platform::RaycastHit hitInfo;
    const float radius = m_CharacterController->Radius();
    const float reach = m_CharacterController->Height() / 2;
    if (Physics::SphereCast(self->Position(), radius, Vector3::Down(), hitInfo, reach,
                            Physics::kAllLayers, platform::QueryTriggers::Ignore))
      desiredMove = Vector3::ProjectOnPlane(desiredMove, hitInfo.normal);
  }
  desiredMove = desiredMove.Normalized();
  // Just the horizontal parts are used, so slopes slow the player: straight up 45 degrees, about
  // 0.71 of the speed remains.
  m_MoveDir.x = desiredMove.x * speed;
  m_MoveDir.z = desiredMove.z * speed;

  const float dt = Time::fixedDeltaTime();
  if (IsGrounded()) {
    // Assigned rather than added, so the downward speed does not build up while the player stands.
    m_MoveDir.y = -m_StickToGroundForce;
    if (m_Jump) {
      // Replaces the ground force within the same step. Clearing m_Jump keeps one press to one
      // jump and ends the boost for pushes started later; m_Jumping makes Update leave the upward
      // speed alone.
      m_MoveDir.y = m_MoveSpeed;
      PlayJumpSound();
      m_Jump = false;
      m_Jumping = true;
    }
  } else {
    // Here dt turns acceleration into speed; the dt passed to Move turns speed into distance.
    m_MoveDir += Physics::Gravity() * m_GravityMultiplier * dt;
  }
  if (m_CharacterController) {
    m_CollisionFlags = m_CharacterController->Move(m_MoveDir * dt);
    m_HasMoved = true;
  }

  ProgressStepCycle(speed);
  UpdateCameraPosition(speed);
}

void FirstPersonController::PlaySound(const platform::AudioClip* clip) {
  if (!m_AudioSource || !clip) return;
  m_AudioSource->clip = clip;
  m_AudioSource->Play();
}

void FirstPersonController::PlayLandingSound() {
  PlaySound(m_LandSound);
}

void FirstPersonController::PlayJumpSound() {
  PlaySound(m_JumpSound);
}

// The cycle grows with actual plus intended speed. Walking at 5 with the capsule really doing 5
// adds 10 per second, so an interval of 5 gives a step about every 0.5 s. The joystick at 25 adds
// 25 + 25 * 0.7 = 42.5, a step about every 0.12 s.
void FirstPersonController::ProgressStepCycle(float speed) {
  const Vector3 velocity = CapsuleVelocity();
  const float stride = m_IsWalking ? 1.0f : m_RunstepLenghten;
  if (velocity.SqrMagnitude() > 0 && (m_Input.x != 0 || m_Input.y != 0))
    m_StepCycle += (velocity.Magnitude() + speed * stride) * Time::fixedDeltaTime();
  if (!(m_StepCycle > m_NextStep)) return;
  // Moved on even when the footstep stays silent in the air: that step is skipped, not postponed.
  m_NextStep = m_StepCycle + m_StepInterval;
  PlayFootStepAudio();
}

void FirstPersonController::PlayFootStepAudio() {
  if (!IsGrounded() || !m_AudioSource || m_FootstepSounds.empty()) return;
  // A single clip leaves nothing else to draw, and index 1 would lie past the end.
  if (m_FootstepSounds.size() == 1) {
    if (m_FootstepSounds[0]) m_AudioSource->PlayOneShot(m_FootstepSounds[0]);
    return;
  }
  // Any clip but the one played last, which then takes its place at the front.
  const int n = platform::Rand::Range(1, static_cast<int32_t>(m_FootstepSounds.size()));
  const platform::AudioClip* clip = m_FootstepSounds[static_cast<size_t>(n)];
  m_AudioSource->clip = clip;
  if (clip) m_AudioSource->PlayOneShot(clip);
  // Swapping keeps the whole set in the list: drawing index 2 from A, B, C plays C and leaves C,
  // B, A.
  m_FootstepSounds[static_cast<size_t>(n)] = m_FootstepSounds[0];
  m_FootstepSounds[0] = clip;
}

void FirstPersonController::UpdateCameraPosition(float speed) {
  if (!m_Camera) return;
  const float velocity = CapsuleVelocity().Magnitude();
  Vector3 position = m_Camera->LocalPosition();
  if (m_UseHeadBob && velocity > 0 && IsGrounded()) {
    const float stride = m_IsWalking ? 1.0f : m_RunstepLenghten;
    position = m_HeadBob.DoHeadBob(velocity + speed * stride, Time::fixedDeltaTime());
    position.y -= m_JumpBob.Offset();
  } else {
    // Height alone returns to rest; x and z stay where the last sway left them. The dip still
    // applies, so a landing shows even when standing still.
    position.y = m_OriginalCameraPosition.y - m_JumpBob.Offset();
  }
  m_Camera->SetLocalPosition(position);
}

// The flags must equal Below exactly, so touching a wall while standing still pushes. The impulse
// follows the capsule's velocity, not the hit normal: at speed 5 its size is 0.5.
void FirstPersonController::OnControllerColliderHit(const platform::ControllerHit& hit) {
  // Standing on a body does not push it. The flags are those of the move that made the touch.
  if (hit.controller && hit.controller->Flags() == CollisionFlags::Below) return;
  platform::Rigidbody* body = hit.rigidbody;
  if (!body || body->IsKinematic()) return;
  body->AddForceAtPosition(CapsuleVelocity() * kPushFactor, hit.point,
                           platform::ForceMode::Impulse);
}

}  // namespace barrage
