// Ray casts, sphere overlaps and sphere casts. The broadphase finds candidates; each candidate
// collider is then tested exactly (Geometry.cpp) with the query's mask, trigger choice and the
// starts-inside rule.
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/PhysicsInternal.h"

namespace platform {
namespace phys {
namespace {

const ObjRec* ObjOf(const btCollisionObject* co) {
  return static_cast<const ObjRec*>(co->getUserPointer());
}

btTransform WorldOf(const ColliderRec* r) {
  if (r->own) return r->own->getWorldTransform();
  if (r->body)
    return r->atBodyFrame ? r->body->body->getWorldTransform()
                          : r->body->body->getWorldTransform() * r->frameInBody;
  return r->world;
}

// Every collider a Bullet object stands for.
template <class F>
void ForEachCollider(const btCollisionObject* co, F&& f) {
  const ObjRec* o = ObjOf(co);
  if (!o || o->ghost) return;
  if (o->collider) {
    f(o->collider);
    return;
  }
  if (o->kind == ObjKind::Body)
    for (ColliderRec* p : o->body->shapeParts) f(p);
}

// Every collider a broadphase candidate stands for, as its query record with its world frame. A
// Bullet object of one collider at its own frame names the record in its user index 2 and in its
// proxy's filter group (index + 2, PhysicsSystem.cpp), so nothing but the proxy, the object's
// transform and that record is read; a compound body goes through its parts.
template <class F>
void ForEachCandidate(const Impl& m, const btBroadphaseProxy* proxy, F&& f) {
  const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  if (const int q = proxy->m_collisionFilterGroup - 2; q >= 0) {
    f(m.queryRecs[static_cast<size_t>(q)], co->getWorldTransform());
    return;
  }
  ForEachCollider(
      co, [&](ColliderRec* rec) { f(m.queryRecs[static_cast<size_t>(rec->query)], WorldOf(rec)); });
}

// The Bullet shape the geometry needs (meshes and hulls only; the primitives are solved from the
// record's dimensions).
const btCollisionShape* ShapeOf(const QueryRec& q) {
  return q.dims.kind == Collider::Shape::Mesh ? q.rec->shape.get() : nullptr;
}

void FillHit(RaycastHit& hit, ColliderRec* rec, const btVector3& point, const btVector3& normal,
             btScalar distance) {
  hit.point = FromBt(point);
  hit.normal = FromBt(normal);
  hit.distance = static_cast<float>(distance);
  hit.collider = rec->collider;
  hit.gameObject = rec->object;
  hit.rigidbody = rec->body ? rec->body->rb : nullptr;
}

// Whether a sphere at p overlaps the collider (for a triangle mesh: reaches across its surface).
bool StartsInside(const QueryRec& q, const btTransform& t, const btVector3& p, btScalar radius) {
  return geom::Distance(q.dims, ShapeOf(q), t, p, radius) < radius;
}

bool ReachesExactly(const QueryRec& q, const btTransform& t, const btVector3& c, btScalar r) {
  return geom::Distance(q.dims, ShapeOf(q), t, c, r) <= r;
}

// Whether the sphere (c, r) reaches the collider: geom::Distance(...) <= r. A box far enough inside
// or outside the sphere is decided from its squared distance alone (the same local point and the
// same outside vector as the exact distance, so it cannot come out another way); what lies near
// the surface goes to the exact distance.
inline bool Reaches(const QueryRec& q, const btTransform& t, const btVector3& c, btScalar r) {
  if (q.dims.kind == Collider::Shape::Box && r > btScalar(1e-6) && r < btScalar(1e12)) {
    const btVector3 lp = t.invXform(c);
    const btVector3& h = q.dims.half;
    const btVector3 outside(std::max(std::fabs(lp.x()) - h.x(), btScalar(0)),
                            std::max(std::fabs(lp.y()) - h.y(), btScalar(0)),
                            std::max(std::fabs(lp.z()) - h.z(), btScalar(0)));
    const btScalar d2 = outside.length2(), r2 = r * r;
    if (d2 < r2 * btScalar(0.9999)) return true;
    if (d2 > r2 * btScalar(1.0001)) return false;
  }
  return ReachesExactly(q, t, c, r);
}

}  // namespace

ColliderRec* Impl::ColliderAt(const btCollisionObject* co, int childIndex) const {
  const ObjRec* o = ObjOf(co);
  if (!o || o->ghost) return nullptr;
  if (o->collider) return o->collider;
  if (o->kind == ObjKind::Body && childIndex >= 0 &&
      childIndex < static_cast<int>(o->body->shapeParts.size()))
    return o->body->shapeParts[static_cast<size_t>(childIndex)];
  return nullptr;
}

bool Impl::Passes(const ColliderRec* rec, int32_t mask, QueryTriggers triggers) const {
  if (!rec || !rec->shape) return false;
  if (!((static_cast<uint32_t>(mask) >> rec->layer) & 1u)) return false;
  return !(triggers == QueryTriggers::Ignore && rec->trigger);
}

int Impl::AllocQuery(ColliderRec* rec) {
  int slot = 0;
  if (freeQueryRecs.empty()) {
    slot = static_cast<int>(queryRecs.size());
    queryRecs.emplace_back();
  } else {
    slot = freeQueryRecs.back();
    freeQueryRecs.pop_back();
  }
  rec->query = slot;
  RefreshQuery(rec);
  return slot;
}

void Impl::FreeQuery(ColliderRec* rec) {
  if (rec->query < 0) return;
  queryRecs[static_cast<size_t>(rec->query)] = QueryRec{};
  freeQueryRecs.push_back(rec->query);
  rec->query = -1;
}

void Impl::RefreshQuery(const ColliderRec* rec) {
  if (rec->query < 0) return;
  QueryRec& q = queryRecs[static_cast<size_t>(rec->query)];
  q.dims = rec->dims;
  q.rec = const_cast<ColliderRec*>(rec);
  q.collider = rec->collider;
  q.order = rec->order;
  q.layer = static_cast<uint8_t>(rec->layer);
  q.trigger = rec->trigger;
  q.usable = rec->shape != nullptr;
}

void Impl::PrepareQuery() {
  if (!aabbsStale) return;
  world.updateAabbs();
  aabbsStale = false;
}

// How far a query can find anything: maxDistance, or past the farthest corner of everything.
btScalar Impl::QueryLimit(const btVector3& origin, btScalar maxDistance) const {
  if (std::isfinite(maxDistance) && maxDistance < btScalar(1e7)) return maxDistance;
  btVector3 lo, hi;
  broadphase.getBroadphaseAabb(lo, hi);
  btScalar farthest = 0;
  for (int corner = 0; corner < 8; ++corner) {
    const btVector3 p((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                      (corner & 4) ? hi.z() : lo.z());
    farthest = std::max(farthest, (p - origin).length());
  }
  return std::min(farthest + 1, std::isfinite(maxDistance) ? maxDistance : farthest + 1);
}

}  // namespace phys

using phys::ColliderRec;

bool PhysicsSystem::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                            float maxDistance, int32_t layerMask, QueryTriggers triggers) {
  phys::Impl& m = *impl_;
  m.Sync();
  m.PrepareQuery();
  const btVector3 o = phys::ToBt(origin);
  btVector3 d = phys::ToBt(direction);
  if (d.length2() < btScalar(1e-16) || !(maxDistance > 0)) return false;
  d.normalize();
  const btScalar maxT = m.QueryLimit(o, maxDistance);

  struct Visitor : btBroadphaseRayCallback {
    const phys::Impl* impl;
    btVector3 o, d;
    btScalar maxT;
    int32_t mask;
    QueryTriggers triggers;
    btScalar best = std::numeric_limits<btScalar>::max();
    ColliderRec* hitRec = nullptr;
    btVector3 normal{0, 0, 0};
    bool localNormal = false;
    bool process(const btBroadphaseProxy* proxy) override {
      phys::ForEachCandidate(*impl, proxy, [&](const phys::QueryRec& q, const btTransform& t) {
        if (!phys::Impl::Passes(q, mask, triggers)) return;
        btScalar at = 0;
        btVector3 n;
        // The normal is turned into the world only for the hit that is kept.
        if (!phys::geom::RayShape(q.dims, phys::ShapeOf(q), t, o, d, std::min(maxT, best), at, n,
                                  false))
          return;
        if (at >= best) return;
        if (!q.dims.triangles && phys::geom::Distance(q.dims, phys::ShapeOf(q), t, o, 0) < 0)
          return;
        best = at;
        hitRec = q.rec;
        normal = n;
        localNormal = q.dims.kind != Collider::Shape::Mesh;
      });
      return true;
    }
  } v;
  v.impl = &m;
  v.o = o;
  v.d = d;
  v.maxT = maxT;
  v.mask = layerMask;
  v.triggers = triggers;
  for (int i = 0; i < 3; ++i) {
    v.m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
    v.m_signs[i] = v.m_rayDirectionInverse[i] < 0;
  }
  v.m_lambda_max = maxT;
  m.broadphase.rayTest(o, o + d * maxT, v);
  if (!v.hitRec) return false;
  const btVector3 normal =
      v.localNormal ? (phys::WorldOf(v.hitRec).getBasis() * v.normal).normalized() : v.normal;
  if (hit) phys::FillHit(*hit, v.hitRec, o + d * v.best, normal, v.best);
  return true;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(const Vector3& center, float radius,
                                                    int32_t layerMask, QueryTriggers triggers) {
  phys::Impl& m = *impl_;
  m.Sync();
  m.PrepareQuery();
  std::vector<Collider*> out;
  if (!(radius >= 0)) return out;
  const btVector3 c = phys::ToBt(center);
  // Each find is kept as one number, its creation order (which no two colliders share) above its
  // record's index, so the sort compares plain integers and reads no collider. A creation order
  // too large for that goes with its collider into `wide`, and then everything is sorted as pairs.
  constexpr int kSlotBits = 24;
  constexpr uint64_t kSlotMask = (uint64_t{1} << kSlotBits) - 1;
  struct Visitor : btBroadphaseAabbCallback {
    const phys::Impl* impl;
    btVector3 c;
    btScalar r;
    int32_t mask;
    QueryTriggers triggers;
    std::vector<uint64_t>* found;
    std::vector<std::pair<uint64_t, Collider*>>* wide;
    bool process(const btBroadphaseProxy* proxy) override {
      phys::ForEachCandidate(*impl, proxy, [&](const phys::QueryRec& q, const btTransform& t) {
        if (!phys::Impl::Passes(q, mask, triggers) || !phys::Reaches(q, t, c, r)) return;
        const auto slot = static_cast<uint64_t>(&q - impl->queryRecs.data());
        if (q.order >> (64 - kSlotBits) == 0 && slot <= kSlotMask)
          found->push_back(q.order << kSlotBits | slot);
        else
          wide->emplace_back(q.order, q.collider);
      });
      return true;
    }
  } v;
  v.impl = &m;
  v.c = c;
  v.r = radius;
  v.mask = layerMask;
  v.triggers = triggers;
  auto& found = m.overlapFound;
  auto& wide = m.overlapWide;
  found.clear();
  wide.clear();
  v.found = &found;
  v.wide = &wide;
  const btVector3 reach(radius, radius, radius);
  m.broadphase.aabbTest(c - reach, c + reach, v);
  if (wide.empty()) {
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    out.reserve(found.size());
    for (const uint64_t key : found) out.push_back(m.queryRecs[key & kSlotMask].collider);
    return out;
  }
  for (const uint64_t key : found)
    wide.emplace_back(key >> kSlotBits, m.queryRecs[key & kSlotMask].collider);
  std::sort(wide.begin(), wide.end());
  wide.erase(std::unique(wide.begin(), wide.end()), wide.end());
  out.reserve(wide.size());
  for (const auto& [order, collider] : wide) out.push_back(collider);
  return out;
}

bool PhysicsSystem::SphereCast(const Vector3& origin, float radius, const Vector3& direction,
                               RaycastHit* hit, float maxDistance, int32_t layerMask,
                               QueryTriggers triggers) {
  phys::Impl& m = *impl_;
  m.Sync();
  m.PrepareQuery();
  const btVector3 o = phys::ToBt(origin);
  btVector3 d = phys::ToBt(direction);
  if (d.length2() < btScalar(1e-16) || !(maxDistance > 0) || !(radius > 0)) return false;
  d.normalize();
  const btScalar maxT = m.QueryLimit(o, maxDistance);

  struct Callback : btCollisionWorld::ConvexResultCallback {
    const phys::Impl* impl;
    btVector3 o;
    btScalar radius;
    int32_t mask;
    QueryTriggers triggers;
    ColliderRec* hitRec = nullptr;
    btVector3 point{0, 0, 0}, normal{0, 0, 0};
    // Only objects with a collider the sweep may hit go on to the narrow phase: one that passes
    // the mask and trigger choice and that the sphere does not start inside (the caster's own
    // capsule, for a ground check from its centre).
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      bool wanted = false;
      phys::ForEachCandidate(*impl, proxy, [&](const phys::QueryRec& q, const btTransform& t) {
        wanted = wanted ||
                 (phys::Impl::Passes(q, mask, triggers) && !phys::StartsInside(q, t, o, radius));
      });
      return wanted;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
      const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderRec* rec = impl->ColliderAt(r.m_hitCollisionObject, child);
      if (!impl->Passes(rec, mask, triggers) || r.m_hitFraction >= m_closestHitFraction)
        return m_closestHitFraction;
      if (phys::StartsInside(impl->queryRecs[static_cast<size_t>(rec->query)], phys::WorldOf(rec),
                             o, radius))
        return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      hitRec = rec;
      point = r.m_hitPointLocal;
      normal = normalInWorldSpace
                   ? r.m_hitNormalLocal
                   : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  } cb;
  cb.impl = &m;
  cb.o = o;
  cb.radius = radius;
  cb.mask = layerMask;
  cb.triggers = triggers;
  const btSphereShape sphere(radius);
  m.world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), o),
                          btTransform(btQuaternion::getIdentity(), o + d * maxT), cb, 0);
  if (!cb.hitRec) return false;
  btVector3 n = cb.normal.length2() > 0 ? cb.normal.normalized() : -d;
  if (n.dot(d) > 0) n = -n;
  if (hit) phys::FillHit(*hit, cb.hitRec, cb.point, n, cb.m_closestHitFraction * maxT);
  return true;
}

}  // namespace platform
