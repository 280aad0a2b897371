// The capsule mover: recovery from overlaps, then up (step offset), across and down passes of
// collide-and-slide with Bullet convex sweeps, keeping skinWidth from every surface.
#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FloatMath.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"

namespace platform {

// Registers center itself instead of calling Base<Collider>() as the other colliders do, so
// isTrigger is not among the fields listed here. Velocity goes in as State, apart from the tunable
// fields.
void CharacterController::Describe(ClassBuilder<CharacterController>& c) {
  c.Field("center", &CharacterController::center_)
      .Field("radius", &CharacterController::radius_)
      .Field("height", &CharacterController::height_)
      .Field("slopeLimit", &CharacterController::slopeLimit_)
      .Field("stepOffset", &CharacterController::stepOffset_)
      .Field("skinWidth", &CharacterController::skinWidth_)
      .Field("minMoveDistance", &CharacterController::minMoveDistance_)
      .State("velocity", &CharacterController::velocity_);
}

// Radius and height go through ShapeChanged because the built shape depends on them. Skin width,
// slope limit and step offset need no such call: the mover reads them afresh on every Move.
void CharacterController::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CharacterController::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

// The sweep runs to its end first and only collects hits; callbacks are delivered afterwards, when
// they are free to change or destroy objects.
CollisionFlags CharacterController::Move(const Vector3& motion) {
  auto* system = GetWorld().GetSystem<PhysicsSystem>();
  // A nested Move gets the flags of the outer one, whose sweep is already done, and leaves
  // position and velocity alone.
  if (moving_) {
    LogOnce("CharacterController.Move", "Move called from inside its own hit callback is ignored");
    return flags_;
  }
  if (!system || !IsActiveAndEnabled()) return CollisionFlags::None;
  std::vector<ControllerHit> hits;
  moving_ = true;
  // Velocity comes from where the object really went, not from what was asked: a request of 0.1
  // that a wall cuts to 0.04 in a frame of 0.02 gives 2 units per second, not 5. A zero frame time
  // gives zero velocity instead of a division by zero.
  const Vector3 before = gameObject()->Position();
  flags_ = system->MoveController(this, motion, hits);
  const double dt = GetWorld().DeltaTime();
  velocity_ = dt > 0 ? (gameObject()->Position() - before) / static_cast<float>(dt) : Vector3{};
  // A callback may destroy this controller or its object, so both are held by handle and tested
  // before each hit is delivered.
  const Handle<CharacterController> self(this);
  const Handle<GameObject> object(gameObject());
  for (const ControllerHit& hit : hits) {
    if (!self || !object) break;
    // The component list is copied as handles for each hit, since a callback that adds or removes
    // components would upset a loop running over the live list.
    std::vector<Handle<Component>> receivers;
    for (const auto& c : object->Components()) receivers.emplace_back(c.get());
    for (const Handle<Component>& h : receivers)
      if (Component* c = h.Get()) c->OnControllerColliderHit(hit);
  }
  // The controller may be gone by now, so its members are touched only while the handle still
  // resolves.
  if (self) moving_ = false;
  return self ? flags_ : CollisionFlags::None;
}

namespace phys {
namespace {

bool SameOrBelow(const GameObject* o, const GameObject* root) {
  return o == root || o->IsChildOf(root);
}

// Filters what the capsule meets: solid colliders whose layers meet the capsule's, not its own.
struct MoverFilter {
  const Impl* impl;
  const ColliderRec* self;
  // First filter, on whole collision objects. The ignore mask holds one bit per layer: for a layer
  // 3 object the mask is shifted right by 3, and a set lowest bit means the pair is skipped.
  bool Accepts(const ObjRec* o) const {
    if (!o || o->ghost || o == &self->obj || o->trigger) return false;
    if ((impl->ignore[self->obj.layer] >> o->layer) & 1u) return false;
    return true;
  }
  // Second filter, once the child shape has been resolved to its collider. It also rejects
  // colliders on the controller's own object or on its descendants, which would otherwise block
  // the capsule.
  bool AcceptsCollider(const ColliderRec* rec) const {
    return rec && !rec->collider->IsTrigger() && !SameOrBelow(rec->object, self->object);
  }
};

struct SweepHit {
  bool hit = false;
  btScalar fraction = 1;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 1, 0};
  ColliderRec* collider = nullptr;
};

struct MoverSweep : btCollisionWorld::ConvexResultCallback {
  MoverFilter filter;
  SweepHit best;
  explicit MoverSweep(MoverFilter f) : filter(f) {}
  // Replaces Bullet's group and mask test entirely, so MoverFilter alone decides which objects are
  // swept against.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accepts(static_cast<const ObjRec*>(
        static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* rec = filter.impl->ColliderAt(r.m_hitCollisionObject, child);
    // Returning the current closest fraction leaves the sweep's limit as it was, so a rejected
    // collider cannot hide an accepted one farther along.
    if (!filter.AcceptsCollider(rec) || r.m_hitFraction >= best.fraction)
      return m_closestHitFraction;
    best.hit = true;
    best.fraction = r.m_hitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best.point = r.m_hitPointLocal;
    best.normal = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    best.collider = rec;
    return r.m_hitFraction;
  }
};

// The point of deepest intrusion into the gap the capsule keeps (distance below `gap`).
struct Penetration : btCollisionWorld::ContactResultCallback {
  // Raising the closest-distance threshold to the gap makes Bullet report surfaces that are near
  // but not yet touching, which is what lets the skin be restored before there is a real overlap.
  MoverFilter filter;
  const btCollisionObject* selfObject;
  btScalar gap;
  btScalar depth = 0;
  btVector3 push{0, 0, 0};
  Penetration(MoverFilter f, const btCollisionObject* s, btScalar keep)
      : filter(f), selfObject(s), gap(keep) {
    m_closestDistanceThreshold = keep;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accepts(static_cast<const ObjRec*>(
        static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer()));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet may hand over the pair in either order, so the capsule's side is found by comparing
    // objects, and the child index is taken from the opposite side.
    const bool selfIsA = w0->getCollisionObject() == selfObject;
    const btCollisionObject* other = selfIsA ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderRec* rec = filter.impl->ColliderAt(other, selfIsA ? index1 : index0);
    if (!filter.AcceptsCollider(rec)) return 0;
    // A loose body that came onto the capsule (a coin falling on the player) does not shove it
    // aside: the step pushes the body off the capsule instead, and both hear the touch.
    if (rec->body && !rec->body->rb->IsKinematic()) return 0;
    // With a gap of 0.08, a surface 0.03 away is 0.05 too close, and one overlapping by 0.02
    // (distance -0.02) is 0.10 too close.
    const btScalar d = gap - cp.getDistance();
    if (d > depth) {
      depth = d;
      // Bullet's normal points from B towards A, so it is negated when the capsule is B; push then
      // leads away from the obstacle in both cases.
      push = selfIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }
};

// The pass changes how Slide treats a surface: Down stops on walkable ground, Across flattens
// normals to the horizontal, and Up does neither.
enum class Pass { Up, Across, Down };

// Carries out one move and is then discarded. Slide advances a local position, Touch gathers flags
// and hits along the way, and Place writes the position back to the collision object.
class Mover {
 public:
  Mover(Impl& impl, ColliderRec* rec, CharacterController* cc, std::vector<ControllerHit>& hits)
      : impl_(impl), rec_(rec), cc_(cc), hits_(hits), filter_{&impl, rec} {}

