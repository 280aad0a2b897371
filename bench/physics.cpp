// What our physics layer costs over Bullet itself.
//
// The scene: N dynamic boxes in stacks of two dropped onto a ground slab; every step runs the
// physics step, the contact callbacks, 50 rays of length 5000 (half straight down onto the field,
// half sideways through it) and 5 sphere overlaps of radius 50. "Ours" drives it through World
// frames, the components and Physics::; "Raw" builds the same world with plain Bullet calls and
// does the same work by hand: it walks the contact manifolds for pairs that started touching and
// calls a callback with their points, and collects each overlap's colliders in creation order.
// Both use the same broadphase, solver, friction, sleeping thresholds and angular damping.
//
// Each benchmark runs a fixed number of steps and times each one; the counter median_us is the
// median step. The last line printed is "overhead ratio: X", ours / raw for 500 boxes.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

using platform::Vector3;

constexpr int kSteps = 300;
constexpr int kRays = 50;
constexpr int kOverlaps = 5;
constexpr float kRayLength = 5000;
constexpr float kOverlapRadius = 50;
constexpr float kSpacing = 2.5f;

// Where the boxes start and where the queries go, the same for both sides.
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
      boxes.push_back({(cell % columns) * kSpacing, 0.52f + level * 1.04f, (cell / columns) * kSpacing});
    }
    for (int i = 0; i < kRays; ++i) {
      const float t = (i + 0.5f) / kRays;
      if (i % 2 == 0) rays.push_back({{t * extent, 60, std::fmod(t * 7.3f, 1.0f) * extent}, {0, -1, 0}});
      else rays.push_back({{-20, 0.5f + (i % 4) * 0.5f, t * extent}, {1, 0, 0}});
    }
    for (int i = 0; i < kOverlaps; ++i) {
      const float t = (i + 0.5f) / kOverlaps;
      overlaps.push_back({t * extent, 0.5f, (1 - t) * extent});
    }
  }
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

volatile size_t gSink = 0;

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) { return std::chrono::duration<double, std::micro>(Clock::now() - t).count(); }

// Microseconds of one step's phases.
struct StepTime {
  double step = 0, rays = 0, overlaps = 0;
  double Total() const { return step + rays + overlaps; }
};

// --- ours ---

class OursWorld {
 public:
  explicit OursWorld(const Layout& layout) : layout_(layout) {
    world_.RunFrame(0);
    platform::GameObject* ground = world_.CreateObject("Ground");
    ground->SetPosition({layout.extent / 2, -0.5f, layout.extent / 2});
    ground->AddComponent<platform::BoxCollider>()->SetSize({layout.extent + 200, 1, layout.extent + 200});
    for (const Vector3& p : layout.boxes) {
      platform::GameObject* box = world_.CreateObject("box");
      box->SetPosition(p);
      box->AddComponent<platform::BoxCollider>();
      box->AddComponent<platform::Rigidbody>();
    }
  }

  StepTime Step() {
    StepTime t;
    auto start = Clock::now();
    world_.RunFrame(platform::World::kFixedStep);
    t.step = Since(start);
    start = Clock::now();
    platform::RaycastHit hit;
    for (const auto& [origin, direction] : layout_.rays)
      gSink = gSink + platform::Physics::Raycast(origin, direction, hit, kRayLength, -1041);
    t.rays = Since(start);
    start = Clock::now();
    for (const Vector3& c : layout_.overlaps) gSink = gSink + platform::Physics::OverlapSphere(c, kOverlapRadius).size();
    t.overlaps = Since(start);
    return t;
  }

  int Awake() const {
    int n = 0;
    for (platform::GameObject* o : world_.Roots())
      if (auto* rb = o->GetComponent<platform::Rigidbody>(); rb && !rb->IsSleeping()) ++n;
    return n;
  }

 private:
  const Layout& layout_;
  platform::World world_;
};

// --- raw Bullet ---

struct RawContact {
  const btCollisionObject* a;
  const btCollisionObject* b;
  std::vector<btManifoldPoint> points;
};

void OnRawContact(const RawContact& c) { gSink = gSink + c.points.size(); }

