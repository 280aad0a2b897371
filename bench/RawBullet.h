// The raw-Bullet reference the benchmarks measure our layer against: a field of boxes in stacks
// of two dropped onto a ground slab, stepped with plain Bullet calls, and the same queries every
// step as the physics benchmark asks of our layer (50 rays of length 5000, half straight down
// onto the field, half sideways through it, and 5 sphere overlaps of radius 50).
//
// The queries are answered one of two ways:
//   Queries::BulletApi   Bullet's own rayTest and contactTest, as a Bullet user would write them;
//   Queries::Primitive   the broadphase finds candidates and each is tested in closed form (the
//                        ray's slab test in the box's frame, the sphere's distance to the box),
//                        the same primitive tests our layer runs, so the two sides do the same
//                        work.
// The contact walk reports the pairs that started touching in the step, with their points, and
// each overlap lists its colliders once, in creation order, as our layer does. Bullet leaves the
// bounds of moved bodies where they were before the step's integration; our layer refreshes them
// before the first query of a step so that queries find bodies where the step left them, and the
// primitive side does the same (the Bullet API side is left as a Bullet user would write it).
#pragma once

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Math.h"

namespace bench {

using platform::Vector3;

constexpr int kRays = 50;
constexpr int kOverlaps = 5;
constexpr float kRayLength = 5000;
constexpr float kOverlapRadius = 50;
constexpr float kSpacing = 2.5f;

inline volatile size_t gSink = 0;

// Where the boxes start and where the queries go, the same for every side.
struct Layout {
  int columns = 1;
  std::vector<Vector3> boxes;
  std::vector<std::pair<Vector3, Vector3>> rays;  // origin, unit direction
  std::vector<Vector3> overlaps;
  float extent = 0;  // the field spans 0..extent in x and z