  // Lifts by the step offset, moves across, then gives the lift back. A grounded capsule with step
  // offset 0.3 and motion (0.1, -0.05, 0) goes up 0.3, across 0.1 and down 0.35, ending on top of
  // a low step if one was in the way.
  CollisionFlags Run(const Vector3& motion) {
    btVector3 pos = rec_->own->getWorldTransform().getOrigin();
    // Still the result of the previous Move, because the controller's flags are replaced only
    // after this run returns.
    const bool wasGrounded = cc_->IsGrounded();
    // A floor of 0.001 keeps the gap positive even when skinWidth is set to zero.
    skin_ = std::max(btScalar(cc_->SkinWidth()), btScalar(1e-3));
    KeepClear(pos);
    const btVector3 m = ToBt(motion);
    const btVector3 up(0, 1, 0);
    const btScalar vertical = m.dot(up);
    const btVector3 across = m - up * vertical;
    // A surface's upward normal component equals the cosine of its slope, so a limit of 45 degrees
    // becomes a minimum of about 0.7071.
    cosSlope_ = Cos(std::clamp(cc_->SlopeLimit(), 0.0f, 90.0f) * kDeg2Rad);
    // Only a grounded capsule moving sideways gets the step lift; one in the air is not raised
    // onto ledges.
    const bool stepping = wasGrounded && across.length2() > 1e-12 && cc_->StepOffset() > 0;
    const btScalar stepUp = stepping ? btScalar(cc_->StepOffset()) : 0;

    const btScalar upWanted = stepUp + std::max(vertical, btScalar(0));
    btScalar upDone = 0;
    if (upWanted > 0) {
      const btVector3 before = pos;
      pos = Slide(pos, up * upWanted, Pass::Up);
      upDone = (pos - before).dot(up);
    }
    if (across.length2() > 1e-12) pos = Slide(pos, across, Pass::Across);
    // Only lift that was really gained is given back, and never more than the step part. With step
    // 0.3 and upward motion 0.2, a free rise of 0.5 returns 0.3 and keeps 0.2; under a ceiling
    // that stops the rise at 0.1, just 0.1 is returned.
    const btScalar stepBack = std::min(stepUp, std::max(upDone, btScalar(0)));
    const btScalar down = stepBack + std::max(-vertical, btScalar(0));
    if (down > 0) pos = Slide(pos, -up * down, Pass::Down);
    // KeepClear tests the collision object itself, so the new position must be placed before the
    // last recovery.
    Place(pos);
    KeepClear(pos);
    const btScalar length = m.length();
    // Touch knows only the current pass, so the direction and length of the whole move are filled
    // in here.
    for (ControllerHit& h : hits_) {
      h.moveDirection = length > 0 ? FromBt(m / length) : Vector3{};
      h.moveLength = length;
    }
    return flags_;
  }

