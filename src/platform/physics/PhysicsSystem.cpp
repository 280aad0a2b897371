// The physics system: registration of components, keeping Bullet in step with the objects, the
// fixed step, and contact and trigger notifications.
//
// Sections: pair filter - construction and settings - registration - building Bullet objects -
// sync - the step - contacts - dispatch.
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/content/AssetLoaders.h"
#include "platform/core/Check.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/render/Mesh.h"

namespace platform {

namespace phys {
namespace {

// BuildOwn and BuildBody both set this friction. By default Bullet multiplies the frictions of the
// two objects in a contact, so 0.6 against 0.6 acts as 0.36.
constexpr btScalar kFriction = btScalar(0.6);
// Bullet lets a body fall asleep when its linear and angular speeds both stay below these
// thresholds for a while.
constexpr btScalar kSleepLinear = btScalar(0.1);
constexpr btScalar kSleepAngular = btScalar(0.1);

const ObjRec* ObjOf(const btCollisionObject* co) {
  return static_cast<const ObjRec*>(co->getUserPointer());
}

// Names what a Bullet object stands for to the user pointer; for a solid object of one collider,
// that collider's creation order to the user index: the contact walk reads it without leaving the
// Bullet object; and for an object of one collider whose frame is the object's own, the
// collider's query record to the user index 2, which queries read instead of the records.
void Tag(btCollisionObject* co, ObjRec* obj) {
  co->setUserPointer(obj);
  const ColliderRec* one = obj->ghost ? nullptr : obj->collider;
  // The user index is an int with -1 for "none", so a creation order above 0x7fffffff can't be
  // stored and that object takes the slower route through its ObjRec. Triggers also get -1,
  // because the contact walk has to look at the distance of their points first.
  const bool fast = one && !obj->trigger && one->order <= 0x7fffffffu;
  co->setUserIndex(fast ? static_cast<int>(one->order) : -1);
  // An object made for the collider itself sits at the collider's frame by construction. A body
  // does so only when BuildBody found frameInBody to be exactly the identity.
  const bool ownFrame = one && (one->own ? one->own.get() == co : one->atBodyFrame);
  co->setUserIndex2(ownFrame ? one->query : -1);
}

// The filter group a tagged object joins the broadphase with: its query record's index + 2 (1, the
// default group, for none). Pairs are decided by PairFilter and every query decides for itself,
// so Bullet's group bits choose nothing here; they let a broadphase candidate name its record
// without leaving its proxy. Every mask stays AllFilter.
int GroupOf(const btCollisionObject* co) {
  return co->getUserIndex2() + 2;
}

bool SameOrBelow(const GameObject* o, const GameObject* root) {
  return o == root || o->IsChildOf(root);
}

// A record with one collider gives that collider's object, which may be a child of the body's
// object. A body of several colliders, or of none, falls back to the body's own object.
GameObject* ObjectOf(const ObjRec* o) {
  if (o->collider) return o->collider->object;
  return o->body ? o->body->object : nullptr;
}

// Used as weights for the centre of a compound, so the ratios between parts matter, not exact
// volumes. A box with half sides of 0.5 gives 8 * 0.125 = 1, and a mesh counts as 1 whatever its
// size.
btScalar VolumeOf(const ShapeDims& d) {
  switch (d.kind) {
    case Collider::Shape::Box:
      return 8 * d.half.x() * d.half.y() * d.half.z();
    case Collider::Shape::Sphere:
      return btScalar(4.18879) * d.radius * d.radius * d.radius;
    case Collider::Shape::Capsule:
    case Collider::Shape::Controller:
      // Two half spheres make one full sphere, and the cylinder between them has the length 2 *
      // halfSegment, hence the factor 2 * pi.
      return btScalar(4.18879) * d.radius * d.radius * d.radius +
             btScalar(6.28319) * d.radius * d.radius * d.halfSegment;
    case Collider::Shape::Mesh:
      break;
  }
  return 1;
}

}  // namespace

// --- pair filter ---

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  const ObjRec* a = ObjOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  const ObjRec* b = ObjOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  if (!a || !b) return true;
  // A ghost is a body with no usable shape. It stays in the world with the placeholder sphere,
  // which must not meet anything.
  if (a->ghost || b->ghost) return false;
  // Keeps a body from meeting its own trigger followers, which share its BodyRec.
  if (a->body && a->body == b->body) return false;
  // One row is enough because IgnoreLayerCollision writes both halves of the table.
  if ((ignoreRows[a->layer] >> b->layer) & 1u) return false;
  // A controller never pairs with its own object or anything below it, such as a collider on a
  // child. Both orders are tried because either proxy may be the controller.
  for (const auto& [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
    if (x->kind == ObjKind::Controller && SameOrBelow(ObjectOf(y), x->collider->object))
      return false;
  }
  // Two solid objects need a dynamic body among them. Static, controller and kinematic objects
  // can't be pushed by the solver, so pairs among them would cost work without effect.
  if (!a->trigger && !b->trigger) {
    const bool aDynamic = a->kind == ObjKind::Body && !a->body->rb->IsKinematic();
    const bool bDynamic = b->kind == ObjKind::Body && !b->body->rb->IsKinematic();
    return aDynamic || bDynamic;
  }
  // With a trigger involved, something must be able to move. Two static colliders are skipped
  // until one of them has been moved by its transform, which sets its moved flag in
  // SyncTransforms.
  const bool aMoving = a->kind != ObjKind::Static || a->moved;
  const bool bMoving = b->kind != ObjKind::Static || b->moved;
  return aMoving || bMoving;
}

// --- construction and settings ---

Impl::Impl(PhysicsSystem& s) : self(s) {
  world.hook = this;
  world.setGravity(gravity);
  // Bullet then refreshes the bounds of active objects only. Static colliders are kept asleep, so
  // code that moves one has to call updateSingleAabb itself.
  world.setForceUpdateAllAabbs(false);
  filter.ignoreRows = ignore;
  world.getPairCache()->setOverlapFilterCallback(&filter);
}

Impl::~Impl() {
  // Walks the collider records, not the owned list, because the followers of bodies have an object
  // in the world too but aren't in that list. Clearing rec_ keeps components that outlive the
  // system from pointing at freed records.
  for (auto& [c, rec] : colliderRecs) {
    const_cast<Collider*>(c)->rec_ = nullptr;
    if (rec->own) world.removeCollisionObject(rec->own.get());
  }
  for (auto& [rb, rec] : bodyRecs) {
    const_cast<Rigidbody*>(rb)->rec_ = nullptr;
    if (rec->inWorld) world.removeRigidBody(rec->body.get());
  }
}

}  // namespace phys

using phys::BodyRec;
using phys::ColliderRec;
using phys::ObjKind;

PhysicsSystem::PhysicsSystem(World& world)
    : System(world), impl_(std::make_unique<phys::Impl>(*this)) {
  ApplySettings(Physics::ContentSettings());
}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Current() {
  PhysicsSystem* s = World::Current().GetSystem<PhysicsSystem>();
  BARRAGE_CHECK(s, "the World has no physics system (it was made without the registered systems)");
  return *s;
}

void PhysicsSystem::ApplySettings(const PhysicsSettings& settings) {
  phys::Impl& m = *impl_;
  // Equal settings change nothing, so gravity and layer pairs set since then through the other
  // methods stay in force.
  if (m.appliedSettings && *m.appliedSettings == settings) return;
  m.appliedSettings = settings;
  // Starts from an empty table so that pairs ignored by the previous settings don't linger.
  // IgnoreLayerCollision returns early where nothing changes, so clearing an already clear pair
  // refilters nothing.
  for (int a = 0; a < 32; ++a)
    for (int b = 0; b < 32; ++b) IgnoreLayerCollision(a, b, false);
  SetGravity(settings.gravity);
  for (const auto& [a, b] : settings.ignore) IgnoreLayerCollision(a, b, true);
}

Vector3 PhysicsSystem::Gravity() const {
  return phys::FromBt(impl_->gravity);
}

void PhysicsSystem::SetGravity(const Vector3& gravity) {
  phys::Impl& m = *impl_;
  m.gravity = phys::ToBt(gravity);
  m.world.setGravity(m.gravity);
  // BuildBody sets BT_DISABLE_WORLD_GRAVITY on its bodies, so the world's gravity doesn't reach
  // them and each one is given its own. Waking them lets a sleeping body start to fall the new
  // way.
  for (BodyRec* b : m.bodies) {
    b->body->setGravity(b->rb->UseGravity() ? m.gravity : btVector3(0, 0, 0));
    b->body->activate(true);
  }
}

void PhysicsSystem::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
    LogOnce("Physics.IgnoreLayerCollision", "layers are 0..31");
    return;
  }
  phys::Impl& m = *impl_;
  // The table is symmetric, so comparing this one row before and after tells whether the pair
  // changed. Setting a pair to what it already is skips the costly refiltering below.
  const uint32_t before = m.ignore[layerA];
  for (const auto& [x, y] : {std::pair{layerA, layerB}, std::pair{layerB, layerA}}) {
    if (ignore)
      m.ignore[x] |= 1u << y;
    else
      m.ignore[x] &= ~(1u << y);
  }
  if (before == m.ignore[layerA]) return;
  // Pairs already found are looked at again under the new table.
  auto touches = [&](int layer) { return layer == layerA || layer == layerB; };
  // Three kinds of object can be in the world: bodies, their trigger followers, and colliders
  // without a body in the owned list. A body still waiting for its first build isn't in it yet and
  // gets its pairs when it is added.
  for (BodyRec* b : m.bodies) {
    if (b->inWorld && touches(b->obj.layer)) m.Refilter(b->body.get());
    for (ColliderRec* f : b->followers)
      if (f->own && touches(f->obj.layer)) m.Refilter(f->own.get());
  }
  for (ColliderRec* r : m.owned)
    if (touches(r->obj.layer)) m.Refilter(r->own.get());
}

