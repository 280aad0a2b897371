// Inside the physics system: Bullet objects, the records that tie them to components, and the
// system's state. Only physics sources include this (it pulls in Bullet).
//
// Ownership: the system's Impl owns every record; a record owns its Bullet objects and shapes.
// Components point at their record (rec_) while they are in the simulation; the record points back.
// Every Bullet collision object's user pointer is the ObjRec that says what it is; one that stands
// for a single collider at that collider's own frame also carries the collider's QueryRec index as
// its user index 2.
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"

namespace platform::phys {

inline btVector3 ToBt(const Vector3& v) {
  return {v.x, v.y, v.z};
}
inline Vector3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const Quaternion& q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quaternion FromBt(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform PoseOf(const GameObject* o) {
  return btTransform(ToBt(o->Rotation()), ToBt(o->Position()));
}

struct BodyRec;
struct ColliderRec;

// Bullet objects of the world are placed so that their world transform fills one cache line of
// its own: the step and every broadphase candidate of a query read it, and a transform across two
// lines costs two. (Where a Bullet object lies in memory changes nothing else.)
struct LinePlacement {
  static constexpr std::size_t kLine = 64;
  // How far past a line's start the object begins, so that its transform starts the next line.
  static std::size_t Shift() {
    static const std::size_t shift = [] {
      const btCollisionObject probe;
      const auto at =
          static_cast<std::size_t>(reinterpret_cast<const char*>(&probe.getWorldTransform()) -
                                   reinterpret_cast<const char*>(&probe));
      return (kLine - at % kLine) % kLine;
    }();
    return shift;
  }
};
template <class T>
struct LinePlacedDelete {
  void operator()(T* p) const {
    p->~T();
    ::operator delete (reinterpret_cast<char*>(p) - LinePlacement::Shift(),
                       std::align_val_t{LinePlacement::kLine});
  }
};
template <class T>
using LinePlaced = std::unique_ptr<T, LinePlacedDelete<T>>;
template <class T, class... Args>
LinePlaced<T> MakeLinePlaced(Args&&... args) {
  char* base = static_cast<char*>(
      ::operator new (sizeof(T) + LinePlacement::kLine, std::align_val_t{LinePlacement::kLine}));
  return LinePlaced<T>(new (base + LinePlacement::Shift()) T(std::forward<Args>(args)...));
}

enum class ObjKind {
  Body,        // a Rigidbody's btRigidBody (its solid colliders, or its triggers if it has none)
  Static,      // a collider without a body
  Follower,    // a trigger collider of a body that also has solid colliders; follows the body
  Controller,  // a capsule mover
};

// What a Bullet collision object stands for (its user pointer).
struct ObjRec {
  ObjKind kind = ObjKind::Static;
  BodyRec* body = nullptr;          // Body, Follower
  ColliderRec* collider = nullptr;  // the one collider, or nullptr for a compound body
  int layer = 0;                    // the layer pairs are filtered by
  bool trigger = false;
  bool ghost = false;  // a body with no collider: takes part in nothing
  bool moved = false;  // a static collider whose transform has moved
};

// The shape of one collider at its current scale, in its own frame (32 bytes: half a QueryRec).
struct ShapeDims {
  btVector3 half{0.5, 0.5, 0.5};  // box half extents
  btScalar radius = 0.5;          // sphere, capsule, controller
  btScalar halfSegment = 0.5;     // capsule/controller: half the length of the straight part
  Collider::Shape kind = Collider::Shape::Box;
  int8_t axis = 1;         // capsule axis 0..2 (controller: 1)
  bool triangles = false;  // mesh used as triangles (static/kinematic)
};

// What a ray, sphere overlap or sweep reads of one collider, packed into one cache line. The
// records sit side by side in Impl::queryRecs (index ColliderRec::query), so a broadphase
// candidate costs its Bullet object's transform and this line instead of the object, collider
// and body records. Kept by Impl::RefreshQuery whenever the collider is measured or its layer
// changes.
struct alignas(64) QueryRec {
  ShapeDims dims;
  ColliderRec* rec = nullptr;
  Collider* collider = nullptr;
  uint64_t order = 0;  // creation order: overlaps list colliders in it
  uint8_t layer = 0;
  bool trigger = false;
  bool usable = false;  // it has a shape (a mesh collider without a mesh has none)
};
static_assert(sizeof(QueryRec) == 64, "one query record is one cache line");

struct ColliderRec {
  Collider* collider = nullptr;
  GameObject* object = nullptr;
  uint64_t order = 0;
  PhysicsSystem* system = nullptr;
  BodyRec* body = nullptr;  // the body it is part of, or nullptr
  int part = -1;            // index in body->shapeParts (compound child), or -1
  bool pending = false;     // waiting in Impl::pendingColliders
  int layer = 0;            // its object's layer, for queries (kept by Impl::Sync)
  bool trigger = false;     // the collider is a trigger, as of its last measuring
  bool lost = false;        // unregistered while a dispatch still names it

  ShapeDims dims;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;  // kept alive for a triangle mesh shape
  btTransform frameInObject;                  // collider frame in its body's (or own) object frame
  btTransform frameInBody;                    // collider frame in the body frame (parts)
  bool atBodyFrame = false;  // frameInBody is the identity: the body's frame is its own
  btTransform world;         // current world frame of the collider
  Vector3 scale{1, 1, 1};

  LinePlaced<btCollisionObject> own;  // Static, Follower, Controller
  ObjRec obj;
  uint64_t version = 0;        // object's TransformVersion last synced
  size_t ownIndex = SIZE_MAX;  // index in Impl::owned (Static, Controller)
  int query = -1;              // index in Impl::queryRecs, while registered

  // Controller only: colliders of dynamic bodies its last Move touched.
  std::vector<Handle<Collider>> touched;
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  GameObject* object = nullptr;
  PhysicsSystem* system = nullptr;
  LinePlaced<btRigidBody> body;
  std::unique_ptr<btCollisionShape> compound;     // when the body has several shape parts
  std::unique_ptr<btCollisionShape> placeholder;  // when it has no collider
  std::vector<ColliderRec*> parts;                // every collider of the body, creation order
  std::vector<ColliderRec*> shapeParts;           // those in the body's shape (compound order)
  std::vector<ColliderRec*> followers;            // triggers that follow the body
  btTransform frameInObject;                      // body frame (centre of mass) in the object frame
  ObjRec obj;
  uint64_t version = 0;
  size_t index = SIZE_MAX;  // in Impl::bodies
  bool dirty = false;
  bool inWorld = false;
  bool wasActive = true;
  // How far game code has moved this dynamic body by its transform since the last step. The
  // step replays a short move as motion, so what the body runs into is pushed, not just
  // squeezed aside.
  btVector3 moved{0, 0, 0};
  btScalar movedFrom = 0;  // the body's own speed along that move when the step began
};

// btDiscreteDynamicsWorld with a hook between collision detection and contact resolution.
class SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  struct Hook {
    virtual ~Hook() = default;
    virtual void AfterCollisionDetection() = 0;
  };
  Hook* hook = nullptr;
  bool stepping = false;
  void performDiscreteCollisionDetection() override {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    if (stepping && hook) hook->AfterCollisionDetection();
  }
};

// Decides which pairs Bullet looks at: layers, bodies' own parts, triggers, static pairs.
struct PairFilter : btOverlapFilterCallback {
  const uint32_t* ignoreRows = nullptr;  // 32 rows of 32 bits: layer a ignores layer b
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// A contact or trigger entry found during a step, dispatched after it.
struct PendingEntry {
  bool trigger = false;
  Handle<Collider> a, b;
  btVector3 va{0, 0, 0}, vb{0, 0, 0};  // velocities before contact resolution
  struct Point {
    btVector3 onA, onB, normalOnB;  // normalOnB points from b towards a
    btScalar distance;
  };
  std::vector<Point> points;
};

struct Impl : SteppedWorld::Hook {
  explicit Impl(PhysicsSystem& self);
  ~Impl() override;

