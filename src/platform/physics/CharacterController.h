// The capsule mover: an upright capsule moved by game code, that slides along what it meets,
// climbs steps up to stepOffset, does not walk up slopes steeper than slopeLimit, and never sinks
// into surfaces.
//
// Move(motion) sweeps the capsule through the world (solid colliders whose layers meet the
// object's layer; triggers are passed through and report OnTriggerEnter as usual). It keeps a gap
// of skinWidth to every surface, and a capsule that starts inside geometry is first pushed out.
// The object's position follows the capsule; moving the object's transform teleports it. At the
// end of each Move, every component on the object gets OnControllerColliderHit once for each
// collider the capsule touched. Dynamic bodies are not pushed by the capsule itself (game code
// pushes them from OnControllerColliderHit) but collide with it as with a solid; a dynamic body
// touched by the capsule reports OnCollisionEnter as with any contact.
//
// The capsule is a collider (Kind() == Shape::Controller): rays, casts and overlaps see it, under
// the object's layer. Its centre is `center` in the object's own axes; it stays upright whatever
// the object's rotation.
//
// Content fields: center ([0,0,0]), radius (0.5), height (2), slopeLimit (45, degrees),
// stepOffset (0.3), skinWidth (0.08), minMoveDistance (0.001).
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace platform {

class CharacterController : public Collider {
 public:
  // Moves by `motion` (world units); returns where the capsule touched something.
  CollisionFlags Move(const Vector3& motion);
  // Whether the last Move touched something below the capsule.
  bool IsGrounded() const { return Any(flags_ & CollisionFlags::Below); }
  CollisionFlags Flags() const { return flags_; }
  // The last Move's actual displacement divided by the frame time it ran in.
  const Vector3& Velocity() const { return velocity_; }

  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  float SlopeLimit() const { return slopeLimit_; }
  void SetSlopeLimit(float degrees) { slopeLimit_ = degrees; }
  float StepOffset() const { return stepOffset_; }
  void SetStepOffset(float offset) { stepOffset_ = offset; }
  float SkinWidth() const { return skinWidth_; }
  void SetSkinWidth(float width) { skinWidth_ = width; }
  float MinMoveDistance() const { return minMoveDistance_; }
  void SetMinMoveDistance(float distance) { minMoveDistance_ = distance; }

  Shape Kind() const override { return Shape::Controller; }
  static void Describe(ClassBuilder<CharacterController>& c);

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  float slopeLimit_ = 45;
  float stepOffset_ = 0.3f;
  float skinWidth_ = 0.08f;
  float minMoveDistance_ = 0.001f;

  CollisionFlags flags_ = CollisionFlags::None;
  Vector3 velocity_{};
  bool moving_ = false;  // inside Move: a hit callback's own Move is refused
};

}  // namespace platform