bool PhysicsSystem::IgnoresLayerCollision(int layerA, int layerB) const {
  if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
  return (impl_->ignore[layerA] >> layerB) & 1u;
}

int PhysicsSystem::BodyCount() const {
  return static_cast<int>(impl_->bodies.size());
}

// --- registration ---

void PhysicsSystem::Register(Rigidbody* rb) {
  phys::Impl& m = *impl_;
  // A second registration does nothing. The record lives on the heap under a unique_ptr, so the
  // raw pointers kept in bodies, rec_ and the Bullet user pointer survive a rehash or growth of
  // the containers.
  if (rb->rec_ || m.bodyRecs.count(rb)) return;
  auto owned = std::make_unique<BodyRec>();
  BodyRec* b = owned.get();
  b->rb = rb;
  b->object = rb->gameObject();
  b->system = this;
  // Stands in whenever the body has no shape of its own, since a Bullet body needs one.
  // Impl::BuildBody and Unregister(Collider) also fall back to it before old shapes are freed.
  b->placeholder = std::make_unique<btSphereShape>(btScalar(0.05));
  // Bullet treats a mass of 0 as static, so the mass is kept at 1e-4 or more. No motion state is
  // given, because SyncTransforms and WriteBack carry the poses themselves.
  const btRigidBody::btRigidBodyConstructionInfo info(std::max(rb->Mass(), 1e-4f), nullptr,
                                                      b->placeholder.get(), btVector3(1, 1, 1));
  b->body = phys::MakeLinePlaced<btRigidBody>(info);
  b->body->setUserPointer(&b->obj);
  b->obj.kind = ObjKind::Body;
  b->obj.body = b;
  // Not in the world yet. The body stays a ghost until Impl::BuildBody gives it a shape at the
  // next Sync.
  b->obj.ghost = true;
  // Bullet's own damping is off because ApplyDrag does that work.
  b->body->setDamping(0, 0);
  b->index = m.bodies.size();
  m.bodies.push_back(b);
  rb->rec_ = b;
  m.bodyRecs[rb] = std::move(owned);
  m.MarkDirty(b);
  // Colliders below it that had another owner (or none) come over to it.
  for (Collider* c : b->object->GetComponentsInChildren<Collider>(false))
    if (c->rec_) m.QueueCollider(c->rec_);
}

void PhysicsSystem::Unregister(Rigidbody* rb) {
  phys::Impl& m = *impl_;
  BodyRec* b = rb->rec_;
  if (!b) return;
  if (b->inWorld) {
    // Has to come before the removal, since WakeAround searches by the body's broadphase proxy,
    // which the removal destroys. Without it, bodies resting on this one would stay asleep in the
    // air.
    m.WakeAround(b->body.get());
    m.world.removeRigidBody(b->body.get());
  }
  for (ColliderRec* f : b->followers) m.DestroyOwn(f);
  // The parts lose their owner and are queued. At the next Sync, AssignCollider finds them a
  // registered body further up, or builds each an object of its own.
  for (ColliderRec* p : b->parts) {
    p->body = nullptr;
    p->part = -1;
    m.QueueCollider(p);
  }
  // A record left in this list would be built by SyncStructure after it was freed.
  if (b->dirty) m.dirtyBodies.erase(std::find(m.dirtyBodies.begin(), m.dirtyBodies.end(), b));
  // Removes in constant time by moving the last body into the gap. With bodies A, B, C and B
  // leaving, C goes to slot 1 and its index is set to match. When b is itself the last, the same
  // lines still hold.
  m.bodies[b->index] = m.bodies.back();
  m.bodies[b->index]->index = b->index;
  m.bodies.pop_back();
  rb->rec_ = nullptr;
  m.bodyRecs.erase(rb);
}

void PhysicsSystem::Register(Collider* c) {
  phys::Impl& m = *impl_;
  // Registering makes only the record. Which body owns the collider is settled at the next Sync,
  // so components can be registered in whatever order.
  if (c->rec_ || m.colliderRecs.count(c)) return;
  auto owned = std::make_unique<ColliderRec>();
  ColliderRec* rec = owned.get();
  rec->collider = c;
  rec->object = c->gameObject();
  rec->order = c->CreationOrder();
  rec->system = this;
  m.AllocQuery(rec);
  c->rec_ = rec;
  m.colliderRecs[c] = std::move(owned);
  m.QueueCollider(rec);
}

