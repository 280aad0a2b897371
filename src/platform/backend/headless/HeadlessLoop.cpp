// The headless frame loop and the registry of window backends.
#include "platform/automation/Script.h"
#include "platform/backend/Backend.h"
#include "platform/backend/RunEnd.h"
#include "platform/core/World.h"

namespace platform {
namespace {

constexpr double kFrameRate = 60.0;

// A function-local static is built on first use, so a backend registering during static
// initialisation finds it ready.
WindowBackendFactory& Factory() {
  static WindowBackendFactory factory;
  return factory;
}

}  // namespace

RunResult RunHeadless(World& world, const RunSettings& settings) {
  const RunEnd end(settings, true, false);
  for (int64_t n = 0;; ++n) {
    // Divided afresh from the frame number rather than summed, so rounding errors don't build up:
    // frame 600 is exactly 10.0.
    const double t = static_cast<double>(n) / kFrameRate;
    if (end.Before(t)) return {};
    world.RunFrameAt(t);
    if (const std::optional<RunResult> result = end.After(false)) return *result;
  }
}

bool RegisterWindowBackend(WindowBackendFactory factory) {
  // A later registration replaces the earlier one.
  Factory() = std::move(factory);
  return true;
}

std::unique_ptr<WindowBackend> MakeWindowBackend() {
  return Factory() ? Factory()() : nullptr;
}

}  // namespace platform