class RawWorld {
 public:
  explicit RawWorld(const Layout& layout) : layout_(layout) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    groundShape_ = std::make_unique<btBoxShape>(btVector3((layout.extent + 200) / 2, 0.5f, (layout.extent + 200) / 2));
    ground_.setCollisionShape(groundShape_.get());
    ground_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(layout.extent / 2, -0.5f, layout.extent / 2)));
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
  int Awake() const {
    int n = 0;
    for (const auto& b : bodies_) n += b->isActive();
    return n;
  }
  ~RawWorld() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    world_.removeCollisionObject(&ground_);
  }

  StepTime Step() {
    StepTime t;
    auto start = Clock::now();
    world_.stepSimulation(0.02f, 0, 0.02f);
    WalkContacts();
    t.step = Since(start);
    start = Clock::now();
    for (const auto& [origin, direction] : layout_.rays) {
      const btVector3 from(origin.x, origin.y, origin.z);
      const btVector3 to = from + btVector3(direction.x, direction.y, direction.z) * kRayLength;
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      world_.rayTest(from, to, cb);
      gSink = gSink + cb.hasHit();
    }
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

  // Every collider touching the sphere, once, in creation order.
  size_t Overlap(const Vector3& c) {
    struct Collect : btCollisionWorld::ContactResultCallback {
      std::vector<const btCollisionObject*>* out;
      const btCollisionObject* probe;
      btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int,
                               const btCollisionObjectWrapper* w1, int, int) override {
        out->push_back(w0->getCollisionObject() == probe ? w1->getCollisionObject() : w0->getCollisionObject());
        return 0;
      }
    } cb;
    found_.clear();
    probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
    cb.out = &found_;
    cb.probe = &probe_;
    world_.contactTest(&probe_, cb);
    std::sort(found_.begin(), found_.end(), [](const btCollisionObject* x, const btCollisionObject* y) {
      return x->getUserIndex() < y->getUserIndex();
    });
    found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    return found_.size();
  }

  const Layout& layout_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btBoxShape boxShape_{btVector3(0.5f, 0.5f, 0.5f)};
  std::unique_ptr<btBoxShape> groundShape_;
  btCollisionObject ground_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  btSphereShape probeShape_{kOverlapRadius};
  btCollisionObject probe_;
  std::vector<uint64_t> touching_, current_;
  std::vector<RawContact> entered_;
  std::vector<const btCollisionObject*> found_;
};

struct Result {
  std::vector<double> ours, raw, oursStep, rawStep, oursRays, rawRays, oursOverlaps, rawOverlaps;
};

std::map<int, Result>& Results() {
  static std::map<int, Result> results;
  return results;
}

// Both worlds side by side: each iteration runs one step of ours, then the same step raw, so
// whatever else the machine does weighs on both alike.
void BM_Physics(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Layout layout(n);
  OursWorld ours(layout);
  RawWorld raw(layout);
  Result& r = Results()[n];
  double oursAwake = 0, rawAwake = 0;
  for (auto _ : state) {
    const StepTime o = ours.Step();
    const StepTime w = raw.Step();
    r.ours.push_back(o.Total());
    r.raw.push_back(w.Total());
    r.oursStep.push_back(o.step);
    r.rawStep.push_back(w.step);
    r.oursRays.push_back(o.rays);
    r.rawRays.push_back(w.rays);
    r.oursOverlaps.push_back(o.overlaps);
    r.rawOverlaps.push_back(w.overlaps);
    state.SetIterationTime(o.Total() * 1e-6);
    oursAwake += ours.Awake();
    rawAwake += raw.Awake();
  }
  // How many bodies were awake on average: the two worlds should do the same physics.
  state.counters["ours_awake"] = oursAwake / kSteps;
  state.counters["raw_awake"] = rawAwake / kSteps;
  state.counters["ours_us"] = Median(r.ours);
  state.counters["raw_us"] = Median(r.raw);
  state.counters["ratio"] = Median(r.ours) / Median(r.raw);
  state.counters["step_ratio"] = Median(r.oursStep) / Median(r.rawStep);
}

BENCHMARK(BM_Physics)->Arg(100)->Arg(500)->Arg(2000)->Iterations(kSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("median microseconds per step (ours / raw): whole step, physics step with callbacks, 50 rays, 5 overlaps\n");
  for (const auto& [n, r] : Results()) {
    std::printf("%5d boxes: %8.1f / %8.1f   %7.1f / %7.1f   %6.1f / %6.1f   %7.1f / %7.1f\n", n, Median(r.ours),
                Median(r.raw), Median(r.oursStep), Median(r.rawStep), Median(r.oursRays), Median(r.rawRays),
                Median(r.oursOverlaps), Median(r.rawOverlaps));
  }
  const auto it = Results().find(500);
  if (it != Results().end()) std::printf("overhead ratio: %.3f\n", Median(it->second.ours) / Median(it->second.raw));
  return 0;
}