void PhysicsSystem::Unregister(Collider* c) {
  phys::Impl& m = *impl_;
  ColliderRec* rec = c->rec_;
  if (!rec) return;
  if (BodyRec* b = rec->body) {
    // Until it is rebuilt, the body must not point at this collider or its shape.
    if (b->inWorld) {
      m.WakeAround(b->body.get());
      m.world.removeRigidBody(b->body.get());
      b->inWorld = false;
    }
    b->body->setCollisionShape(b->placeholder.get());
    b->compound.reset();
    // The followers go too, though only one part is leaving. BuildBody makes them again from the
    // remaining parts.
    for (ColliderRec* f : b->followers) m.DestroyOwn(f);
    b->followers.clear();
    b->shapeParts.clear();
    b->obj.collider = nullptr;
    b->obj.ghost = true;
    // The body may carry this collider's query record as its user index 2, and FreeQuery below
    // gives that record back.
    b->body->setUserIndex2(-1);
    b->parts.erase(std::find(b->parts.begin(), b->parts.end(), rec));
    m.MarkDirty(b);
  }
  m.DestroyOwn(rec);
  if (rec->pending)
    m.pendingColliders.erase(std::find(m.pendingColliders.begin(), m.pendingColliders.end(), rec));
  // The creation order belongs to the collider, not to the registration. Without this, a collider
  // registered again could find its old pairs still listed as touching and get no enter call.
  m.ForgetPairs(rec->order);
  m.FreeQuery(rec);
  c->rec_ = nullptr;
  m.colliderRecs.erase(c);
}

void PhysicsSystem::MarkShapeChanged(Collider* c) {
  // A collider without a record needs no mark, because Register queues it anyway.
  if (c->rec_) impl_->QueueCollider(c->rec_);
}

void PhysicsSystem::MarkBodyChanged(Rigidbody* rb) {
  if (rb->rec_) impl_->MarkDirty(rb->rec_);
}

