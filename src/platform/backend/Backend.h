// Backends drive the frame loop: headless (no window, the exact 1/60 s clock) or a window
// backend (desktop, later the web) that registers itself when it is built into the binary.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class World;
class ScriptRunner;
struct ScriptHooks;

// How a run ends and what it records on the way.
struct RunSettings {
  std::optional<double> until;         // run the frames with time <= until
  ScriptRunner* script = nullptr;      // may be null
  std::optional<double> screenshotAt;  // window backends: capture the frame at this time
  std::string screenshotFile;
  bool fixedClock = false;  // window backends: advance 1/60 s per frame
  const ScriptHooks* hooks =
      nullptr;                     // for scripts given during the run (the page's barrage.script)
  std::function<bool()> finished;  // may be empty; the run ends once it says so (the bot)
};

// The result of a run: the exit status and, when it is not 0, the one line that says why.
struct RunResult {
  int status = 0;
  std::string error;
};

// The headless loop: frame n runs at clock time n/60. Without `until` it stops once the script
// has run its last event, or after 10 s without a script; with `finished`, once that says so.
RunResult RunHeadless(World& world, const RunSettings& settings);

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual RunResult Run(World& world, const RunSettings& settings) = 0;
  // Whether OpenAhead does anything: then the game loads its content on another thread while
  // this one opens the window.
  virtual bool CanOpenAhead() const { return false; }
  // Opens the window for a screen of `width` x `height` pixels (with its GL context and
  // renderer) before Run, on the thread that will call Run; Run then uses it. It touches no
  // world. When it fails, Run tries again and reports why.
  virtual void OpenAhead(int /*width*/, int /*height*/) {}
  // Runs and then calls `finished` with the result; the exit status it returns is the run's.
  // A desktop window does it all here; a browser page returns at once and finishes in a later
  // frame, so everything the run uses must outlive this call.
  // NOLINTNEXTLINE(performance-unnecessary-value-param): a page's override keeps it past the call
  virtual void Start(World& world, const RunSettings& settings,
                     std::function<int(RunResult)> finished) {
    finished(Run(world, settings));
  }
  // The script's `screenshot FILE`: captures the frame it is asked in once that frame is drawn.
  // False with `error` when the picture cannot be taken or written.
  virtual bool RequestScreenshot(World& world, const std::string& file, std::string& error) {
    error = "this window backend takes no screenshots";
    return false;
  }
};

using WindowBackendFactory = std::function<std::unique_ptr<WindowBackend>()>;
bool RegisterWindowBackend(WindowBackendFactory factory);
// The registered window backend, or null in a build without one.
std::unique_ptr<WindowBackend> MakeWindowBackend();

}  // namespace platform
