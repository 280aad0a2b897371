// When a run ends: one rule for the headless loop, the desktop window and the browser page.
//
//   - `--until T`: the frames with time <= T run, then the run ends;
//   - a failed script event ends it with status 3, the script's `quit` with 0, and so does the
//     game's own Quit (RequestQuit, AppServices.h);
//   - a run that ends by itself (headless, offscreen: nobody closes its window) and has no
//     `--until` ends once the script has run its last event, or after 10 s with no script;
//     a capturing run waiting for `--screenshot-at` waits for that instead;
//   - a run that took its `--screenshot-at` frame, without `--until`, ends once the script is done;
//   - a run that ends by itself and has `finished` (the bot) ends once that says so, `--until` or
//     not; a failed script event is still reported first.
#pragma once

#include <optional>

#include "platform/backend/Backend.h"

namespace platform {

class RunEnd {
 public:
  // `endsByItself`: no one closes the window (headless, offscreen). `captures`: the loop takes
  // the `--screenshot-at` frame (the window backends; the headless loop draws nothing).
  RunEnd(const RunSettings& settings, bool endsByItself, bool captures);

  // Before the frame at clock time `t`: true when that frame is past the run's end.
  bool Before(double t) const;
  // True when the frame at `t` is the `--screenshot-at` frame still to take.
  bool ShotDue(double t, bool shotTaken) const;
  // After a frame: the run's result once it is over, nullopt while it goes on.
  std::optional<RunResult> After(bool shotTaken) const;

 private:
  const RunSettings& settings_;
  bool endsByItself_;
  bool waitsForShot_;
};

}  // namespace platform