namespace phys {

// Only notes the work; SyncStructure does the building. The dirty flag keeps a body from being
// listed twice, so several changes between two syncs cost one rebuild.
void Impl::MarkDirty(BodyRec* b) {
  structureDirty = true;
  if (b->dirty) return;
  b->dirty = true;
  dirtyBodies.push_back(b);
}

void Impl::QueueCollider(ColliderRec* rec) {
  structureDirty = true;
  if (rec->pending) return;
  rec->pending = true;
  pendingColliders.push_back(rec);
}

// A pair key holds the low 32 bits of one creation order in each half, so both halves are
// compared. remove_if keeps the order of what remains, which the binary searches in touching rely
// on.
void Impl::ForgetPairs(uint64_t order) {
  const uint64_t low = order & 0xffffffffu;
  touching.erase(
      std::remove_if(touching.begin(), touching.end(),
                     [&](uint64_t k) { return (k >> 32) == low || (k & 0xffffffffu) == low; }),
      touching.end());
}

// Looks on the collider's own object first, then up through the parents, so the nearest registered
// Rigidbody wins. One without a record is passed over and the search goes on above it.
BodyRec* Impl::OwnerOf(const Collider* c) const {
  for (const GameObject* o = c->gameObject(); o; o = o->Parent())
    for (const auto& comp : o->Components())
      if (const auto* rb = comp->As<Rigidbody>(); rb && rb->rec_) return rb->rec_;
  return nullptr;
}

// --- building Bullet objects ---

void Impl::MeasureCollider(ColliderRec* rec, bool forBody, bool dynamicBody) {
  GameObject* o = rec->object;
  const Collider* c = rec->collider;
  const Vector3 ls = o->LossyScale();
  // Boxes, spheres and capsules take the size of the scale without its sign. The signed scale is
  // kept in rec->scale for SyncTransforms to compare, and mesh vertices use it so that a mirrored
  // mesh stays mirrored.
  const Vector3 s{std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)};
  rec->scale = ls;
  rec->layer = o->Layer();
  rec->trigger = c->IsTrigger();
  ShapeDims& d = rec->dims;
  d = ShapeDims{};
  d.kind = c->Kind();
  // The shape goes first because a triangle shape points into the triangle mesh.
  rec->shape.reset();
  rec->triangles.reset();
  btTransform world(ToBt(o->Rotation()), ToBt(o->TransformPoint(c->Center())));
  switch (d.kind) {
    case Collider::Shape::Box: {
      const Vector3 size = static_cast<const BoxCollider*>(c)->Size();
      d.half =
          btVector3(std::fabs(size.x) * s.x, std::fabs(size.y) * s.y, std::fabs(size.z) * s.z) *
          btScalar(0.5);
      auto box = std::make_unique<btBoxShape>(d.half);
      const btScalar smallest = std::min(d.half.x(), std::min(d.half.y(), d.half.z()));
      // The margin is a fifth of the smallest half side, held between 0.0001 and 0.04. A half side
      // of 0.5 would give 0.1 and gets 0.04; a thin plate of 0.05 gets 0.01, so the margin can't
      // swallow the box.
      box->setMargin(std::min(btScalar(0.04), std::max(smallest * btScalar(0.2), btScalar(1e-4))));
      rec->shape = std::move(box);
      break;
    }
    case Collider::Shape::Sphere:
      // A sphere can't be stretched, so the largest of the three scales counts.
      d.radius =
          static_cast<const SphereCollider*>(c)->Radius() * std::max(s.x, std::max(s.y, s.z));
      rec->shape = std::make_unique<btSphereShape>(d.radius);
      break;
    case Collider::Shape::Capsule: {
      const auto* cap = static_cast<const CapsuleCollider*>(c);
      d.axis = static_cast<int8_t>(cap->Direction());
      // The radius follows the larger scale of the two axes across the capsule. The scale along it
      // affects the height only.
      const float across = d.axis == 0 ? std::max(s.y, s.z)
                                       : (d.axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
      d.radius = cap->Radius() * across;
      // The height includes both round ends, while Bullet wants the length of the straight part.
      // Height 2 with radius 0.5 gives a halfSegment of 0.5 and a Bullet length of 1. A height
      // below two radii becomes a sphere and not a negative length.
      const btScalar height = std::max(cap->Height() * s[d.axis], 2 * d.radius);
      d.halfSegment = height / 2 - d.radius;
      if (d.axis == 0)
        rec->shape = std::make_unique<btCapsuleShapeX>(d.radius, 2 * d.halfSegment);
      else if (d.axis == 1)
        rec->shape = std::make_unique<btCapsuleShape>(d.radius, 2 * d.halfSegment);
      else
        rec->shape = std::make_unique<btCapsuleShapeZ>(d.radius, 2 * d.halfSegment);
      break;
    }
    case Collider::Shape::Controller: {
      const auto* cc = static_cast<const CharacterController*>(c);
      d.axis = 1;
      d.radius = cc->Radius() * std::max(s.x, s.z);
      const btScalar height = std::max(cc->Height() * s.y, 2 * d.radius);
      d.halfSegment = height / 2 - d.radius;
      rec->shape = std::make_unique<btCapsuleShape>(d.radius, 2 * d.halfSegment);
      // A controller's capsule stands upright however its object is turned. SyncTransforms keeps
      // to the same rule when the object moves.
      world.setRotation(btQuaternion::getIdentity());
      break;
    }
    case Collider::Shape::Mesh: {
      const auto* mc = static_cast<const MeshCollider*>(c);
      const Mesh* mesh = mc->SharedMesh();
      if (!mesh || mesh->indices.size() < 3 || mesh->vertices.empty()) {
        LogOnce("MeshCollider",
                "a mesh collider on '" + o->Name() + "' has no mesh; it is left out");
        break;
      }
      auto at = [&](uint32_t i) {
        // An index past the end is held to the last vertex, so bad mesh data gives a wrong
        // triangle and not a read outside the array.
        const Vector3& v = mesh->vertices[std::min<size_t>(i, mesh->vertices.size() - 1)];
        return btVector3(v.x * ls.x, v.y * ls.y, v.z * ls.z);
      };
      // Bullet has no moving triangle meshes with mass, so on a dynamic body a mesh that isn't
      // convex still becomes a hull and its hollows are filled.
      d.triangles = !mc->Convex() && !(forBody && dynamicBody);
      if (d.triangles) {
        rec->triangles = std::make_unique<btTriangleMesh>();
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
          rec->triangles->addTriangle(at(mesh->indices[i]), at(mesh->indices[i + 1]),
                                      at(mesh->indices[i + 2]));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(rec->triangles.get(), true);
        shape->setMargin(0);
        rec->shape = std::move(shape);
      } else {
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds, which are then worked out once after the last point
        // instead of at each one.
        for (uint32_t i = 0; i < mesh->vertices.size(); ++i) hull->addPoint(at(i), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        hull->setMargin(btScalar(0.01));
        rec->shape = std::move(hull);
      }
      break;
    }
  }
  // The frame is measured from the body's object for a part and from the collider's own object
  // otherwise. With a body at (10, 0, 0) and a collider centre at (10, 1, 0), both unrotated, it
  // is (0, 1, 0).
  const GameObject* reference = forBody ? rec->body->object : o;
  rec->frameInObject = PoseOf(reference).inverse() * world;
  rec->world = world;
  RefreshQuery(rec);
}

// Takes the collider's object out of the world and frees it, and does nothing when there is none.
// It serves both colliders without a body and the followers of a body.
void Impl::DestroyOwn(ColliderRec* rec) {
  if (!rec->own) return;
  WakeAround(rec->own.get());
  world.removeCollisionObject(rec->own.get());
  rec->own.reset();
  // BuildBody doesn't enter followers in the owned list, so just the objects made by BuildOwn have
  // a slot to give up. The last entry fills the gap.
  if (rec->ownIndex != SIZE_MAX) {
    owned[rec->ownIndex] = owned.back();
    owned[rec->ownIndex]->ownIndex = rec->ownIndex;
    owned.pop_back();
    rec->ownIndex = SIZE_MAX;
  }
}

void Impl::BuildOwn(ColliderRec* rec) {
  MeasureCollider(rec, false, false);
  // With no shape there is no object, but the record remains and can be queued again when the mesh
  // changes.
  if (!rec->shape) return;
  const bool controller = rec->dims.kind == Collider::Shape::Controller;
  rec->own = MakeLinePlaced<btCollisionObject>();
  btCollisionObject* co = rec->own.get();
  co->setCollisionShape(rec->shape.get());
  co->setWorldTransform(rec->world);
  co->setInterpolationWorldTransform(rec->world);
  co->setFriction(kFriction);
  rec->obj = ObjRec{};
  rec->obj.kind = controller ? ObjKind::Controller : ObjKind::Static;
  rec->obj.collider = rec;
  rec->obj.layer = rec->object->Layer();
  rec->obj.trigger = !controller && rec->collider->IsTrigger();
  int flags =
      controller ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (rec->obj.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  co->setCollisionFlags(flags);
  // A sleeping static object costs the step nothing until SyncTransforms sees it move. A
  // controller stays active for good.
  co->setActivationState(controller ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  // Tag has to run before the object is added, because GroupOf reads the user index that Tag sets.
  Tag(co, &rec->obj);
  world.addCollisionObject(co, GroupOf(co), btBroadphaseProxy::AllFilter);
  rec->version = rec->object->TransformVersion();
  rec->ownIndex = owned.size();
  owned.push_back(rec);
}

// Settles which body a collider belongs to, or gives it an object of its own. A controller never
// joins a body. Even when the owner stays the same the body is marked, because the collider is
// queued for shape changes as well.
void Impl::AssignCollider(ColliderRec* rec) {
  BodyRec* owner =
      rec->collider->Kind() == Collider::Shape::Controller ? nullptr : OwnerOf(rec->collider);
  if (rec->body && rec->body != owner) {
    BodyRec* old = rec->body;
    old->parts.erase(std::find(old->parts.begin(), old->parts.end(), rec));
    MarkDirty(old);
    rec->body = nullptr;
  }
  DestroyOwn(rec);
  if (!owner) {
    BuildOwn(rec);
    return;
  }
  if (!rec->body) {
    rec->body = owner;
    // Parts stay sorted by creation order, so the children of a compound come out the same
    // whatever the order of registration.
    const auto at = std::lower_bound(
        owner->parts.begin(), owner->parts.end(), rec,
        [](const ColliderRec* x, const ColliderRec* y) { return x->order < y->order; });
    owner->parts.insert(at, rec);
  }
  MarkDirty(owner);
}

// The one function over the length limit; its split waits for the physics work under way here.
void Impl::BuildBody(BodyRec* b) {  // NOLINT(readability-function-size)
  btRigidBody* body = b->body.get();
  b->moved.setZero();  // a rebuilt body starts where its object is
  if (b->inWorld) {
    WakeAround(body);
    world.removeRigidBody(body);
    b->inWorld = false;
  }
  // MeasureCollider frees the old shapes below, so the body and the compound must let go of them
  // first.
  body->setCollisionShape(b->placeholder.get());
  b->compound.reset();
  for (ColliderRec* f : b->followers) DestroyOwn(f);
  b->followers.clear();
  b->shapeParts.clear();

  const Rigidbody* rb = b->rb;
  const bool kinematic = rb->IsKinematic();
  std::vector<ColliderRec*> solids, triggers;
  for (ColliderRec* p : b->parts) {
    MeasureCollider(p, true, !kinematic);
    p->part = -1;
    if (!p->shape) continue;
    (p->collider->IsTrigger() ? triggers : solids).push_back(p);
  }
  // Solid parts take the body's shape when there are some. Triggers then become followers,
  // separate objects carried along, because Bullet switches contact response off for a whole
  // object and not for one child. A body of triggers alone is itself a trigger.
  const bool triggerBody = solids.empty() && !triggers.empty();
  b->shapeParts = solids.empty() ? triggers : solids;
  if (!solids.empty()) b->followers = triggers;

  btCollisionShape* shape = b->placeholder.get();
  btTransform frame = btTransform::getIdentity();
  // One part is used directly, and the body's Bullet frame moves to that part's centre. No
  // compound is needed and contacts can name the collider at once.
  if (b->shapeParts.size() == 1) {
    shape = b->shapeParts[0]->shape.get();
    frame = b->shapeParts[0]->frameInObject;
  } else if (b->shapeParts.size() > 1) {
    btVector3 centre(0, 0, 0);
    btScalar volume = 0;
    // Bullet takes a body's origin as its centre of mass, so the origin is put at the centre of
    // the parts weighted by volume. Volumes 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3.
    for (ColliderRec* p : b->shapeParts) {
      const btScalar v = VolumeOf(p->dims);
      centre += p->frameInObject.getOrigin() * v;
      volume += v;
    }
    // Parts that are all flat have no volume. The sum is then zero as well, and the frame stays at
    // the object's origin instead of dividing by zero.
    frame.setOrigin(volume > 0 ? centre / volume : centre);
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->shapeParts.size()));
    for (size_t i = 0; i < b->shapeParts.size(); ++i) {
      ColliderRec* p = b->shapeParts[i];
      // The part number equals the child's index in the compound.
      p->part = static_cast<int>(i);
      compound->addChildShape(frame.inverse() * p->frameInObject, p->shape.get());
    }
    shape = compound.get();
    b->compound = std::move(compound);
  }
  b->frameInObject = frame;
  for (ColliderRec* p : b->parts) {
    // Done for the trigger parts too, since followers are placed through frameInBody.
    p->frameInBody = frame.inverse() * p->frameInObject;
    // Compared exactly on purpose: Tag lets queries use the body's pose as the collider's, which
    // holds only without even a small offset.
    p->atBodyFrame = p->frameInBody.getOrigin() == btVector3(0, 0, 0) &&
                     p->frameInBody.getBasis() == btMatrix3x3::getIdentity();
  }

  const btScalar mass = kinematic ? 0 : std::max(rb->Mass(), 1e-4f);
  btVector3 inertia(0, 0, 0);
  // A dynamic body has no triangle mesh here, since MeasureCollider made it a hull. Bullet can't
  // work out the inertia of a triangle mesh.
  if (!kinematic) shape->calculateLocalInertia(mass, inertia);
  body->setCollisionShape(shape);
  body->setMassProps(mass, inertia);
  body->updateInertiaTensor();
  int flags = body->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (triggerBody || b->shapeParts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  body->setCollisionFlags(flags);
  // Keeps the world from writing its own gravity over the one set per body below, which may be
  // zero.
  body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  body->setFriction(kFriction);
  body->setRestitution(0);
  body->setSleepingThresholds(kSleepLinear, kSleepAngular);
  // The plain setter won't leave DISABLE_DEACTIVATION, so a body that stops being kinematic needs
  // the forced one to be able to sleep again.
  body->forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  body->setDeactivationTime(0);

  b->obj.kind = ObjKind::Body;
  b->obj.body = b;
  // Left null for several parts, which sends AfterCollisionDetection down the route that finds the
  // collider for each contact point.
  b->obj.collider = b->shapeParts.size() == 1 ? b->shapeParts[0] : nullptr;
  b->obj.layer = b->object->Layer();
  b->obj.trigger = triggerBody;
  b->obj.ghost = b->shapeParts.empty();
  b->obj.moved = true;
  Tag(body, &b->obj);

  // The body sits at its object's pose moved by frame, and WriteBack undoes the same frame on the
  // way out.
  const btTransform world0 = PoseOf(b->object) * frame;
  body->setWorldTransform(world0);
  body->setInterpolationWorldTransform(world0);
  const RigidbodyConstraints k = rb->Constraints();
  body->setLinearFactor(btVector3(Has(k, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                  Has(k, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                  Has(k, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  body->setAngularFactor(btVector3(Has(k, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                   Has(k, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                   Has(k, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
  if (kinematic) {
    body->setLinearVelocity(btVector3(0, 0, 0));
    body->setAngularVelocity(btVector3(0, 0, 0));
  }
  world.addRigidBody(body, GroupOf(body), btBroadphaseProxy::AllFilter);
  body->setGravity(rb->UseGravity() ? gravity : btVector3(0, 0, 0));
  b->inWorld = true;
  b->wasActive = true;

  for (ColliderRec* f : b->followers) {
    f->own = MakeLinePlaced<btCollisionObject>();
    btCollisionObject* co = f->own.get();
    co->setCollisionShape(f->shape.get());
    co->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    co->setActivationState(DISABLE_DEACTIVATION);
    f->obj = ObjRec{};
    f->obj.kind = ObjKind::Follower;
    f->obj.body = b;
    f->obj.collider = f;
    // A follower pairs by the layer of its body, not by the layer of the child object it comes
    // from.
    f->obj.layer = b->obj.layer;
    f->obj.trigger = true;
    Tag(co, &f->obj);
    co->setWorldTransform(world0 * f->frameInBody);
    co->setInterpolationWorldTransform(world0 * f->frameInBody);
    world.addCollisionObject(co, GroupOf(co), btBroadphaseProxy::AllFilter);
  }
  // Records the transforms this build has used, so that SyncTransforms doesn't take them for a new
  // move.
  b->version = b->object->TransformVersion();
  for (ColliderRec* p : b->parts) p->version = p->object->TransformVersion();
}

void Impl::PlaceFollowers(BodyRec* b) {
  const btTransform& t = b->body->getWorldTransform();
  for (ColliderRec* f : b->followers) {
    f->own->setWorldTransform(t * f->frameInBody);
    world.updateSingleAabb(f->own.get());
  }
}

// Wakes dynamic bodies near an object that is about to leave or change. Bullet doesn't do so
// itself, and a sleeping stack would otherwise hang where its support was. An object that isn't in
// the world has no proxy and is skipped.
void Impl::WakeAround(btCollisionObject* co) {
  const btBroadphaseProxy* proxy = co->getBroadphaseHandle();
  if (!proxy) return;
  struct Waker : btBroadphaseAabbCallback {
    const btCollisionObject* self;
    bool process(const btBroadphaseProxy* p) override {
      auto* other = static_cast<btCollisionObject*>(p->m_clientObject);
      if (other != self && !other->isStaticOrKinematicObject()) other->activate(true);
      return true;
    }
  } waker;
  waker.self = co;
  // Bodies at rest may sit a little apart from what carries them, so the search reaches 0.1 beyond
  // the bounds.
  const btVector3 margin(btScalar(0.1), btScalar(0.1), btScalar(0.1));
  broadphase.aabbTest(proxy->m_aabbMin - margin, proxy->m_aabbMax + margin, waker);
}

// Removing and adding an object drops its pairs and makes Bullet put them to PairFilter again. The
// body's own gravity is read before and set after, so that adding it can't change it.
void Impl::Refilter(btCollisionObject* co) {
  WakeAround(co);
  if (btRigidBody* body = btRigidBody::upcast(co)) {
    const btVector3 gravityOfBody = body->getGravity();
    world.removeRigidBody(body);
    world.addRigidBody(body, GroupOf(body), btBroadphaseProxy::AllFilter);
    body->setGravity(gravityOfBody);
    return;
  }
  world.removeCollisionObject(co);
  world.addCollisionObject(co, GroupOf(co), btBroadphaseProxy::AllFilter);
}

// --- sync ---

void Impl::Sync() {
  if (GameObject::LayerEpoch() != syncedLayerEpoch) {
    for (auto& [collider, rec] : colliderRecs) {
      rec->layer = rec->object->Layer();
      RefreshQuery(rec.get());
    }
    syncedLayerEpoch = GameObject::LayerEpoch();
  }
  if (structureDirty) SyncStructure();
  if (GameObject::TransformEpoch() != syncedEpoch) SyncTransforms();
}

void Impl::SyncStructure() {
  // Assigning colliders may mark bodies; building bodies never queues colliders.
  while (structureDirty) {
    structureDirty = false;
    // The lists are swapped out so that marks made during the work land in fresh ones. Bodies
    // marked by AssignCollider are built in the same round; their marks also raise structureDirty
    // again, which costs one more round with empty lists.
    std::vector<ColliderRec*> colliders;
    colliders.swap(pendingColliders);
    for (ColliderRec* rec : colliders) {
      rec->pending = false;
      AssignCollider(rec);
    }
    std::vector<BodyRec*> list;
    list.swap(dirtyBodies);
    for (BodyRec* b : list) {
      b->dirty = false;
      BuildBody(b);
    }
  }
}

void Impl::TeleportBody(BodyRec* b) {
  btRigidBody* body = b->body.get();
  const btTransform t = PoseOf(b->object) * b->frameInObject;
  if (!b->rb->IsKinematic()) {
    // Moves add up, so several changes of position between two steps are replayed by BeginMoves as
    // one. Kinematic bodies are left out because the solver can't slow them.
    b->moved += t.getOrigin() - body->getWorldTransform().getOrigin();
    anyMoves = true;
  }
  body->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms. Setting
  // both means that a jump gives it none.
  body->setInterpolationWorldTransform(t);
  if (!b->rb->IsKinematic()) body->activate(true);
  world.updateSingleAabb(body);
  PlaceFollowers(b);
}

void Impl::SyncTransforms() {
  auto scaleChanged = [](const ColliderRec* p) { return !(p->object->LossyScale() == p->scale); };
  for (BodyRec* b : bodies) {
    // A dirty body will be rebuilt from its object's current pose, so moving it here would be
    // wasted.
    if (!b->inWorld || b->dirty) continue;
    const uint64_t v = b->object->TransformVersion();
    if (v != b->version) {
      b->version = v;
      // Shapes are built with the scale in them, so a new scale needs a rebuild, while a move or
      // turn only needs a new pose.
      if (std::any_of(b->parts.begin(), b->parts.end(), scaleChanged))
        MarkDirty(b);
      else
        TeleportBody(b);
      for (ColliderRec* p : b->parts) p->version = p->object->TransformVersion();
    } else {
      for (ColliderRec* p : b->parts) {
        // The body's own object is covered by the version check above; what is left to find is a
        // child that moved on its own, which changes frameInBody.
        if (p->object == b->object) continue;
        const uint64_t pv = p->object->TransformVersion();
        if (pv != p->version) {
          p->version = pv;
          MarkDirty(b);  // a child collider moved against its body
        }
      }
    }
    if (b->object->Layer() != b->obj.layer) {
      b->obj.layer = b->object->Layer();
      Refilter(b->body.get());
      for (ColliderRec* f : b->followers) {
        f->obj.layer = b->obj.layer;
        Refilter(f->own.get());
      }
    }
  }
  for (size_t i = 0; i < owned.size(); ++i) {
    ColliderRec* rec = owned[i];
    const uint64_t v = rec->object->TransformVersion();
    if (v != rec->version) {
      rec->version = v;
      if (scaleChanged(rec)) {
        // The object isn't replaced during this loop, so the owned list keeps its order and the
        // index stays good. The queue is worked off after the loop.
        QueueCollider(rec);
        continue;
      }
      btCollisionObject* co = rec->own.get();
      btTransform t;
      if (rec->obj.kind == ObjKind::Controller) {
        t = btTransform(btQuaternion::getIdentity(),
                        ToBt(rec->object->TransformPoint(rec->collider->Center())));
      } else {
        t = PoseOf(rec->object) * rec->frameInObject;
      }
      co->setWorldTransform(t);
      co->setInterpolationWorldTransform(t);
      rec->world = t;
      if (rec->obj.kind == ObjKind::Static && !rec->obj.moved) {
        // A collider that moves by its transform: it now wakes and meets what it touches.
        rec->obj.moved = true;
        co->setCollisionFlags((co->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                              btCollisionObject::CF_KINEMATIC_OBJECT);
        // The collider was put to sleep in BuildOwn, and only the forced setter is sure to replace
        // the state. From here on Bullet keeps its bounds up to date.
        co->forceActivationState(DISABLE_DEACTIVATION);
        Refilter(co);
      }
      world.updateSingleAabb(co);
    }
    if (rec->object->Layer() != rec->obj.layer) {
      rec->obj.layer = rec->object->Layer();
      Refilter(rec->own.get());
    }
  }
  if (structureDirty) SyncStructure();
  // Set last, once everything has been brought in step, so the next Sync can skip the walk over
  // all records.
  syncedEpoch = GameObject::TransformEpoch();
}

// A dynamic body that game code slides along by its transform (a car driving) would otherwise
// only be squeezed out of what it overlaps, which then hardly moves. So a short move is replayed
// by the step: the body goes back by (part of) the move and carries it as extra velocity, and
// Bullet's solver pushes what it hits with the body's mass. Long moves stay plain teleports, and
// the replayed speed is capped so that a fast mover shoves what it hits instead of firing it off.
constexpr btScalar kLongestReplayedMove = 2;
constexpr btScalar kFastestReplayedSpeed = 15;

void Impl::BeginMoves(btScalar dt) {
  if (!anyMoves) return;
  for (BodyRec* b : bodies) {
    const btVector3 d = b->moved;
    if (d.isZero()) continue;
    // Moves longer than 2 units, and those of bodies that can't be pushed, are dropped here and
    // stay plain teleports.
    if (!b->inWorld || b->rb->IsKinematic() || d.length() > kLongestReplayedMove) {
      b->moved.setZero();
      continue;
    }
    btRigidBody* body = b->body.get();
    // Limits the replayed part to what 15 units per second cover in this step. With dt = 0.02 that
    // is 0.3: a move of 0.1 is replayed whole at a speed of 5, while one of 0.5 replays 0.3 and
    // leaves 0.2 as a teleport.
    const btVector3 r = d * std::min(btScalar(1), kFastestReplayedSpeed * dt / d.length());
    b->moved = r;  // the rest of the move stays a teleport
    btTransform t = body->getWorldTransform();
    t.setOrigin(t.getOrigin() - r);
    body->setWorldTransform(t);
    body->setInterpolationWorldTransform(t);
    // The body's speed along the move before the extra is added. EndMoves needs it to tell a body
    // that was already moving backwards from one thrown back by a hit.
    b->movedFrom = body->getLinearVelocity().dot(r.normalized());
    body->setLinearVelocity(body->getLinearVelocity() + r / dt);
    body->activate(true);
    world.updateSingleAabb(body);
  }
}

void Impl::EndMoves(btScalar dt) {
  if (!anyMoves) return;
  anyMoves = false;
  for (BodyRec* b : bodies) {
    const btVector3 d = b->moved;
    if (d.isZero()) continue;
    b->moved.setZero();
    if (!b->inWorld) continue;
    btRigidBody* body = b->body.get();
    // Take the replayed move off again, but never so far that a body stopped by what it hit
    // springs back from it.
    const btVector3 u = d.normalized();
    // If nothing was in the way, taking off d / dt gives back the old velocity. If a wall stopped
    // a body that started at rest, v would become -5 after a replay at 5; the floor of 0 lifts it
    // back to 0. A body that came in at -2 along the move may keep -2.
    btVector3 v = body->getLinearVelocity() - d / dt;
    const btScalar floor = std::min(btScalar(0), b->movedFrom);
    if (v.dot(u) < floor) v += (floor - v.dot(u)) * u;
    body->setLinearVelocity(v);
  }
}

// Copies the poses of the bodies that moved to their objects. Returns false when one of those
// objects has children, because the children moved with it and the colliders among them need a
// look by SyncTransforms.
bool Impl::WriteBack() {
  bool bodiesOnly = true;
  for (BodyRec* b : bodies) {
    if (!b->inWorld || b->rb->IsKinematic()) continue;
    btRigidBody* body = b->body.get();
    const bool active = body->isActive();
    // A body that fell asleep in this step is still written once, as wasActive is true from the
    // step before. After that it is skipped until it wakes.
    if (!active && !b->wasActive) continue;
    b->wasActive = active;
    bodiesOnly = bodiesOnly && b->object->Children().empty();
    const btTransform t = body->getWorldTransform() * b->frameInObject.inverse();
    b->object->SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
    // Taken after the write, so that the engine's own change isn't read back as a teleport and
    // replayed by the next step.
    b->version = b->object->TransformVersion();
    for (ColliderRec* p : b->parts) p->version = p->object->TransformVersion();
    PlaceFollowers(b);
  }
  return bodiesOnly;
}

void Impl::ApplyDrag(btScalar dt) {
  for (BodyRec* b : bodies) {
    if (!b->inWorld) continue;
    btRigidBody* body = b->body.get();
    if (!body->isActive() || b->rb->IsKinematic()) continue;
    // Held at 0 so that a strong drag stops the body and doesn't turn it round: a drag of 60 with
    // dt = 0.02 gives 1 - 1.2 = -0.2, used as 0.
    const btScalar linear = std::max(btScalar(0), 1 - b->rb->Drag() * dt);
    const btScalar angular = std::max(btScalar(0), 1 - b->rb->AngularDrag() * dt);
    if (linear != 1) body->setLinearVelocity(body->getLinearVelocity() * linear);
    if (angular != 1) body->setAngularVelocity(body->getAngularVelocity() * angular);
  }
}

// --- contacts ---

btVector3 Impl::VelocityOf(const ObjRec* o, bool beforeSolve) const {
  switch (o->kind) {
    case ObjKind::Body:
    case ObjKind::Follower: {
      const btRigidBody* body = o->body->body.get();
      btVector3 v = body->getLinearVelocity();
      // At this point of the step the solver hasn't yet added the forces to the velocity. Adding
      // force / mass * dt makes the reported impact speed include this step's gravity.
      if (beforeSolve && !o->body->rb->IsKinematic())
        v += body->getTotalForce() * (body->getInvMass() * btScalar(stepDt));
      return v;
    }
    case ObjKind::Controller:
      return ToBt(static_cast<const CharacterController*>(o->collider->collider)->Velocity());
    case ObjKind::Static:
      break;
  }
  return btVector3(0, 0, 0);
}

// Collects the pairs that touch now and makes a pending entry for each one not in touching, the
// sorted list from the pass before. Keys seen now go to scratchKeys, which becomes the new list at
// the end, so a pair that parts and meets again counts as new.
void Impl::AfterCollisionDetection() {
  scratchKeys.clear();
  newIndex.clear();
  auto note = [&](uint64_t key, ColliderRec* ca, ColliderRec* cb, const ObjRec* oa,
                  const ObjRec* ob, bool trigger, const PendingEntry::Point* points, size_t count) {
    scratchKeys.push_back(key);
    if (std::binary_search(touching.begin(), touching.end(), key)) return;
    // One pair can come up several times, as one point at a time from a compound or again from a
    // controller. newIndex sends its later points to the entry already made in this pass.
    auto [it, fresh] = newIndex.try_emplace(key, pending.size());
    if (fresh) {
      PendingEntry e;
      e.trigger = trigger;
      e.a = ca->collider;
      e.b = cb->collider;
      e.va = VelocityOf(oa, true);
      e.vb = VelocityOf(ob, true);
      pending.push_back(std::move(e));
    }
    PendingEntry& e = pending[it->second];
    // The same pair may arrive the other way round from a second source. Its points are then
    // turned to match the entry, with the normal reversed.
    const bool swapped = e.a.Get() != ca->collider;
    for (size_t i = 0; i < count; ++i) {
      PendingEntry::Point p = points[i];
      if (swapped) {
        std::swap(p.onA, p.onB);
        p.normalOnB = -p.normalOnB;
      }
      e.points.push_back(p);
    }
  };

  PendingEntry::Point buffer[4];
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const int fastA = m->getBody0()->getUserIndex(), fastB = m->getBody1()->getUserIndex();
    if (fastA >= 0 && fastB >= 0) {
      // Two solid single colliders: a pair already touching needs nothing more.
      const uint64_t key = PairKey(static_cast<uint64_t>(fastA), static_cast<uint64_t>(fastB));
      scratchKeys.push_back(key);
      // The common case of resting contact ends here, without reading a record or a contact point.
      // A new pair goes on below, where note adds its key a second time; the duplicate is removed
      // after the sort.
      if (std::binary_search(touching.begin(), touching.end(), key)) continue;
    }
    const ObjRec* oa = ObjOf(m->getBody0());
    const ObjRec* ob = ObjOf(m->getBody1());
    if (!oa || !ob) continue;
    const bool trigger = oa->trigger || ob->trigger;
    if (oa->collider && ob->collider) {
      size_t count = 0;
      for (int j = 0; j < n && j < 4; ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        // Bullet keeps points that are still slightly apart. For a trigger these don't count as
        // touching, so it fires on real overlap only.
        if (trigger && pt.getDistance() > 0) continue;
        buffer[count++] = {pt.getPositionWorldOnA(), pt.getPositionWorldOnB(), pt.m_normalWorldOnB,
                           pt.getDistance()};
      }
      if (count == 0) continue;
      note(PairKey(oa->collider->order, ob->collider->order), oa->collider, ob->collider, oa, ob,
           trigger, buffer, count);
      continue;
    }
    // A body of several parts can touch with different colliders at different points, so each
    // point is given to its own pair.
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      if (trigger && pt.getDistance() > 0) continue;
      ColliderRec* ca = ColliderAt(m->getBody0(), pt.m_index0);
      ColliderRec* cb = ColliderAt(m->getBody1(), pt.m_index1);
      if (!ca || !cb) continue;
      const PendingEntry::Point p{pt.getPositionWorldOnA(), pt.getPositionWorldOnB(),
                                  pt.m_normalWorldOnB, pt.getDistance()};
      note(PairKey(ca->order, cb->order), ca, cb, oa, ob, trigger, &p, 1);
    }
  }
  // What the capsule movers touched in their last Move counts as touching too.
  for (ColliderRec* rec : owned) {
    if (rec->obj.kind != ObjKind::Controller) continue;
    for (const Handle<Collider>& h : rec->touched) {
      Collider* other = h.Get();
      // Only colliders that belong to a body are taken from the controller's list.
      if (!other || !other->rec_ || !other->rec_->body) continue;
      ColliderRec* orec = other->rec_;
      const ObjRec* oo = &orec->body->obj;
      const btTransform ta = rec->own->getWorldTransform();
      const btVector3 toOther = orec->body->body->getWorldTransform().getOrigin() - ta.getOrigin();
      // The normal points from the other body towards the controller, as Bullet's normal on B
      // points to A. If both origins coincide there is no direction to take, and straight up is
      // used.
      const btVector3 normal = toOther.length2() > 0 ? -toOther.normalized() : btVector3(0, 1, 0);
      const PendingEntry::Point p{ta.getOrigin(), ta.getOrigin(), normal, 0};
      note(PairKey(rec->order, orec->order), rec, orec, &rec->obj, oo, false, &p, 1);
    }
  }
  std::sort(scratchKeys.begin(), scratchKeys.end());
  // The list must be sorted and free of duplicates, because the next pass searches it with
  // binary_search.
  scratchKeys.erase(std::unique(scratchKeys.begin(), scratchKeys.end()), scratchKeys.end());
  touching.swap(scratchKeys);
}

}  // namespace phys

// --- the step ---

void PhysicsSystem::Sync() {
  impl_->Sync();
}

void PhysicsSystem::FixedStep(double dt) {
  phys::Impl& m = *impl_;
  // The order matters. Sync finds the moves that BeginMoves replays, and drag comes before it so
  // that the added speed isn't damped. EndMoves takes that speed off before the result is written
  // back.
  m.Sync();
  m.ApplyDrag(static_cast<btScalar>(dt));
  m.BeginMoves(static_cast<btScalar>(dt));
  m.stepDt = dt;
  m.world.stepping = true;
  // With zero substeps allowed, Bullet makes a single step of exactly dt and keeps no remainder of
  // its own.
  m.world.stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
  m.world.stepping = false;
  m.EndMoves(static_cast<btScalar>(dt));
  // Written back, the bodies' objects carry what Bullet has; when they have no children nothing
  // else moved with them, so the next query need not look through every record again.
  const bool synced = m.syncedEpoch == GameObject::TransformEpoch();
  if (m.WriteBack() && synced) m.syncedEpoch = GameObject::TransformEpoch();
  m.aabbsStale = true;
}

// --- dispatch ---

namespace {

void SendToObject(GameObject* o, const std::function<void(Component&)>& call) {
  if (!o || !o->ActiveInHierarchy()) return;
  // A call may add, remove or destroy components. The list is therefore copied first, and the
  // handles skip those that are gone when their turn comes.
  std::vector<Handle<Component>> receivers;
  receivers.reserve(o->Components().size());
  for (const auto& c : o->Components()) receivers.emplace_back(c.get());
  for (const Handle<Component>& h : receivers)
    if (Component* c = h.Get()) call(*c);
}

// The collider's object, then its body's object when that is another one.
void SendToCollider(Collider* self, const std::function<void(Component&)>& call) {
  const Handle<Collider> keep(self);
  GameObject* own = self->gameObject();
  Rigidbody* rb = self->AttachedRigidbody();
  GameObject* bodyObject = rb ? rb->gameObject() : nullptr;
  // The first round of calls may destroy the body's object, so it is held by a handle and checked
  // again before the second round.
  const Handle<GameObject> bodyHandle(bodyObject);
  SendToObject(own, call);
  if (bodyObject && bodyObject != own && bodyHandle) SendToObject(bodyHandle.Get(), call);
}

Collision MakeCollision(Collider* self, Collider* other, const phys::PendingEntry& e,
                        bool selfIsA) {
  Collision c;
  c.collider = other;
  c.rigidbody = other->AttachedRigidbody();
  c.gameObject = c.rigidbody ? c.rigidbody->gameObject() : other->gameObject();
  const btVector3 vSelf = selfIsA ? e.va : e.vb;
  const btVector3 vOther = selfIsA ? e.vb : e.va;
  // The velocity of the other as seen from self, so each side gets the opposite sign. If self
  // falls at -5 onto a floor at rest, self reads +5 and the floor reads -5.
  c.relativeVelocity = phys::FromBt(vOther - vSelf);
  for (const phys::PendingEntry::Point& p : e.points) {
    ContactPoint cp;
    cp.point = phys::FromBt((p.onA + p.onB) * btScalar(0.5));
    // The stored normal points towards A. It is turned for B, so that each receiver gets a normal
    // pointing at itself.
    cp.normal = phys::FromBt(selfIsA ? p.normalOnB : -p.normalOnB);
    cp.separation = p.distance;
    cp.thisCollider = self;
    cp.otherCollider = other;
    c.contacts.push_back(cp);
  }
  return c;
}

}  // namespace

void PhysicsSystem::AfterFixedStep() {
  phys::Impl& m = *impl_;
  // Entries move to a second list before the calls go out, so whatever the callbacks cause to be
  // added to pending waits for the next dispatch and doesn't disturb this loop.
  m.dispatching.swap(m.pending);
  m.pending.clear();
  for (const phys::PendingEntry& e : m.dispatching) {
    for (const bool selfIsA : {true, false}) {
      // The handles are looked up again for the second side. If the first side's callback
      // destroyed one of the two colliders, the other side isn't told.
      Collider* self = (selfIsA ? e.a : e.b).Get();
      Collider* other = (selfIsA ? e.b : e.a).Get();
      if (!self || !other) break;
      if (e.trigger) {
        SendToCollider(self, [other](Component& c) { c.OnTriggerEnter(other); });
      } else {
        const Collision collision = MakeCollision(self, other, e, selfIsA);
        SendToCollider(self, [&collision](Component& c) { c.OnCollisionEnter(collision); });
      }
    }
  }
  m.dispatching.clear();
}

void PhysicsSystem::OnSceneUnloaded() {
  phys::Impl& m = *impl_;
  // Forgets old contacts, so that pairs found in the next scene count as new, and drops enter
  // calls not yet sent.
  m.touching.clear();
  m.pending.clear();
  ApplySettings(Physics::ContentSettings());
}

}  // namespace platform
