// Rigid bodies: settings, velocities and forces on the Bullet body behind them.
#include "platform/physics/Rigidbody.h"

#include <array>
#include <cmath>

#include "platform/content/JsonReader.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

namespace {

// Keeps a body's settings in plain fields and, while rec_ is set, passes velocities and forces on
// to the Bullet body in that record. OnEnable registers the component with the physics system;
// OnDisable and the destructor unregister it. Without a record, settings are still stored, but
// velocity and force calls do nothing. Changes of mass and of kinematic state are flagged to the
// system through MarkBodyChanged, while gravity and constraints are written to the Bullet body at
// once.
const EnumNames<RigidbodyConstraints> kConstraintNames[] = {
    {RigidbodyConstraints::None, "None"},
    {RigidbodyConstraints::FreezePositionX, "FreezePositionX"},
    {RigidbodyConstraints::FreezePositionY, "FreezePositionY"},
    {RigidbodyConstraints::FreezePositionZ, "FreezePositionZ"},
    {RigidbodyConstraints::FreezeRotationX, "FreezeRotationX"},
    {RigidbodyConstraints::FreezeRotationY, "FreezeRotationY"},
    {RigidbodyConstraints::FreezeRotationZ, "FreezeRotationZ"},
    {RigidbodyConstraints::FreezePosition, "FreezePosition"},
    {RigidbodyConstraints::FreezeRotation, "FreezeRotation"},
    {RigidbodyConstraints::FreezeAll, "FreezeAll"},
};

// Multiplies component by component: (3, 4, 5) with factor (1, 0, 1) gives (3, 0, 5), so a 0 in
// the factor drops that axis.
btVector3 Mask(const btVector3& v, const btVector3& factor) {
  return v * factor;
}

}  // namespace

bool FieldCodec<RigidbodyConstraints>::Load(const Json& j, RigidbodyConstraints& out,
                                            LoadContext& ctx) {
  if (j.is_number_integer()) {
    uint32_t bits = 0;
    if (!FieldCodec<uint32_t>::Load(j, bits, ctx)) return false;
    // 126 is the sum of the six single-axis bits, 2 to 64. Bit 0 is not among them, so 1 is
    // refused just as 128 is, while 14 passes.
    if ((bits & ~uint32_t{126}) != 0)
      return ctx.Fail("constraints " + std::to_string(bits) + " has bits outside FreezeAll (126)");
    out = static_cast<RigidbodyConstraints>(bits);
    return true;
  }
  if (!j.is_array())
    return ctx.Fail("expected an integer or an array of constraint names, found " +
                    JsonTypeName(j));
  uint32_t bits = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    const auto step = ctx.At(i);
    RigidbodyConstraints one = RigidbodyConstraints::None;
    if (!ReadEnum(j[i], one, kConstraintNames, "constraint", ctx)) return false;
    // Names combine by OR, so repeats and overlaps do no harm: FreezePositionX with FreezeRotation
    // gives 2 | 112 = 114. An empty array gives None, and a bad name returns before out is
    // touched.
    bits |= static_cast<uint32_t>(one);
  }
  out = static_cast<RigidbodyConstraints>(bits);
  return true;
}

// Written as the integer whichever form was loaded; Load takes that form back.
Json FieldCodec<RigidbodyConstraints>::Dump(const RigidbodyConstraints& v, const DumpContext&) {
  return static_cast<uint32_t>(v);
}

void Rigidbody::Describe(ClassBuilder<Rigidbody>& c) {
  c.Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("constraints", &Rigidbody::constraints_);
}

Rigidbody::~Rigidbody() {
  if (rec_) rec_->system->Unregister(this);
}

void Rigidbody::OnEnable() {
  if (auto* s = GetWorld().GetSystem<PhysicsSystem>()) s->Register(this);
}

void Rigidbody::OnDisable() {
  if (rec_) rec_->system->Unregister(this);
}

void Rigidbody::SetMass(float mass) {
  // Written as a negation so that NaN is refused too; the old mass then stays.
  if (!(mass > 0)) {
    LogOnce("Rigidbody.SetMass", "a mass must be above 0");
    return;
  }
  mass_ = mass;
  if (rec_) rec_->system->MarkBodyChanged(this);
}

void Rigidbody::SetUseGravity(bool use) {
  useGravity_ = use;
  if (!rec_) return;
  // Gravity is held per body, so a zero vector switches it off for this one alone. The body is
  // then woken, since a sleeping one would not start to fall.
  rec_->body->setGravity(use ? rec_->system->Internals().gravity : btVector3(0, 0, 0));
  rec_->body->activate(true);
}

void Rigidbody::SetKinematic(bool kinematic) {
  if (isKinematic_ == kinematic) return;
  isKinematic_ = kinematic;
  if (rec_) rec_->system->MarkBodyChanged(this);
}