 private:
  // Both ends use the identity rotation, which keeps the capsule upright. The record's shape must
  // be convex, as the cast is unchecked.
  SweepHit Sweep(const btVector3& from, const btVector3& to) {
    MoverSweep cb(filter_);
    const btConvexShape* shape = static_cast<const btConvexShape*>(rec_->shape.get());
    impl_.world.convexSweepTest(shape, btTransform(btQuaternion::getIdentity(), from),
                                btTransform(btQuaternion::getIdentity(), to), cb, 0);
    return cb.best;
  }

  // Pushes the capsule out of anything it overlaps, and back to skinWidth from what is nearer.
  void KeepClear(btVector3& pos) {
    // Each round cures only the deepest intrusion, and that push may bring the capsule too close
    // to something else, hence the repeats. Eight rounds bound the work when it is wedged between
    // surfaces.
    for (int i = 0; i < 8; ++i) {
      Penetration cb(filter_, rec_->own.get(), skin_);
      impl_.world.contactTest(rec_->own.get(), cb);
      if (cb.depth <= btScalar(1e-4) || cb.push.length2() < btScalar(1e-12)) return;
      // The extra 0.0001 carries the capsule just past the wanted gap, so the same contact does
      // not come up again from rounding.
      pos += cb.push.normalized() * (cb.depth + btScalar(1e-4));
      Place(pos);
    }
  }

  // Transform, interpolation transform, bounding box and the record's cached copy change together;
  // with a stale box, broadphase tests would look in the old place.
  void Place(const btVector3& pos) {
    btCollisionObject* co = rec_->own.get();
    const btTransform t(btQuaternion::getIdentity(), pos);
    co->setWorldTransform(t);
    co->setInterpolationWorldTransform(t);
    impl_.world.updateSingleAabb(co);
    rec_->world = t;
  }

