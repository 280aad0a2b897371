// Walks the player's capsule from the movement axes, keeps it on the ground, lets it jump, sways
// the camera and plays footsteps while it walks. It never turns the view (FPSPlayer does).
//
// Input: while the joystick is not held (m_IsWalking) the keyboard axes "Horizontal" and
// "Vertical" move the player only when pushed nearly all the way (|value| >= 0.9) at
// m_WalkSpeed; while it is held, the joystick's axes "Horizontal_1" / "Vertical_1" move it at
// m_MoveSpeed, the speed the weapon in hand sets. A jump leaves the ground at m_MoveSpeed too.
// The joystick's touch area calls OnMyJoyEvent(true) when a finger goes down on it and
// OnMyJoyEvent(false) when it lifts.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collision.h"
#include "player/HeadBob.h"

namespace platform {
class AudioSource;
struct AudioClip;
class CharacterController;
}  // namespace platform

namespace barrage {

class FirstPersonController : public platform::Component {
 public:
  using Vector2 = platform::Vector2;
  using Vector3 = platform::Vector3;
  template <class T>
  using Handle = platform::Handle<T>;

  // Axis names the controller reads.
  static constexpr const char* kKeyboardHorizontal = "Horizontal";
  static constexpr const char* kKeyboardVertical = "Vertical";
  static constexpr const char* kJoystickHorizontal = "Horizontal_1";
  static constexpr const char* kJoystickVertical = "Vertical_1";
  static constexpr float kDeadBand = 0.9f;  // keyboard axes strictly inside +-0.9 count as 0

  // --- scene data ---
  bool m_IsWalking = true;  // the joystick is not held
  float m_WalkSpeed = 5;
  float m_RunSpeed = 10;  // carried, not read
  float m_RunstepLenghten = 0.7f;
  float m_StickToGroundForce = 10;
  float m_GravityMultiplier = 2;
  float m_MoveSpeed = 25;  // joystick speed and jump speed, set by the weapons
  bool m_UseHeadBob = true;
  float m_StepInterval = 5;
  std::vector<const platform::AudioClip*> m_FootstepSounds;  // [0] is the last one played
  const platform::AudioClip* m_JumpSound = nullptr;
  const platform::AudioClip* m_LandSound = nullptr;
  bool isRuning = false;                     // carried, not read
  Handle<platform::GameObject> MyJoystickG;  // carried, not read

  // --- run-time state ---
  bool m_Jump = false;     // a jump was asked for and has not started yet
  bool m_Jumping = false;  // airborne after a jump
  Vector2 m_Input;         // this step's input: x sideways, y forwards
  Vector3 m_MoveDir;       // velocity applied this step
  bool m_PreviouslyGrounded = false;
  float m_StepCycle = 0;
  float m_NextStep = 0;
  Vector3 m_OriginalCameraPosition;
  Handle<platform::GameObject> m_Camera;
  Handle<platform::CharacterController> m_CharacterController;
  Handle<platform::AudioSource> m_AudioSource;

  // The finger went down on (true) or lifted from (false) the joystick.
  void OnMyJoyEvent(bool b);

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnControllerColliderHit(const platform::ControllerHit& hit) override;

  // The head sway and the landing dip, for tuning and tests.
  CurveControlledBob& HeadBob() { return m_HeadBob; }
  const LerpControlledBob& JumpBob() const { return m_JumpBob; }
  platform::CollisionFlags LastCollisionFlags() const { return m_CollisionFlags; }

  static void Describe(platform::ClassBuilder<FirstPersonController>& c);

 private:
  // Reads this step's input into m_Input and returns the speed to move at.
  float GetInput();
  bool IsGrounded() const;
  Vector3 CapsuleVelocity() const;
  void PlaySound(const platform::AudioClip* clip);
  void PlayLandingSound();
  void PlayJumpSound();
  void ProgressStepCycle(float speed);
  void PlayFootStepAudio();
  void UpdateCameraPosition(float speed);

  CurveControlledBob m_HeadBob;
  LerpControlledBob m_JumpBob;
  FOVKick m_FovKick;
  platform::CollisionFlags m_CollisionFlags = platform::CollisionFlags::None;
  bool m_HasMoved = false;  // the capsule has made its first move
};

}  // namespace barrage
