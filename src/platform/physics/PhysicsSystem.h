// The physics engine system of a World: owns the Bullet world, keeps bodies, colliders and the
// capsule movers in step with their objects, runs the fixed step and dispatches its notifications.
//
// Each fixed step (World's fixed phase, after the components' FixedUpdate):
//   1. Sync: colliders and bodies switched on or off since the last step join or leave; objects
//      whose transforms game code moved are teleported; layer changes take effect.
//   2. Drag is applied to every awake dynamic body.
//   3. One Bullet step of 0.02 s. Right after its collision detection, before it resolves the
//      contacts, the contact lists are walked: pairs that started touching are recorded with their
//      points and the bodies' velocities at that moment.
//   4. Awake bodies' positions and rotations are written back to their objects.
// AfterFixedStep then calls OnCollisionEnter / OnTriggerEnter for the recorded pairs, in the order
// Bullet found them. Callbacks may remove objects, switch colliders and add bodies: all of that
// lands in the next Sync. Game code reaches this system through Physics (Physics.h) and the
// components; tests and the benchmark may drive it directly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"

namespace platform {

class Collider;
class Rigidbody;
class CharacterController;

namespace phys {
struct Impl;
}  // namespace phys

class PhysicsSystem : public System {
 public:
  explicit PhysicsSystem(World& world);
  ~PhysicsSystem() override;

  // The system of the current World (asserts that there is one).
  static PhysicsSystem& Current();

  void FixedStep(double dt) override;
  void AfterFixedStep() override;
  void OnSceneUnloaded() override;

  bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
               int32_t layerMask, QueryTriggers triggers);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int32_t layerMask,
                                       QueryTriggers triggers);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                  float maxDistance, int32_t layerMask, QueryTriggers triggers);

  Vector3 Gravity() const;
  void SetGravity(const Vector3& gravity);
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore);
  bool IgnoresLayerCollision(int layerA, int layerB) const;
  // Applies the "physics" settings. The system applies Physics::ContentSettings() when it is made
  // and again whenever a scene is unloaded, if they changed since it last applied them.
  void ApplySettings(const PhysicsSettings& settings);

  // Brings Bullet up to date with the objects now (steps and queries do this themselves).
  void Sync();

  // Counts, for tests and the benchmark.
  int BodyCount() const;

  // --- used by the components ---
  void Register(Rigidbody* body);
  void Unregister(Rigidbody* body);
  void Register(Collider* collider);
  void Unregister(Collider* collider);
  void MarkShapeChanged(Collider* collider);
  void MarkBodyChanged(Rigidbody* body);
  CollisionFlags MoveController(CharacterController* controller, const Vector3& motion,
                                std::vector<ControllerHit>& hits);
  phys::Impl& Internals() { return *impl_; }

 private:
  std::unique_ptr<phys::Impl> impl_;
};

}  // namespace platform
