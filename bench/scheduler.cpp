// What the scheduler's bookkeeping costs: delayed calls made, cancelled and run, routines started
// and stopped, while many components each hold calls and routines of their own. Arg = owners
// (1,000 or 10,000), each with two pending delayed calls and a waiting routine in the background.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/EngineTypes.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"

namespace {

using namespace platform;

// Holds two delayed calls far in the future and one routine waiting; the benchmark's own calls
// come and go on top of them.
class Holder : public Component {
 public:
  int runs = 0;
  void Start() override {
    Invoke("Far", 1000.0f);
    Invoke("Later", 900.0f);
    StartCoroutine(Sleep());
  }
  void Far() { ++runs; }
  void Later() { ++runs; }
  void Soon() { ++runs; }
  Routine Sleep() { co_await WaitForSeconds(500.0f); }
  Routine Blink() {
    for (;;) co_await WaitForSeconds(0.25f);
  }
  static void Describe(ClassBuilder<Holder>& c) {
    c.Operation("Far", &Holder::Far)
        .Operation("Later", &Holder::Later)
        .Operation("Soon", &Holder::Soon);
  }
};

std::vector<Holder*> MakeHolders(World& world, int n) {
  ClassRegistry::Register<Holder>("Holder");
  std::vector<Holder*> holders;
  for (int i = 0; i < n; ++i) holders.push_back(world.CreateObject("h")->AddComponent<Holder>());
  world.RunFrame(1.0 / 60);  // starts done
  return holders;
}

// Every owner asks for a call a frame ahead, then a frame runs them all.
void InvokeAndRun(benchmark::State& state) {
  World world;
  const std::vector<Holder*> holders = MakeHolders(world, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (Holder* h : holders) h->Invoke("Soon", 0.01f);
    world.RunFrame(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every owner restarts a timer (ask, then cancel by name) and asks whether it is still pending.
void InvokeAndCancel(benchmark::State& state) {
  World world;
  const std::vector<Holder*> holders = MakeHolders(world, static_cast<int>(state.range(0)));
  int pending = 0;
  for (auto _ : state) {
    for (Holder* h : holders) {
      h->Invoke("Soon", 2.0f);
      pending += h->IsInvoking("Soon") ? 1 : 0;
      h->CancelInvoke("Soon");
    }
  }
  benchmark::DoNotOptimize(pending);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every owner starts a routine and stops it again.
void RoutineStartStop(benchmark::State& state) {
  World world;
  const std::vector<Holder*> holders = MakeHolders(world, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (Holder* h : holders) h->StopCoroutine(h->StartCoroutine(h->Blink()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Owners removed and made again: every removal cancels the owner's calls and stops its routines.
void RemoveOwners(benchmark::State& state) {
  World world;
  ClassRegistry::Register<Holder>("Holder");
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < n; ++i) {
      GameObject* o = world.CreateObject("h");
      o->AddComponent<Holder>();
      objects.push_back(o);
    }
    world.RunFrame(1.0 / 60);
    for (GameObject* o : objects) world.Destroy(o);
    world.RunFrame(1.0 / 60);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(InvokeAndRun)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(InvokeAndCancel)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(RoutineStartStop)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(RemoveOwners)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  platform::RegisterEngineTypes();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
