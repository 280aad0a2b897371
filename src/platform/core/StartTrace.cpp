// The start's steps, printed when BARRAGE_FRAME_TRACE is set.
#include "platform/core/StartTrace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// Times the steps of the program's start against one clock. The clock is made by the first call
// into any of these functions, so the earliest call fixes the zero point. Without the environment
// variable a step returns before it formats or prints.
struct StartClock {
  bool on = std::getenv("BARRAGE_FRAME_TRACE") != nullptr;
  std::chrono::steady_clock::time_point begin = std::chrono::steady_clock::now();
};

StartClock& Clock() {
  static StartClock clock;
  return clock;
}

}  // namespace

void StartTraceBegin() {
  Clock();
}

bool StartTraceOn() {
  return Clock().on;
}

void TraceStartStep(const char* step) {
  const StartClock& c = Clock();
  if (!c.on) return;
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - c.begin).count();
  std::fprintf(stderr, "start %s %.1f\n", step, ms);
}

}  // namespace platform