  PhysicsSystem& self;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  uint32_t ignore[32] = {};
  btVector3 gravity{0, btScalar(-9.81), 0};
  std::optional<PhysicsSettings> appliedSettings;  // the settings last applied

  std::unordered_map<const Rigidbody*, std::unique_ptr<BodyRec>> bodyRecs;
  std::unordered_map<const Collider*, std::unique_ptr<ColliderRec>> colliderRecs;
  std::vector<BodyRec*> bodies;     // every body, for syncing
  std::vector<ColliderRec*> owned;  // Static and Controller colliders, for syncing
  std::vector<ColliderRec*> pendingColliders;
  std::vector<BodyRec*> dirtyBodies;
  uint64_t syncedEpoch = 0;
  uint64_t syncedLayerEpoch = 0;
  bool structureDirty = false;
  bool aabbsStale = false;  // bodies moved in the last step; queries refresh their bounds first
  std::vector<QueryRec> queryRecs;  // by ColliderRec::query
  std::vector<int> freeQueryRecs;
  // A sphere overlap's finds (PhysicsSystem::OverlapSphere), kept from query to query so that none
  // allocates.
  std::vector<uint64_t> overlapFound;
  std::vector<std::pair<uint64_t, Collider*>> overlapWide;

  // contacts
  double stepDt = 0;
  std::vector<uint64_t> touching;  // sorted pair keys touching after the last step
  std::vector<uint64_t> scratchKeys;
  std::vector<PendingEntry> pending;  // found in this step, dispatched after it
  std::vector<PendingEntry> dispatching;
  std::unordered_map<uint64_t, size_t> newIndex;

