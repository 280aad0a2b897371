// What a physics notification carries: a contact's points, the other collider and body, the
// relative velocity; the capsule mover's collision flags and its per-collider hit.
//
// Contact and trigger notifications are collected during a fixed step and dispatched right after
// it (World's after-step phase), never from inside Bullet. The pointers in these structs are valid
// for the duration of the callback; an object removed by the callback stays alive until the end of
// the frame, so later callbacks of the same dispatch still see it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Collider;
class Rigidbody;
class GameObject;
class CharacterController;

struct ContactPoint {
  Vector3 point;         // world position of the contact
  Vector3 normal;        // unit normal, pointing from the other collider towards this one
  float separation = 0;  // distance between the surfaces; negative when they overlap
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// Passed to Component::OnCollisionEnter of the components on both objects of a new contact.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body (on it or its nearest ancestor)
  GameObject* gameObject = nullptr;  // the other body's object, or the other collider's own
                                     // object when it has no body
  // The other body's velocity minus this body's, both taken before the step resolved the
  // contact: its length is the speed the two met with (a falling crate's landing speed).
  Vector3 relativeVelocity;
  std::vector<ContactPoint> contacts;  // at least one
};

// Where the capsule mover touched something during a Move (bit set).
enum class CollisionFlags : uint32_t {
  None = 0,
  Sides = 1,  // the capsule's straight middle part
  Above = 2,  // its top cap
  Below = 4,  // its bottom cap: standing on something
};
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
inline CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
  return a = a | b;
}
constexpr bool Any(CollisionFlags f) {
  return f != CollisionFlags::None;
}

// Passed to Component::OnControllerColliderHit of every component on the mover's object, once per
// collider the capsule touched during one Move, at the end of that Move (outside Bullet).
struct ControllerHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;      // the collider touched
  Rigidbody* rigidbody = nullptr;    // its body, or nullptr
  GameObject* gameObject = nullptr;  // the collider's own object
  Vector3 point;                     // world point of the touch
  Vector3 normal;                    // surface normal at that point, pointing towards the capsule
  Vector3 moveDirection;             // direction of the whole Move
  float moveLength = 0;              // length of the whole Move
};

}  // namespace platform