  explicit Layout(int n) {
    columns = static_cast<int>(std::ceil(std::sqrt(n / 2.0)));
    extent = columns * kSpacing;
    for (int i = 0; i < n; ++i) {
      const int cell = i % (columns * columns);
      const int level = i / (columns * columns);
      boxes.push_back(
          {(cell % columns) * kSpacing, 0.52f + level * 1.04f, (cell / columns) * kSpacing});
    }
    for (int i = 0; i < kRays; ++i) {
      const float t = (i + 0.5f) / kRays;
      if (i % 2 == 0)
        rays.push_back({{t * extent, 60, std::fmod(t * 7.3f, 1.0f) * extent}, {0, -1, 0}});
      else
        rays.push_back({{-20, 0.5f + (i % 4) * 0.5f, t * extent}, {1, 0, 0}});
    }
    for (int i = 0; i < kOverlaps; ++i) {
      const float t = (i + 0.5f) / kOverlaps;
      overlaps.push_back({t * extent, 0.5f, (1 - t) * extent});
    }
  }
};

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The p-th percentile (0..100) by the nearest rank.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
  return v[std::min(v.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// Microseconds of CPU this thread has used: what a frame costs, whatever else the machine does.
inline double ThreadCpuMicros() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

using Clock = std::chrono::steady_clock;
inline double Since(Clock::time_point t) {
  return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

// Microseconds of one step's phases.
struct StepTime {
  double step = 0, rays = 0, overlaps = 0;
  double Total() const { return step + rays + overlaps; }
};

struct RawContact {
  const btCollisionObject* a;
  const btCollisionObject* b;
  std::vector<btManifoldPoint> points;
};

inline void OnRawContact(const RawContact& c) {
  gSink = gSink + c.points.size();
}

class RawWorld {
 public:
  enum class Queries { BulletApi, Primitive };

  RawWorld(const Layout& layout, Queries queries) : layout_(layout), queries_(queries) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    groundHalf_ = btVector3((layout.extent + 200) / 2, 0.5f, (layout.extent + 200) / 2);
    groundShape_ = std::make_unique<btBoxShape>(groundHalf_);
    ground_.setCollisionShape(groundShape_.get());
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                          btVector3(layout.extent / 2, -0.5f, layout.extent / 2)));
    ground_.setFriction(0.6f);
    ground_.setUserIndex(0);
    ground_.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    ground_.setActivationState(ISLAND_SLEEPING);
    world_.addCollisionObject(&ground_);
    btVector3 inertia;
    boxShape_.calculateLocalInertia(1, inertia);
    int index = 1;
    for (const Vector3& p : layout.boxes) {
      btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &boxShape_, inertia);
      info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      auto body = std::make_unique<btRigidBody>(info);
      body->setFriction(0.6f);
      body->setSleepingThresholds(0.1f, 0.1f);
      // Our layer's default angular drag 0.05 per step of 0.02 s, as Bullet damping.
      body->setDamping(0, 1 - std::pow(1 - 0.05f * 0.02f, 50.0f));
      body->setUserIndex(index++);
      world_.addRigidBody(body.get());
      bodies_.push_back(std::move(body));
    }
    probe_.setCollisionShape(&probeShape_);
  }
  ~RawWorld() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    world_.removeCollisionObject(&ground_);
  }
  RawWorld(const RawWorld&) = delete;
  RawWorld& operator=(const RawWorld&) = delete;

  int Awake() const {
    int n = 0;
    for (const auto& b : bodies_) n += b->isActive();
    return n;
  }

  StepTime Step() {
    StepTime t;
    auto start = Clock::now();
    world_.stepSimulation(0.02f, 0, 0.02f);
    WalkContacts();
    t.step = Since(start);
    start = Clock::now();
    if (queries_ == Queries::Primitive) world_.updateAabbs();
    for (const auto& [origin, direction] : layout_.rays) gSink = gSink + Ray(origin, direction);
    t.rays = Since(start);
    start = Clock::now();
    for (const Vector3& c : layout_.overlaps) gSink = gSink + Overlap(c);
    t.overlaps = Since(start);
    return t;
  }

 private:
  // Pairs that started touching in this step, with their points, to a callback.
  void WalkContacts() {
    current_.clear();
    entered_.clear();
    const int manifolds = dispatcher_.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const uint64_t a = static_cast<uint64_t>(m->getBody0()->getUserIndex());
      const uint64_t b = static_cast<uint64_t>(m->getBody1()->getUserIndex());
      const uint64_t key = a < b ? (a << 32) | b : (b << 32) | a;
      current_.push_back(key);
      if (std::binary_search(touching_.begin(), touching_.end(), key)) continue;
      RawContact c{m->getBody0(), m->getBody1(), {}};
      for (int j = 0; j < m->getNumContacts(); ++j) c.points.push_back(m->getContactPoint(j));
      entered_.push_back(std::move(c));
    }
    std::sort(current_.begin(), current_.end());
    current_.erase(std::unique(current_.begin(), current_.end()), current_.end());
    touching_.swap(current_);
    for (const RawContact& c : entered_) OnRawContact(c);
  }

  const btVector3& HalfOf(const btCollisionObject* o) const {
    return o == &ground_ ? groundHalf_ : boxHalf_;
  }

  // Whether the ray hits anything within its length.
  bool Ray(const Vector3& origin, const Vector3& direction) {
    const btVector3 from(origin.x, origin.y, origin.z);
    const btVector3 dir(direction.x, direction.y, direction.z);
    const btVector3 to = from + dir * kRayLength;
    if (queries_ == Queries::BulletApi) {
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      world_.rayTest(from, to, cb);
      return cb.hasHit();
    }
    struct Visitor : btBroadphaseRayCallback {
      const RawWorld* self;
      btVector3 from, dir;
      btScalar best = kRayLength;
      const btCollisionObject* hit = nullptr;
      bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btTransform& t = o->getWorldTransform();
        const btVector3 lo = t.invXform(from);
        const btVector3 ld = t.getBasis().transpose() * dir;
        const btScalar at = SlabEnter(self->HalfOf(o), lo, ld);
        if (at >= 0 && at < best) {
          best = at;
          hit = o;
        }
        return true;
      }
    } v;
    v.self = this;
    v.from = from;
    v.dir = dir;
    for (int i = 0; i < 3; ++i) {
      v.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      v.m_signs[i] = v.m_rayDirectionInverse[i] < 0;
    }
    v.m_lambda_max = kRayLength;
    broadphase_.rayTest(from, to, v);
    return v.hit != nullptr;
  }

  // Where the ray o + t·d enters the box of half extents `half` at its origin; -1 when it misses
  // or starts inside.
  static btScalar SlabEnter(const btVector3& half, const btVector3& o, const btVector3& d) {
    btScalar enter = -BT_LARGE_FLOAT, exit = BT_LARGE_FLOAT;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(d[i]) < btScalar(1e-12)) {
        if (std::fabs(o[i]) > half[i]) return -1;
        continue;
      }
      btScalar t1 = (-half[i] - o[i]) / d[i];
      btScalar t2 = (half[i] - o[i]) / d[i];
      if (t1 > t2) std::swap(t1, t2);
      enter = std::max(enter, t1);
      exit = std::min(exit, t2);
      if (enter > exit) return -1;
    }
    return enter;
  }

  // Every collider touching the sphere, once, in creation order.
  size_t Overlap(const Vector3& c) {
    found_.clear();
    const btVector3 centre(c.x, c.y, c.z);
    if (queries_ == Queries::BulletApi) {
      struct Collect : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*>* out;
        const btCollisionObject* probe;
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
          out->push_back(w0->getCollisionObject() == probe ? w1->getCollisionObject()
                                                           : w0->getCollisionObject());
          return 0;
        }
      } cb;
      probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), centre));
      cb.out = &found_;
      cb.probe = &probe_;
      world_.contactTest(&probe_, cb);
    } else {
      struct Visitor : btBroadphaseAabbCallback {
        const RawWorld* self;
        btVector3 centre;
        std::vector<const btCollisionObject*>* out;
        bool process(const btBroadphaseProxy* proxy) override {
          const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
          const btVector3 lp = o->getWorldTransform().invXform(centre);
          const btVector3& half = self->HalfOf(o);
          const btVector3 q(std::max(std::fabs(lp.x()) - half.x(), btScalar(0)),
                            std::max(std::fabs(lp.y()) - half.y(), btScalar(0)),
                            std::max(std::fabs(lp.z()) - half.z(), btScalar(0)));
          if (q.length2() <= kOverlapRadius * kOverlapRadius) out->push_back(o);
          return true;
        }
      } v;
      v.self = this;
      v.centre = centre;
      v.out = &found_;
      const btVector3 reach(kOverlapRadius, kOverlapRadius, kOverlapRadius);
      broadphase_.aabbTest(centre - reach, centre + reach, v);
    }
    std::sort(found_.begin(), found_.end(),
              [](const btCollisionObject* x, const btCollisionObject* y) {
                return x->getUserIndex() < y->getUserIndex();
              });
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    return found_.size();
  }

  const Layout& layout_;
  Queries queries_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btVector3 boxHalf_{0.5f, 0.5f, 0.5f};
  btBoxShape boxShape_{boxHalf_};
  btVector3 groundHalf_;
  std::unique_ptr<btBoxShape> groundShape_;
  btCollisionObject ground_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  btSphereShape probeShape_{kOverlapRadius};
  btCollisionObject probe_;
  std::vector<uint64_t> touching_, current_;
  std::vector<RawContact> entered_;
  std::vector<const btCollisionObject*> found_;
};

}  // namespace bench