  // Moves by `delta`, sliding along what it meets; returns the new centre.
  btVector3 Slide(btVector3 pos, btVector3 delta, Pass pass) {
    for (int iteration = 0; iteration < 4; ++iteration) {
      const btScalar len = delta.length();
      if (len < btScalar(1e-6)) break;
      const btVector3 dir = delta / len;
      // Sweeps one skin width farther than the motion, so a surface just past its end is found and
      // the gap to it is kept.
      const SweepHit hit = Sweep(pos, pos + dir * (len + skin_));
      if (!hit.hit) {
        pos += delta;
        break;
      }
      // A missing normal is taken as facing straight back, and one pointing along the motion is
      // flipped, so the slide below can rely on n opposing dir.
      btVector3 n = hit.normal.length2() > 0 ? hit.normal.normalized() : -dir;
      if (n.dot(dir) > 0) n = -n;
      // Stop where the gap along the surface normal is skinWidth.
      const btScalar travelled = hit.fraction * (len + skin_);
      // Head on, the capsule stops one skin short. When facing is 0.5 it stops two skins short
      // along the path, which is still one skin along the normal. The floor of 0.05 caps this at
      // twenty skins for grazing hits.
      const btScalar facing = std::max(-dir.dot(n), btScalar(0.05));
      const btScalar move = std::clamp(travelled - skin_ / facing, btScalar(0), len);
      pos += dir * move;
      Touch(hit, pos, n);
      // The small margin lets a slope exactly at the limit count as walkable despite rounding.
      const bool walkable = n.y() >= cosSlope_ - btScalar(1e-4);
      if (pass == Pass::Down && walkable) break;  // standing on it
      btVector3 rest = dir * (len - move);
      if (pass == Pass::Across) {
        // Across, everything is a wall: slopes and steps are climbed by the up and down passes,
        // so nothing steeper than the slope limit or higher than the step offset is.
        const btVector3 flat(n.x(), 0, n.z());
        if (flat.length2() > btScalar(1e-12)) n = flat.normalized();
      }
      const btScalar into = rest.dot(n);
      // Removes only the part heading into the surface: (0.3, 0, 0.4) against normal (-1, 0, 0)
      // leaves (0, 0, 0.4) for the next round.
      if (into < 0) rest -= n * into;
      // A near-vertical normal is not flattened above, so height that the slide adds is dropped
      // here to keep this pass level.
      if (pass == Pass::Across) rest.setY(0);
      delta = rest;
    }
    return pos;
  }

  // The height of the contact relative to the centre picks the flag, whatever the normal: with a
  // half segment of 0.5, a point 0.8 below the centre is Below and one 0.2 below is Sides.
  void Touch(const SweepHit& hit, const btVector3& pos, const btVector3& normal) {
    const btScalar band = rec_->dims.halfSegment;
    const btScalar h = hit.point.y() - pos.y();
    if (h < -band)
      flags_ |= CollisionFlags::Below;
    else if (h > band)
      flags_ |= CollisionFlags::Above;
    else
      flags_ |= CollisionFlags::Sides;
    Collider* other = hit.collider->collider;
    // Flags build up on every touch, but a collider is reported once per move, with the point and
    // normal of its first touch.
    for (const ControllerHit& existing : hits_)
      if (existing.collider == other) return;
    ControllerHit h2;
    h2.controller = cc_;
    h2.collider = other;
    h2.rigidbody = hit.collider->body ? hit.collider->body->rb : nullptr;
    h2.gameObject = hit.collider->object;
    h2.point = FromBt(hit.point);
    h2.normal = FromBt(normal);
    hits_.push_back(h2);
    // Remembers touched dynamic bodies on the record; the list is emptied when the next accepted
    // move begins.
    if (hit.collider->body && !hit.collider->body->rb->IsKinematic())
      rec_->touched.emplace_back(other);
  }

  Impl& impl_;
  ColliderRec* rec_;
  CharacterController* cc_;
  std::vector<ControllerHit>& hits_;
  MoverFilter filter_;
  CollisionFlags flags_ = CollisionFlags::None;
  btScalar skin_ = btScalar(0.08);
  btScalar cosSlope_ = btScalar(0.7071);
};

}  // namespace
}  // namespace phys

CollisionFlags PhysicsSystem::MoveController(CharacterController* cc, const Vector3& motion,
                                             std::vector<ControllerHit>& hits) {
  phys::Impl& m = Internals();
  m.Sync();
  m.PrepareQuery();
  phys::ColliderRec* rec = cc->rec_;
  if (!rec || !rec->own) return CollisionFlags::None;
  // A tiny motion keeps the previous flags, so a resting capsule stays grounded. No hits are
  // produced, and the touched list is left as it was.
  if (motion.Magnitude() < cc->MinMoveDistance()) return cc->Flags();
  rec->touched.clear();
  const btVector3 before = rec->own->getWorldTransform().getOrigin();
  phys::Mover mover(m, rec, cc, hits);
  const CollisionFlags flags = mover.Run(motion);
  const btVector3 after = rec->own->getWorldTransform().getOrigin();
  GameObject* o = rec->object;
  // The displacement is added instead of copying the capsule's centre, because the centre is
  // offset from the object's position by `center`.
  o->SetPosition(o->Position() + phys::FromBt(after - before));
  // Takes over the version left by SetPosition, so the record is level with the transform the
  // mover itself has just written.
  rec->version = o->TransformVersion();
  return flags;
}

}  // namespace platform