  void AfterCollisionDetection() override;

  // --- sync and building (PhysicsSystem.cpp) ---
  void Sync();
  void SyncStructure();
  void SyncTransforms();
  void AssignCollider(ColliderRec* rec);
  void BuildBody(BodyRec* b);
  void BuildOwn(ColliderRec* rec);
  void DestroyOwn(ColliderRec* rec);
  void MeasureCollider(ColliderRec* rec, bool forBody, bool dynamicBody);
  void PlaceFollowers(BodyRec* b);
  void TeleportBody(BodyRec* b);
  // Before a step: short moves by transform become velocity for the step; after it, taken off.
  bool anyMoves = false;  // some dynamic body was moved by its transform since the last step
  void BeginMoves(btScalar dt);
  void EndMoves(btScalar dt);
  // Puts the step's poses on the bodies' objects; true when none of those objects has children.
  bool WriteBack();
  void ApplyDrag(btScalar dt);
  void Refilter(btCollisionObject* co);
  // Wakes the dynamic bodies near an object about to leave or change (they may rest on it).
  void WakeAround(btCollisionObject* co);
  void MarkDirty(BodyRec* b);
  void QueueCollider(ColliderRec* rec);
  void ForgetPairs(uint64_t order);
  BodyRec* OwnerOf(const Collider* c) const;
  btVector3 VelocityOf(const ObjRec* o, bool beforeSolve) const;

  // --- queries (PhysicsQueries.cpp) ---
  void PrepareQuery();
  int AllocQuery(ColliderRec* rec);
  void FreeQuery(ColliderRec* rec);
  void RefreshQuery(const ColliderRec* rec);
  ColliderRec* ColliderAt(const btCollisionObject* co, int childIndex) const;
  bool Passes(const ColliderRec* rec, int32_t mask, QueryTriggers triggers) const;
  static bool Passes(const QueryRec& q, int32_t mask, QueryTriggers triggers) {
    return q.usable && ((static_cast<uint32_t>(mask) >> q.layer) & 1u) &&
           !(triggers == QueryTriggers::Ignore && q.trigger);
  }
  btScalar QueryLimit(const btVector3& origin, btScalar maxDistance) const;
};

inline uint64_t PairKey(uint64_t a, uint64_t b) {
  return a < b ? (a << 32) | (b & 0xffffffffu) : (b << 32) | (a & 0xffffffffu);
}

// Exact geometry of the primitive shapes, in the collider's own frame (Geometry.cpp).
namespace geom {
// First hit of the ray o + t·d (d unit) with 0 ≤ t ≤ maxT; the outward normal at the hit.
// With worldNormal false, a box, sphere or capsule leaves n in the shape's own frame (unit), for
// the caller to turn with the basis once it keeps the hit; a mesh's n is always in the world.
bool RayShape(const ShapeDims& s, const btCollisionShape* shape, const btTransform& world,
              const btVector3& o, const btVector3& d, btScalar maxT, btScalar& t, btVector3& n,
              bool worldNormal = true);
// Signed distance from p to the shape's surface (negative inside); triangle meshes: unsigned.
btScalar Distance(const ShapeDims& s, const btCollisionShape* shape, const btTransform& world,
                  const btVector3& p, btScalar within);
// Closest point on the segment [a, b] to p.
btVector3 ClosestOnSegment(const btVector3& a, const btVector3& b, const btVector3& p);
}  // namespace geom

}  // namespace platform::phys