void Rigidbody::SetConstraints(RigidbodyConstraints k) {
  constraints_ = k;
  if (!rec_) return;
  btRigidBody* body = rec_->body.get();
  // Bullet scales motion by these factors, 0 for frozen and 1 for free. FreezePosition |
  // FreezeRotationY (14 | 32 = 46) gives linear (0, 0, 0) and angular (1, 0, 1).
  const btVector3 linear(Has(k, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                         Has(k, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                         Has(k, RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
  const btVector3 angular(Has(k, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                          Has(k, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                          Has(k, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1);
  body->setLinearFactor(linear);
  body->setAngularFactor(angular);
  // New factors leave the current velocity as it is, so without this the body would go on drifting
  // along an axis just frozen.
  body->setLinearVelocity(Mask(body->getLinearVelocity(), linear));
  body->setAngularVelocity(Mask(body->getAngularVelocity(), angular));
  // Forces already gathered for the next step lose their frozen parts too.
  const btVector3 force = Mask(body->getTotalForce(), linear);
  const btVector3 torque = Mask(body->getTotalTorque(), angular);
  // This zeroes both the force and the torque sums, so both must be read before it and added again
  // after it.
  body->clearForces();
  body->applyCentralForce(force);
  body->applyTorque(torque);
}

Vector3 Rigidbody::Velocity() const {
  return rec_ ? phys::FromBt(rec_->body->getLinearVelocity()) : Vector3{};
}

void Rigidbody::SetVelocity(const Vector3& v) {
  if (!rec_ || isKinematic_) return;
  btRigidBody* body = rec_->body.get();
  // Bullet stores a velocity as given, without applying the factor, so the frozen axes are masked
  // here.
  body->setLinearVelocity(Mask(phys::ToBt(v), body->getLinearFactor()));
  body->activate(true);
}

void Rigidbody::SetAngularVelocity(const Vector3& v) {
  if (!rec_ || isKinematic_) return;
  btRigidBody* body = rec_->body.get();
  body->setAngularVelocity(Mask(phys::ToBt(v), body->getAngularFactor()));
  body->activate(true);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
  if (!rec_) return gameObject()->Position();
  // The body frame is the centre of mass; before the first sync it may not be placed yet.
  rec_->system->Sync();
  return phys::FromBt(rec_->body->getWorldTransform().getOrigin());
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!rec_ || isKinematic_) return;
  btRigidBody* body = rec_->body.get();
  const btVector3 f = phys::ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body->applyCentralForce(f);
      break;
    case ForceMode::Acceleration:
      // Bullet divides a force by the mass, and multiplying by it first cancels that out. With
      // mass 2 and a value of 10, Force adds 10 · 0.02 / 2 = 0.1 at the next step, and
      // Acceleration adds 0.2.
      body->applyCentralForce(f * mass_);
      break;
    case ForceMode::Impulse:
      body->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // Sets the velocity directly, so it needs the mask; the apply calls above scale by the
      // linear factor themselves.
      body->setLinearVelocity(body->getLinearVelocity() + Mask(f, body->getLinearFactor()));
      break;
  }
  body->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  AddForce(gameObject()->TransformDirection(force), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
  if (!rec_ || isKinematic_) return;
  rec_->system->Sync();
  btRigidBody* body = rec_->body.get();
  // Bullet wants the point relative to the centre of mass, not in world space. The Sync above
  // makes that origin current if the object was moved since the last step.
  const btVector3 arm = phys::ToBt(position) - body->getWorldTransform().getOrigin();
  const btVector3 f = phys::ToBt(force);
  switch (mode) {
    case ForceMode::Force:
      body->applyForce(f, arm);
      break;
    case ForceMode::Acceleration:
      body->applyForce(f * mass_, arm);
      break;
    case ForceMode::Impulse:
      body->applyImpulse(f, arm);
      break;
    case ForceMode::VelocityChange:
      // Goes in as an impulse times mass, so the centre of mass gains exactly f while the arm
      // still adds spin.
      body->applyImpulse(f * mass_, arm);
      break;
  }
  body->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!rec_ || isKinematic_) return;
  btRigidBody* body = rec_->body.get();
  const btVector3 t = phys::ToBt(torque);
  switch (mode) {
    case ForceMode::Force:
      body->applyTorque(t);
      break;
    case ForceMode::Acceleration:
      // Bullet multiplies a torque by the inverse inertia, so t is first multiplied by the inertia
      // itself. A zero determinant means the tensor cannot be inverted, and the call then adds no
      // torque.
      if (body->getInvInertiaTensorWorld().determinant() != 0)
        body->applyTorque(body->getInvInertiaTensorWorld().inverse() * t);
      break;
    case ForceMode::Impulse:
      body->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      body->setAngularVelocity(body->getAngularVelocity() + Mask(t, body->getAngularFactor()));
      break;
  }
  body->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
  if (!rec_ || isKinematic_ || !(radius > 0)) return;
  const Vector3 com = WorldCenterOfMass();
  const float distance = Vector3::Distance(com, position);
  if (distance >= radius) return;
  const Vector3 from{position.x, position.y - upwardsModifier, position.z};
  // With position at the origin, upwardsModifier 4 and the centre of mass at (3, 0, 0), from is
  // (0, -4, 0) and the direction (0.6, 0.8, 0). The distance is still 3, so force 10 and radius 6
  // give a size of 5 and a push of (3, 4, 0).
  const Vector3 direction = (com - from).Normalized();
  if (direction.SqrMagnitude() == 0) return;
  AddForce(direction * (force * (1 - distance / radius)), mode);
}

bool Rigidbody::IsSleeping() const {
  // A body outside the simulation counts as not sleeping.
  return rec_ && !rec_->body->isActive();
}

}  // namespace platform
