// What a headless frame of each level costs, against the raw-Bullet reference step.
//
// Every level the content holds ("Models0", "Models1" ... as far as they go) is played in the
// game scene headless, frames of 1/60 s, the tutorial done: two seconds to settle, then six
// seconds measured, standing idle, and again from a fresh start with the fire button held down
// (the Gatling gun). Each frame's cost is the CPU time of the thread that runs it; the table
// gives the median and the 99th percentile per level. Every run happens in a child process of its
// own, so each level starts from the game's start-up state and nothing one leaves behind weighs on
// the next.
//
// In the same run, on the same core, the raw-Bullet reference (RawBullet.h: 500 boxes, the
// physics step, the contact walk, 50 rays and 5 sphere overlaps through Bullet's own rayTest and
// contactTest) is stepped 300 times before and 300 times after the levels; its median step is the
// yardstick, and the worst level firing is printed as a fraction of it (target: at most 1/80).
//
// Growth: the worst level is played again with the level placed 2 and 10 times side by side (so 2
// and 10 times its targets, each copy with its own scenery), firing, and its median frame is
// printed against the single level's.
//
// Run it pinned to one core: taskset -c N build/bench/level
// For a profile of one run: build/bench/level --play LEVEL [idle] [COPIES] plays it in this process
// (firing unless "idle") and prints its median, e.g. under
// valgrind --tool=callgrind --instr-atstart=no build/bench/level --play 10 (which then counts the
// last two thirds of the measured frames only: the typical frame, after a level's piles settled).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "RawBullet.h"
#include "game/GameTypes.h"
#include "platform/EngineTypes.h"
#include "platform/automation/Paths.h"
#include "platform/content/Content.h"
#include "platform/core/Engine.h"
#include "platform/services/Services.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace bench;

constexpr int kSettleFrames = 120;
constexpr int kMeasuredFrames = 360;
constexpr int kReferenceSteps = 300;
constexpr float kCopySpacing = 90;  // metres between copies of a level, along x

struct Run {
  int level = 0;
  bool firing = false;
  int copies = 1;
};

// Places copy k (1, 2 ...) of the level beside the first, alternating sides.
platform::Vector3 CopyOffset(int k) {
  const float side = (k % 2 == 1) ? 1.0f : -1.0f;
  return {side * kCopySpacing * static_cast<float>((k + 1) / 2), 0, 0};
}

// Plays one run in this process and returns the CPU microseconds of each measured frame; empty
// with a message on standard error when the level cannot be played.
std::vector<double> PlayLevel(const Run& run) {
  std::string error;
  platform::SelectAdsBackend("none", error);
  platform::SelectGameServicesBackend("none", "", error);
  platform::World world;
  platform::Content content({BARRAGE_SOURCE_CONTENT_DIR});
  if (!content.Load(world)) {
    std::fprintf(stderr, "level bench: %s\n", content.Error().c_str());
    return {};
  }
  world.Prefs().Set("_lv", run.level);
  world.Prefs().Set("_Guide", 1);  // the tutorial was finished in an earlier run
  if (!world.LoadSceneNow("Gatling")) {
    std::fprintf(stderr, "level bench: %s\n", content.Error().c_str());
    return {};
  }
  int64_t frame = 0;
  auto next = [&] { world.RunFrameAt(static_cast<double>(frame++) / 60.0); };
  next();  // the level controller places the level
  const platform::GameObject* level =
      platform::ResourceStore::Load("Models" + std::to_string(run.level));
  for (int k = 1; k < run.copies; ++k)
    world.Instantiate(level, CopyOffset(k), platform::Quaternion::Identity());
  while (frame < kSettleFrames) next();
  if (run.firing) {
    const platform::GameObject* button = FindPath(world, "//FireButton");
    const auto centre = button ? platform::ScreenCenterOf(*button) : std::nullopt;
    if (!centre) {
      std::fprintf(stderr, "level bench: the game scene has no FireButton\n");
      return {};
    }
    world.GetSystem<platform::UiSystem>()->PointerDown(1, *centre);
  }
  std::vector<double> costs;
  costs.reserve(kMeasuredFrames);
  for (int i = 0; i < kMeasuredFrames; ++i) {
    if (i == kMeasuredFrames / 3) CALLGRIND_START_INSTRUMENTATION;
    const double start = ThreadCpuMicros();
    next();
    costs.push_back(ThreadCpuMicros() - start);
  }
  CALLGRIND_STOP_INSTRUMENTATION;
  return costs;
}

