// Reading automation scripts and playing them into the world.
#include "platform/automation/Script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/automation/Dump.h"
#include "platform/automation/Paths.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/FromChars.h"
#include "platform/core/Log.h"
#include "platform/core/TimeEpsilon.h"
#include "platform/core/World.h"

namespace platform {
namespace {

// The blanks between the words of a line; one definition for splitting, trimming and skipping.
constexpr const char* kBlanks = " \t\r\v\f";

std::vector<std::string> SplitWords(const std::string& s) {
  std::vector<std::string> words;
  for (size_t pos = s.find_first_not_of(kBlanks); pos != std::string::npos;
       pos = s.find_first_not_of(kBlanks, pos)) {
    const size_t end = s.find_first_of(kBlanks, pos);
    words.push_back(s.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
    // When the word runs to the end of the string, pos becomes npos, the next search also yields
    // npos and the loop ends.
    pos = end;
  }
  return words;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(kBlanks);
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(kBlanks);
  return s.substr(b, e - b + 1);
}

// The text after the first `count` words of `s`.
std::string AfterWords(const std::string& s, size_t count) {
  // Works on the original text instead of joining split words, so blanks inside the remainder
  // survive: one word off "down Left Shift" leaves "Left Shift". The result is empty when there
  // are too few words or nothing follows them.
  size_t pos = 0;
  for (size_t i = 0; i < count; ++i) {
    pos = s.find_first_not_of(kBlanks, pos);
    if (pos == std::string::npos) return {};
    pos = s.find_first_of(kBlanks, pos);
    if (pos == std::string::npos) return {};
  }
  return Trim(s.substr(pos));
}

std::string Lower(std::string s) {
  // tolower is only defined for unsigned char values and EOF, hence the unsigned char parameter.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  // A leading '+' is stepped over by hand. The number must fill the whole word, so "12px" fails,
  // and infinities and NaN are refused.
  const auto [ptr, ec] = FromChars(s.data() + (s[0] == '+' ? 1 : 0), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseInt(const std::string& s, int64_t& out) {
  if (s.empty()) return false;
  const char* end = s.data() + s.size();
  // std::from_chars does not accept a leading '+', so it is skipped here. Trailing characters and
  // values beyond 64 bits count as failures.
  const auto [ptr, ec] = std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseBool(const std::string& s, bool& out) {
  if (s == "true")
    out = true;
  else if (s == "false")
    out = false;
  else
    return false;
  return true;
}

// Checks the words of one event against its verb; returns the fault or "".
std::string CheckSyntax(ScriptEvent& e, const std::string& afterVerb, const ScriptHooks& hooks) {
  // Besides checking, this fills in what Run reads later: `rest` for key, call, dump and
  // screenshot, and the joined verb for key. Run parses the numbers again without looking at the
  // results, so each form it relies on has to be refused here.
  const auto& w = e.words;
  const size_t n = w.size();
  double d = 0;
  int64_t i = 0;
  // `at` is the index where the ID would stand. It may be missing, but nothing may follow it: for
  // "tap PATH 1" at is 1 and n is 2.
  auto optionalId = [&](size_t at) -> std::string {
    if (n > at + 1) return "too many arguments";
    if (n == at + 1 && (!ParseInt(w[at], i) || i < 0))
      return "pointer ID '" + Echo(w[at]) + "' is not a whole number >= 0";
    return "";
  };
  if (e.verb == "down" || e.verb == "move" || e.verb == "up") {
    if (n < 2) return e.verb + " needs X Y [ID]";
    for (size_t k = 0; k < 2; ++k)
      if (!ParseDouble(w[k], d)) return "'" + Echo(w[k]) + "' is not a number";
    return optionalId(2);
  }
  if (e.verb == "press" || e.verb == "release" || e.verb == "tap") {
    if (n < 1) return e.verb + " needs PATH [ID]";
    return optionalId(1);
  }
  if (e.verb == "drag") {
    if (n < 3) return "drag needs PATH DX DY [FRAMES] [ID]";
    for (size_t k = 1; k < 3; ++k)
      if (!ParseDouble(w[k], d)) return "'" + Echo(w[k]) + "' is not a number";
    // AdvanceDrags divides by FRAMES, so zero must not get through.
    if (n >= 4 && (!ParseInt(w[3], i) || i < 1))
      return "FRAMES '" + Echo(w[3]) + "' is not a whole number >= 1";
    // The ID is the fifth word, so a drag that names a pointer must also spell out FRAMES.
    return optionalId(4);
  }
  if (e.verb == "key") {
    if (n < 2 || (w[0] != "down" && w[0] != "up")) return "key needs down|up NAME";
    // Key names may contain a blank, as in "left shift", so the name is all the text after down or
    // up, not just one word.
    const std::string name = AfterWords(afterVerb, 1);
    const auto canonical = CanonicalKeyName(name);
    if (!canonical) return "unknown key name '" + Echo(name) + "'";
    // Folding the direction into the verb leaves Run a single string to compare, "key down" or
    // "key up", with the canonical name in `rest`.
    e.verb = "key " + w[0];
    e.rest = *canonical;
    return "";
  }
  if (e.verb == "focus") {
    bool b = false;
    if (n != 1 || !ParseBool(w[0], b)) return "focus needs true or false";
    return "";
  }
  if (e.verb == "call") {
    if (n < 3) return "call needs PATH CLASS OPERATION [ARG]";
    // The argument is everything after OPERATION with its inner blanks kept, so a text argument
    // may have several words. It is empty when none was given.
    e.rest = AfterWords(afterVerb, 3);
    return "";
  }
  if (e.verb == "ads") {
    if (n < 1) return "ads needs an EVENT";
    std::string error;
    if (!hooks.parseAds) return "";  // checked when it runs
    return hooks.parseAds(w, error) ? "" : error;
  }
  if (e.verb == "dump" || e.verb == "screenshot") {
    // The whole remainder is the file name, so it may contain blanks.
    e.rest = Trim(afterVerb);
    if (e.rest.empty()) return e.verb + " needs a FILE";
    return "";
  }
  if (e.verb == "quit") return n == 0 ? "" : "quit takes no arguments";
  return "unknown verb '" + Echo(e.verb) + "'";
}

}  // namespace

std::optional<std::string> CanonicalKeyName(const std::string& name) {
  static const std::map<std::string, std::string> kNamed = {{"left", "Left"},
                                                            {"right", "Right"},
                                                            {"up", "Up"},
                                                            {"down", "Down"},
                                                            {"space", "Space"},
                                                            {"return", "Return"},
                                                            {"escape", "Escape"},
                                                            {"tab", "Tab"},
                                                            {"backspace", "Backspace"},
                                                            {"left shift", "Left Shift"},
                                                            {"right shift", "Right Shift"},
                                                            {"left ctrl", "Left Ctrl"},
                                                            {"right ctrl", "Right Ctrl"},
                                                            {"keypad enter", "Keypad Enter"}};
  // The lookup ignores case, so "LEFT SHIFT" gives "Left Shift". The blank within a name has to be
  // exactly one space to match.
  const std::string lower = Lower(name);
  if (const auto it = kNamed.find(lower); it != kNamed.end()) return it->second;
  // A single letter or digit is its own key, in upper case: "a" gives "A". A lone "f" ends here
  // too and is the letter, not a function key.
  if (lower.size() == 1 && (std::isalnum(static_cast<unsigned char>(lower[0]))))
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(lower[0]))));
  int64_t f = 0;
  // Accepts F1 to F12 and rebuilds the name from the number, so "f05" gives "F5" while "f13" is
  // unknown.
  if (lower.size() >= 2 && lower[0] == 'f' && ParseInt(lower.substr(1), f) && f >= 1 && f <= 12)
    return "F" + std::to_string(f);
  return std::nullopt;
}

bool Script::Parse(const std::string& text, const std::string& file, const ScriptHooks& hooks,
                   Script& out, std::string& error) {
  // Parsing stops at the first fault. `out` then holds the events of the lines before it, still in
  // file order, so it is only a usable script when this returns true.
  out.file_ = file;
  out.events_.clear();
  std::istringstream in(text);
  std::string raw;
  for (int line = 1; std::getline(in, raw); ++line) {
    // A '#' starts a comment wherever it stands, so no argument can contain one. Trimming also
    // removes the carriage return left by CRLF line ends. Skipped lines still count towards the
    // line number.
    const std::string content = Trim(raw.substr(0, raw.find('#')));
    if (content.empty()) continue;
    const auto fail = [&](const std::string& fault) {
      error = file + ":" + std::to_string(line) + ": " + fault;
      return false;
    };
    std::vector<std::string> words = SplitWords(content);
    ScriptEvent e;
    e.line = line;
    // words[0] exists because the content is not blank.
    if (!ParseDouble(words[0], e.time) || e.time < 0)
      return fail("'" + Echo(words[0]) + "' is not a time in seconds");
    if (words.size() < 2) return fail("a VERB is missing after the time");
    e.verb = words[1];
    e.words.assign(words.begin() + 2, words.end());
    // Dropping the time and the verb from the text, not from the word list, keeps the spacing that
    // names, files and arguments need.
    const std::string fault = CheckSyntax(e, AfterWords(content, 2), hooks);
    if (!fault.empty()) return fail(fault);
    out.events_.push_back(std::move(e));
  }
  // Events run in time order; lines with the same time keep their file order.
  std::stable_sort(out.events_.begin(), out.events_.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return true;
}

bool Script::Load(const std::string& path, const ScriptHooks& hooks, Script& out,
                  std::string& error) {
  const std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": the script cannot be read";
    return false;
  }
  std::stringstream text;
  // An empty file leaves the text empty and loads as a script without events.
  text << in.rdbuf();
  return Parse(text.str(), path, hooks, out, error);
}

// --- running ---

ScriptRunner::ScriptRunner(World& world, Script script, ScriptHooks hooks)
    : script_(std::move(script)), hooks_(std::move(hooks)) {
  // The hook captures `this`, so the runner must stay alive and at the same address for as long as
  // the world calls its frame hooks.
  world.AddFrameHook([this](World& w) { OnFrame(w); });
}

bool ScriptRunner::Finished() const {
  // A drag outlasts the event that started it, so the script is not finished until its pointer-up
  // has been queued, even with no events left.
  return next_ >= script_.Events().size() && drags_.empty();
}

bool ScriptRunner::Fail(const ScriptEvent& e, const std::string& message) {
  // Keeps the first error only. Returning false lets callers write `return Fail(...)` or
  // `hook(...) || Fail(...)`.
  if (error_.empty()) error_ = script_.File() + ":" + std::to_string(e.line) + ": " + message;
  return false;
}

void ScriptRunner::OnFrame(World& world) {
  if (Failed() || quit_) return;
  // Drags move before new events run, so a drag started in this frame makes its first move in the
  // next one, after its pointer-down.
  AdvanceDrags(world);
  const auto& events = script_.Events();
  // Events are sorted by time, so the loop can stop at the first that is not due. All that are due
  // run in the same frame.
  while (next_ < events.size() && TimeReached(world.ClockTime(), events[next_].time)) {
    // next_ moves on before the event runs, so no event runs twice. A quit ends the loop at once,
    // even if later lines have the same time.
    if (!Run(world, events[next_++]) || quit_) return;
  }
}

void ScriptRunner::AdvanceDrags(World& world) {
  for (auto it = drags_.begin(); it != drags_.end();) {
    Drag& d = *it;
    // The release point is the start plus the whole rounded delta, independent of the moves before
    // it.
    const Vector2 end{d.start.x + std::round(d.delta.x), d.start.y + std::round(d.delta.y)};
    InputEvent e;
    e.pointerId = d.pointer;
    if (d.step < d.frames) {
      ++d.step;
      e.kind = InputEvent::Kind::PointerMove;
      // Each move is computed from the start, not from the previous move, so rounding errors do
      // not add up. A delta of 10 over 4 frames gives offsets 3, 5, 8 and 10, since halves round
      // away from zero.
      e.x = d.start.x + static_cast<float>(std::round(d.step * d.delta.x / d.frames));
      e.y = d.start.y + static_cast<float>(std::round(d.step * d.delta.y / d.frames));
      world.QueueInput(e);
      ++it;
    } else {
      // The release comes one frame after the last move. With 10 frames and the pointer-down in
      // frame 0, the moves fall in frames 1 to 10 and the pointer-up in frame 11.
      e.kind = InputEvent::Kind::PointerUp;
      e.x = end.x;
      e.y = end.y;
      world.QueueInput(e);
      it = drags_.erase(it);
    }
  }
}

bool ScriptRunner::ElementCenter(World& world, const ScriptEvent& e, Vector2& out) {
  // The path is resolved when the event runs, not when the script is read, so it can name objects
  // created in the meantime. Each failure here ends the script.
  GameObject* o = FindPath(world, e.words[0]);
  if (!o) return Fail(e, "no object at PATH '" + Echo(e.words[0]) + "'");
  if (!hooks_.elementCenter) return Fail(e, "this build has no screen elements");
  const auto center = hooks_.elementCenter(*o);
  if (!center) return Fail(e, "'" + Echo(e.words[0]) + "' is not a screen element");
  out = *center;
  return true;
}

bool ScriptRunner::Run(World& world, const ScriptEvent& e) {
  const auto& w = e.words;
  auto pointer = [&](size_t at) {
    int64_t id = 0;
    // A missing ID means pointer 0.
    if (w.size() > at) ParseInt(w[at], id);
    return static_cast<int>(id);
  };
  auto queue = [&](InputEvent::Kind kind, Vector2 at, int id) {
    InputEvent ev;
    ev.kind = kind;
    ev.x = at.x;
    ev.y = at.y;
    ev.pointerId = id;
    world.QueueInput(ev);
  };
  if (e.verb == "down" || e.verb == "move" || e.verb == "up") {
    double x = 0, y = 0;
    ParseDouble(w[0], x);
    ParseDouble(w[1], y);
    const auto kind = e.verb == "down"   ? InputEvent::Kind::PointerDown
                      : e.verb == "move" ? InputEvent::Kind::PointerMove
                                         : InputEvent::Kind::PointerUp;
    queue(kind, Vector2{static_cast<float>(x), static_cast<float>(y)}, pointer(2));
    return true;
  }
  if (e.verb == "press" || e.verb == "release" || e.verb == "tap") {
    Vector2 c;
    if (!ElementCenter(world, e, c)) return false;
    // Each test excludes one verb, so a tap passes both and queues its pointer-down and pointer-up
    // in the same frame at the same point.
    if (e.verb != "release") queue(InputEvent::Kind::PointerDown, c, pointer(1));
    if (e.verb != "press") queue(InputEvent::Kind::PointerUp, c, pointer(1));
    return true;
  }
  if (e.verb == "drag") {
    Vector2 c;
    if (!ElementCenter(world, e, c)) return false;
    double dx = 0, dy = 0;
    ParseDouble(w[1], dx);
    ParseDouble(w[2], dy);
    int64_t frames = 10;
    if (w.size() > 3) ParseInt(w[3], frames);
    // Only the pointer-down is queued here. The entry added to drags_ starts at step 0, and
    // AdvanceDrags queues the moves and the release over the following frames.
    queue(InputEvent::Kind::PointerDown, c, pointer(4));
    drags_.push_back({c, Vector2{static_cast<float>(dx), static_cast<float>(dy)},
                      static_cast<int>(frames), 0, pointer(4)});
    return true;
  }
  // These joined verbs are made by CheckSyntax and never stand in a script as one word.
  if (e.verb == "key down" || e.verb == "key up") {
    InputEvent ev;
    ev.kind = e.verb == "key down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    ev.key = e.rest;
    world.QueueInput(ev);
    return true;
  }
  if (e.verb == "focus") {
    InputEvent ev;
    ev.kind = InputEvent::Kind::Focus;
    ev.focused = w[0] == "true";
    world.QueueInput(ev);
    return true;
  }
  if (e.verb == "call") return RunCall(world, e);
  if (e.verb == "ads") {
    std::string error;
    if (!hooks_.runAds)
      return Fail(e, "this run has no scripted advertisements (use --ads scripted)");
    return hooks_.runAds(world, w, error) || Fail(e, error);
  }
  if (e.verb == "dump") {
    std::string error;
    // Fail always returns false, so this is true when the dump was written and otherwise records
    // the error.
    return WriteDump(world, e.rest, error) || Fail(e, error);
  }
  if (e.verb == "screenshot") {
    std::string error;
    if (!hooks_.screenshot)
      return Fail(e, "screenshots need a window or the offscreen driver (not --headless)");
    return hooks_.screenshot(world, e.rest, error) || Fail(e, error);
  }
  if (e.verb == "quit") {
    quit_ = true;
    return true;
  }
  return Fail(e, "unknown verb '" + Echo(e.verb) + "'");
}

bool ScriptRunner::RunCall(World& world, const ScriptEvent& e) {
  const std::string& path = e.words[0];
  const std::string& className = e.words[1];
  const std::string& opName = e.words[2];
  GameObject* o = FindPath(world, path);
  if (!o) return Fail(e, "no object at PATH '" + Echo(path) + "'");
  const ClassInfo* info = ClassRegistry::Find(className);
  if (!info) return Fail(e, "unknown class '" + Echo(className) + "'");
  Component* target = nullptr;
  for (const auto& c : o->Components()) {
    // Matches by the identity of the ClassInfo, so a component with a different one is passed
    // over, even if related. If the object has several of the class, the first in component order
    // takes the call.
    if (&c->Info() == info) {
      target = c.get();
      break;
    }
  }
  if (!target) return Fail(e, "'" + Echo(path) + "' has no " + Echo(className));
  const OperationInfo* op = info->FindOperation(opName);
  if (!op)
    return Fail(e, "class '" + Echo(className) + "' has no operation '" + Echo(opName) + "'");
  // The argument can only be checked here and not at parse time, because its kind depends on the
  // operation found on the class.
  const std::string& arg = e.rest;
  Value value;
  switch (op->arg) {
    case ArgKind::None:
      // The operation is still invoked with a Value, a default-constructed one.
      if (!arg.empty()) return Fail(e, "operation '" + Echo(opName) + "' takes no argument");
      break;
    case ArgKind::Bool: {
      bool b = false;
      if (!ParseBool(arg, b))
        return Fail(
            e, "operation '" + Echo(opName) + "' takes true or false, not '" + Echo(arg) + "'");
      value = b;
      break;
    }
    case ArgKind::Int: {
      int64_t i = 0;
      // ParseInt accepts 64 bits, so the range is tested before narrowing: 2147483648 parses but
      // is refused here.
      if (!ParseInt(arg, i) || i < INT32_MIN || i > INT32_MAX)
        return Fail(
            e, "operation '" + Echo(opName) + "' takes a whole number, not '" + Echo(arg) + "'");
      value = static_cast<int32_t>(i);
      break;
    }
    case ArgKind::Float: {
      double d = 0;
      if (!ParseDouble(arg, d))
        return Fail(e, "operation '" + Echo(opName) + "' takes a number, not '" + Echo(arg) + "'");
      value = static_cast<float>(d);
      break;
    }
    case ArgKind::Text:
      // Any text is accepted, including the empty string when the line gives no argument.
      value = arg;
      break;
  }
  op->invoke(*target, value);
  return true;
}

}  // namespace platform
