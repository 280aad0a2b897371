// Cost of one frame of the engine's loop: objects with an update each, routines waiting game
// seconds and delayed calls pending in the scheduler. Arg = load multiplier (1, 2, 4 and 10):
// 10,000 updates, 1,000 routines and 1,000 delayed calls per unit.
#include <benchmark/benchmark.h>

#include "platform/EngineTypes.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"

namespace {

using namespace platform;

// A per-frame behaviour of the usual size: reads its transform, keeps a running value.
class Spinner : public Component {
 public:
  float angle = 0;
  void Update() override {
    angle += 90.0f * static_cast<float>(Time::deltaTime());
    if (angle > 360) angle -= 360;
    benchmark::DoNotOptimize(gameObject()->LocalPosition());
  }
  static void Describe(ClassBuilder<Spinner>& c) { c.Field("angle", &Spinner::angle); }
};

// Keeps one delayed call pending at all times: each run schedules the next.
class Ticker : public Component {
 public:
  int runs = 0;
  float delay = 0.5f;
  void Start() override { Invoke("Tick", delay); }
  void Tick() {
    ++runs;
    Invoke("Tick", delay);
  }
  static void Describe(ClassBuilder<Ticker>& c) { c.Operation("Tick", &Ticker::Tick); }
};

// A routine that waits a few tenths of a second again and again.
class Waiter : public Component {
 public:
  float wait = 0.3f;
  int wakes = 0;
  void Start() override { StartCoroutine(Loop(wait)); }
  Routine Loop(float seconds) {
    for (;;) {
      co_await WaitForSeconds(seconds);
      ++wakes;
    }
  }
  static void Describe(ClassBuilder<Waiter>&) {}
};

// Fills `world` with `load` units of updates (10,000 Spinners) and of timed work (1,000 Tickers
// and 1,000 Waiters), either or both.
void Populate(World& world, int load, bool updates, bool timed) {
  ClassRegistry::Register<Spinner>("Spinner");
  ClassRegistry::Register<Ticker>("Ticker");
  ClassRegistry::Register<Waiter>("Waiter");
  RandomGenerator rng(1);
  if (updates)
    for (int i = 0; i < 10000 * load; ++i) world.CreateObject("s")->AddComponent<Spinner>();
  if (timed)
    for (int i = 0; i < 1000 * load; ++i) {
      GameObject* o = world.CreateObject("t");
      o->AddComponent<Ticker>()->delay = rng.Range(0.1f, 1.0f);
      o->AddComponent<Waiter>()->wait = rng.Range(0.05f, 0.5f);
    }
}

void FrameLoop(benchmark::State& state) {
  const int load = static_cast<int>(state.range(0));
  World world;
  Populate(world, load, true, true);
  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);  // starts done, queues warm
  for (auto _ : state) world.RunFrame(1.0 / 60);
  state.counters["updates"] = 10000.0 * load;
  state.counters["routines"] = 1000.0 * load;
  state.counters["delayed_calls"] = static_cast<double>(world.GetScheduler().PendingJobCount());
}
BENCHMARK(FrameLoop)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The two halves of the frame above apart, to see which one grows faster than the load: only the
// updates (10,000 per unit), or only the timed work (1,000 delayed calls and 1,000 routines per
// unit).
void FrameLoopPart(benchmark::State& state, bool updates) {
  World world;
  Populate(world, static_cast<int>(state.range(0)), updates, !updates);
  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);
  for (auto _ : state) world.RunFrame(1.0 / 60);
}
void FrameLoopUpdates(benchmark::State& state) {
  FrameLoopPart(state, true);
}
void FrameLoopTimed(benchmark::State& state) {
  FrameLoopPart(state, false);
}
BENCHMARK(FrameLoopUpdates)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(FrameLoopTimed)
    ->Arg(1)
    ->Arg(10)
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