// Plays the run in a child process and reads its frame costs back through a pipe.
std::vector<double> PlayInChild(const Run& run) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::vector<double> costs = PlayLevel(run);
    const size_t n = costs.size();
    bool ok = write(fds[1], &n, sizeof n) == static_cast<ssize_t>(sizeof n);
    const auto bytes = static_cast<ssize_t>(n * sizeof(double));
    ok = ok && (n == 0 || write(fds[1], costs.data(), static_cast<size_t>(bytes)) == bytes);
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  std::vector<double> costs;
  size_t n = 0;
  if (pid > 0 && read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n) && n <= 1000000) {
    costs.resize(n);
    size_t got = 0;
    while (got < n * sizeof(double)) {
      const ssize_t r =
          read(fds[0], reinterpret_cast<char*>(costs.data()) + got, n * sizeof(double) - got);
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    if (got != n * sizeof(double)) costs.clear();
  }
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return costs;
}

// How many levels the content holds, counted in a child so this process stays untouched.
int CountLevels() {
  const pid_t pid = fork();
  if (pid == 0) {
    platform::World world;
    platform::Content content({BARRAGE_SOURCE_CONTENT_DIR});
    int n = 0;
    if (content.Load(world))
      while (platform::ResourceStore::Load("Models" + std::to_string(n))) ++n;
    _exit(std::min(n, 250));
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return 0;
  return WEXITSTATUS(status);
}

// CPU microseconds of each step of the raw-Bullet reference.
void StepReference(std::vector<double>& out) {
  const Layout layout(500);
  RawWorld raw(layout, RawWorld::Queries::BulletApi);
  for (int i = 0; i < kReferenceSteps; ++i) {
    const double start = ThreadCpuMicros();
    raw.Step();
    out.push_back(ThreadCpuMicros() - start);
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::RegisterEngineTypes();
  barrage::RegisterGameTypes();
  if (argc >= 3 && std::strcmp(argv[1], "--play") == 0) {
    Run run{std::atoi(argv[2]), true, 1};
    for (int i = 3; i < argc; ++i) {
      if (std::strcmp(argv[i], "idle") == 0)
        run.firing = false;
      else
        run.copies = std::max(1, std::atoi(argv[i]));
    }
    const std::vector<double> costs = PlayLevel(run);
    if (costs.empty()) return 1;
    std::printf("Models%d %s x%d: median %.1f us, p99 %.1f us\n", run.level,
                run.firing ? "firing" : "idle", run.copies, Median(costs), Percentile(costs, 99));
    return 0;
  }
  const int levels = CountLevels();
  if (levels == 0) {
    std::fprintf(stderr, "level bench: the content has no levels\n");
    return 1;
  }
  std::vector<double> reference;
  StepReference(reference);

  std::printf("CPU microseconds per 60 Hz frame, headless, %d frames after %d to settle\n",
              kMeasuredFrames, kSettleFrames);
  std::printf("level      idle median   idle p99   firing median   firing p99\n");
  int worst = -1;
  double worstMedian = 0;
  for (int lv = 0; lv < levels; ++lv) {
    const std::vector<double> idle = PlayInChild({lv, false, 1});
    const std::vector<double> firing = PlayInChild({lv, true, 1});
    if (idle.empty() || firing.empty()) {
      std::printf("Models%-3d  (could not be played)\n", lv);
      continue;
    }
    std::printf("Models%-3d  %11.1f %10.1f %15.1f %12.1f\n", lv, Median(idle), Percentile(idle, 99),
                Median(firing), Percentile(firing, 99));
    if (Median(firing) > worstMedian) worst = lv, worstMedian = Median(firing);
  }
  StepReference(reference);
  const double step = Median(reference);
  std::printf("raw-Bullet 500-box step (reference, Bullet's rayTest and contactTest): %.1f us\n",
              step);
  if (worst < 0) return 1;
  std::printf(
      "worst level firing: Models%d, %.1f us = 1/%.1f of the raw-Bullet 500-box step (target "
      "1/80)\n",
      worst, worstMedian, step / worstMedian);

  const std::vector<double> two = PlayInChild({worst, true, 2});
  const std::vector<double> ten = PlayInChild({worst, true, 10});
  if (two.empty() || ten.empty()) return 1;
  std::printf("growth, Models%d firing: 1x %.1f us, 2x %.1f us (%.2fx), 10x %.1f us (%.2fx)\n",
              worst, worstMedian, Median(two), Median(two) / worstMedian, Median(ten),
              Median(ten) / worstMedian);
  return 0;
}
