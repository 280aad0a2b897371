// The headless frame loop and the registry of window backends.
#include "platform/automation/Script.h"
#include "platform/backend/Backend.h"
#include "platform/core/TimeEpsilon.h"
#include "platform/core/World.h"

namespace platform {
namespace {

constexpr double kFrameRate = 60.0;
constexpr double kRunWithoutScript = 10.0;

WindowBackendFactory& Factory() {
  static WindowBackendFactory factory;
  return factory;
}

}  // namespace

RunResult RunHeadless(World& world, const RunSettings& settings) {
  for (int64_t n = 0;; ++n) {
    const double t = static_cast<double>(n) / kFrameRate;
    if (settings.until && TimePast(t, *settings.until)) break;
    if (!settings.until && !settings.script && !settings.finished && TimePast(t, kRunWithoutScript)) break;
    world.RunFrameAt(t);
    if (settings.finished && settings.finished()) break;
    if (settings.script) {
      if (settings.script->Failed()) return {3, settings.script->Error()};
      if (settings.script->QuitRequested()) break;
      if (!settings.until && settings.script->Finished()) break;
    }
  }
  return {};
}

bool RegisterWindowBackend(WindowBackendFactory factory) {
  Factory() = std::move(factory);
  return true;
}

std::unique_ptr<WindowBackend> MakeWindowBackend() { return Factory() ? Factory()() : nullptr; }

}  // namespace platform
