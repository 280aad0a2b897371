// Automation scripts: timed events that drive a running game the way a player and a phone would.
//
// One event per line, `TIME VERB ARGS`; `#` starts a comment. An event runs in the first frame
// whose clock time is at or past TIME, before that frame's input. Verbs:
//   down|move|up X Y [ID]        a pointer or finger at screen pixels (origin bottom-left)
//   press|release|tap PATH [ID]  a pointer at the centre of a screen element (tap: both at once)
//   drag PATH DX DY [FRAMES] [ID]
//   key down|up NAME             NAME as SDL names keys, any case
//   focus true|false
//   call PATH CLASS OPERATION [ARG]
//   ads EVENT ...                (scripted advertisement backend)
//   dump FILE | screenshot FILE | quit
// Parsing checks the syntax (a bad line is bad input: exit 2); what a line names — objects,
// classes, operations, argument kinds — is checked when it runs (a failing event: exit 3).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class World;
class GameObject;

struct ScriptEvent {
  int line = 0;
  double time = 0;
  std::string verb;                // "key" is stored as "key down" / "key up"
  std::vector<std::string> words;  // the arguments, split at blanks
  std::string rest;                // for call: the argument text; for dump/screenshot: the file
};

// What the runner needs from the subsystems around it; any of them may be missing.
struct ScriptHooks {
  // The centre of a screen element in pixels, or nullopt when the object is not one.
  std::function<std::optional<Vector2>(const GameObject&)> elementCenter;
  // Syntax check and delivery of an `ads` line (the words after "ads").
  std::function<bool(const std::vector<std::string>&, std::string& error)> parseAds;
  std::function<bool(World&, const std::vector<std::string>&, std::string& error)> runAds;
  std::function<bool(World&, const std::string& file, std::string& error)> screenshot;
};

// The key names scripts and the keyboard layer share, in their SDL spelling; nullopt if unknown.
std::optional<std::string> CanonicalKeyName(const std::string& name);

class Script {
 public:
  // Reads a whole script; on a bad line returns false with "FILE:LINE: fault" in `error`.
  static bool Parse(const std::string& text, const std::string& file, const ScriptHooks& hooks,
                    Script& out, std::string& error);
  static bool Load(const std::string& path, const ScriptHooks& hooks, Script& out,
                   std::string& error);

  const std::vector<ScriptEvent>& Events() const { return events_; }
  // Moves every event later by `seconds` (a script given during a run, its times relative to now).
  void ShiftTimes(double seconds) {
    for (ScriptEvent& e : events_) e.time += seconds;
  }
  const std::string& File() const { return file_; }

 private:
  std::string file_;
  std::vector<ScriptEvent> events_;
};

// Plays a script into a world from a frame hook.
class ScriptRunner {
 public:
  ScriptRunner(World& world, Script script, ScriptHooks hooks);

  // Every event has run and every drag has ended.
  bool Finished() const;
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  bool QuitRequested() const { return quit_; }

 private:
  struct Drag {
    Vector2 start;
    Vector2 delta;
    int frames = 10;
    int step = 0;  // moves done so far
    int pointer = 0;
  };

  void OnFrame(World& world);
  bool Run(World& world, const ScriptEvent& e);
  bool RunCall(World& world, const ScriptEvent& e);
  bool ElementCenter(World& world, const ScriptEvent& e, Vector2& out);
  void AdvanceDrags(World& world);
  bool Fail(const ScriptEvent& e, const std::string& message);

  Script script_;
  ScriptHooks hooks_;
  size_t next_ = 0;
  std::vector<Drag> drags_;
  std::string error_;
  bool quit_ = false;
};

}  // namespace platform
