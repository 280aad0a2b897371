// When a run ends (RunEnd.h).
#include "platform/backend/RunEnd.h"

#include "platform/automation/Script.h"
#include "platform/core/TimeEpsilon.h"
#include "platform/services/AppServices.h"

namespace platform {
namespace {

constexpr double kRunWithoutScript = 10.0;

}  // namespace

// Keeps a reference to `settings`, so the caller's object must outlive this one.
RunEnd::RunEnd(const RunSettings& settings, bool endsByItself, bool captures)
    : settings_(settings),
      endsByItself_(endsByItself),
      waitsForShot_(captures && settings.screenshotAt) {}

bool RunEnd::Before(double t) const {
  // A set `until` alone decides here: neither a pending screenshot nor the 10 s default matters.
  if (settings_.until) return TimePast(t, *settings_.until);
  return endsByItself_ && !settings_.script && !settings_.finished && !waitsForShot_ &&
         TimePast(t, kRunWithoutScript);
}

bool RunEnd::ShotDue(double t, bool shotTaken) const {
  // `waitsForShot_` is true only if `screenshotAt` holds a value, so the dereference is reached
  // only then.
  return waitsForShot_ && !shotTaken && TimeReached(t, *settings_.screenshotAt);
}

std::optional<RunResult> RunEnd::After(bool shotTaken) const {
  const ScriptRunner* script = settings_.script;
  // Checked first, so a failure still gives status 3 when a quit falls in the same frame.
  if (script && script->Failed()) return RunResult{3, script->Error()};
  if (script && script->QuitRequested()) return RunResult{};
  if (QuitRequested()) return RunResult{};  // the game's own Quit
  // A window stays open once the bot is done, for the player watching; other runs end.
  if (endsByItself_ && settings_.finished && settings_.finished()) return RunResult{};
  // With `until`, a finished script or a taken shot ends nothing; `Before` stops the run.
  if (settings_.until) return std::nullopt;
  const bool scriptDone = !script || script->Finished();
  if (shotTaken && scriptDone) return RunResult{};
  // Without a script, the 10 s limit in `Before` applies instead.
  if (endsByItself_ && !waitsForShot_ && script && scriptDone) return RunResult{};
  return std::nullopt;
}

}  // namespace platform
