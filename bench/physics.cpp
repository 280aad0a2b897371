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
// "Raw" answers the queries with the same primitive tests our layer runs (RawBullet.h), so the
// ratio is what our layer costs over Bullet for the same work; a second raw world answers them with
// Bullet's own rayTest and contactTest, the reference step other benchmarks compare against.
//
// Each benchmark runs a fixed number of steps and times each one. The last lines printed are
// "raw-Bullet 500-box step (reference): X us" and "physics step ratio: X", the median of our
// whole step over raw Bullet's for 500 boxes (target: at most 1.1).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

#include "RawBullet.h"
#include "platform/EngineTypes.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace bench;

constexpr int kSteps = 300;

// --- ours ---

class OursWorld {
 public:
  explicit OursWorld(const Layout& layout) : layout_(layout) {
    world_.RunFrame(0);
    platform::GameObject* ground = world_.CreateObject("Ground");
    ground->SetPosition({layout.extent / 2, -0.5f, layout.extent / 2});
    ground->AddComponent<platform::BoxCollider>()->SetSize(
        {layout.extent + 200, 1, layout.extent + 200});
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
    for (const Vector3& c : layout_.overlaps)
      gSink = gSink + platform::Physics::OverlapSphere(c, kOverlapRadius).size();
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

// Per-step microseconds of one side, by phase.
struct Series {
  std::vector<double> total, step, rays, overlaps;
  void Add(const StepTime& t) {
    total.push_back(t.Total());
    step.push_back(t.step);
    rays.push_back(t.rays);
    overlaps.push_back(t.overlaps);
  }
};

struct Result {
  Series ours, raw, reference;
};

std::map<int, Result>& Results() {
  static std::map<int, Result> results;
  return results;
}

// The three worlds side by side: each iteration runs one step of ours, the same step raw with
// the same primitive tests, and the same step raw with Bullet's own queries, so whatever else
// the machine does weighs on all of them alike.
void BM_Physics(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Layout layout(n);
  OursWorld ours(layout);
  RawWorld raw(layout, RawWorld::Queries::Primitive);
  RawWorld reference(layout, RawWorld::Queries::BulletApi);
  Result& r = Results()[n];
  double oursAwake = 0, rawAwake = 0;
  for (auto _ : state) {
    const StepTime o = ours.Step();
    r.ours.Add(o);
    r.raw.Add(raw.Step());
    r.reference.Add(reference.Step());
    state.SetIterationTime(o.Total() * 1e-6);
    oursAwake += ours.Awake();
    rawAwake += raw.Awake();
  }
  // How many bodies were awake on average: the worlds should do the same physics.
  state.counters["ours_awake"] = oursAwake / kSteps;
  state.counters["raw_awake"] = rawAwake / kSteps;
  state.counters["ours_us"] = Median(r.ours.total);
  state.counters["raw_us"] = Median(r.raw.total);
  state.counters["ratio"] = Median(r.ours.total) / Median(r.raw.total);
}

BENCHMARK(BM_Physics)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(kSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  platform::RegisterEngineTypes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("median microseconds per step, ours / raw Bullet with the same primitive tests:\n");
  std::printf(
      "             whole step          physics step + callbacks   50 rays             5 "
      "overlaps\n");
  for (const auto& [n, r] : Results()) {
    std::printf("%5d boxes: %8.1f / %8.1f   %8.1f / %8.1f       %7.1f / %7.1f   %7.1f / %7.1f\n", n,
                Median(r.ours.total), Median(r.raw.total), Median(r.ours.step), Median(r.raw.step),
                Median(r.ours.rays), Median(r.raw.rays), Median(r.ours.overlaps),
                Median(r.raw.overlaps));
  }
  std::printf("raw Bullet with its own rayTest and contactTest (the reference):\n");
  for (const auto& [n, r] : Results())
    std::printf("%5d boxes: %8.1f   (step %.1f, rays %.1f, overlaps %.1f)\n", n,
                Median(r.reference.total), Median(r.reference.step), Median(r.reference.rays),
                Median(r.reference.overlaps));
  const auto it = Results().find(500);
  if (it == Results().end()) return 0;
  std::printf("raw-Bullet 500-box step (reference): %.1f us\n", Median(it->second.reference.total));
  std::printf("physics step ratio: %.3f\n",
              Median(it->second.ours.total) / Median(it->second.raw.total));
  return 0;
}
