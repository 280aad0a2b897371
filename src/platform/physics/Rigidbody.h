// A rigid body on an object: mass, drag, gravity, kinematic or dynamic, velocities, forces and
// per-axis freezes. Its colliders are the enabled colliders on its object and on children that have
// no body of their own nearer to them (a compound body).
//
// Semantics the game relies on (fixed step 0.02 s, one Bullet step per fixed step):
//   - AddForce in Force mode adds F·0.02/mass to the velocity at the next fixed step only;
//     Acceleration adds F·0.02; Impulse adds F/mass at once; VelocityChange adds F at once.
//   - Linear drag: v ← v·max(0, 1 − drag·0.02) each step (angular drag likewise), applied by this
//     layer before the step's forces; a drag of 50 stops a body dead.
//   - A frozen position axis never changes by physics (forces, gravity, contacts, velocity writes).
//   - Moving the object's transform teleports the body (velocity kept); after each step the body's
//     motion is written back to the object, and its children follow.
//   - The body's centre of mass is its collider's centre (the average of its colliders' centres,
//     weighted by volume, for a compound body).
//
// Content fields: mass (1), drag (0), angularDrag (0.05), useGravity (true), isKinematic (false),
// constraints (an integer bit set or a list of names, see RigidbodyConstraints).
#pragma once

#include <cstdint>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

namespace phys {
struct Impl;
struct BodyRec;
}  // namespace phys
class PhysicsSystem;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Freezes by axis, with the bit values content may give as an integer.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr bool Has(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

// Content: an integer bit set (14 = FreezePosition) or an array of the names above, e.g.
// ["FreezePositionX", "FreezeRotation"].
template <>
struct FieldCodec<RigidbodyConstraints> {
  static bool Load(const Json& j, RigidbodyConstraints& out, LoadContext& ctx);
  static Json Dump(const RigidbodyConstraints& v, const DumpContext&);
  static void Remap(RigidbodyConstraints&, const CloneMap&) {}
};

class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  float Drag() const { return drag_; }
  void SetDrag(float drag) { drag_ = drag; }
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag) { angularDrag_ = drag; }
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // A kinematic body is moved only by its transform; it pushes dynamic bodies but is not pushed.
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  RigidbodyConstraints Constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);

  // World-space velocity in units per second; zero while the body is not in the simulation
  // (object inactive, template). A write to a frozen axis is dropped.
  Vector3 Velocity() const;
  void SetVelocity(const Vector3& velocity);
  void SetAngularVelocity(const Vector3& velocity);
  // The centre of mass in world space.
  Vector3 WorldCenterOfMass() const;

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // A force given in the object's own axes.
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // A force at a world point: also turns the body about its centre of mass.
  void AddForceAtPosition(const Vector3& force, const Vector3& position,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  // The explosion push: from the centre towards the body's centre of mass, of size
  // force·(1 − d/radius) where d is the distance of the centre of mass from `position`; nothing
  // when d ≥ radius (or radius ≤ 0). For the direction only, the centre is taken `upwardsModifier`
  // units lower (−1 puts it one unit above `position`). Applied at the centre of mass in `mode`.
  void AddExplosionForce(float force, const Vector3& position, float radius,
                         float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassBuilder<Rigidbody>& c);

 private:
  friend class PhysicsSystem;
  friend struct phys::Impl;

  float mass_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;

  phys::BodyRec* rec_ = nullptr;  // set while the body is in the simulation
};

}  // namespace platform
