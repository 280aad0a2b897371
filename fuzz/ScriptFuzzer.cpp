// The automation script reader, and the events it accepts played into a small world: a bad line
// is named by number, an event that does not fit its world fails the run with one line, and
// neither crashes. Lines that write files (dump, screenshot) are read but not played.
#include <algorithm>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/automation/Script.h"
#include "platform/backend/Backend.h"
#include "platform/core/Engine.h"
#include "platform/services/Services.h"

namespace fuzzing {
namespace {

// A component with an operation of every argument kind a script line can pass.
class Switchboard : public platform::Component {
 public:
  int32_t total = 0;
  bool on = false;
  float scale = 1;
  std::string said;
  void Ring() { ++total; }
  void Add(int32_t n) {
    // The sum is taken in unsigned arithmetic, so it wraps where signed overflow would be
    // undefined: a total of 2147483647 plus 1 becomes -2147483648.
    total = static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(n));
  }
  void SetOn(bool value) { on = value; }
  void Scale(float f) { scale = f; }
  void Say(std::string text) { said = std::move(text); }
  static void Describe(platform::ClassBuilder<Switchboard>& c) {
    c.Field("total", &Switchboard::total)
        .Operation("Ring", &Switchboard::Ring)
        .Operation("Add", &Switchboard::Add)
        .Operation("SetOn", &Switchboard::SetOn)
        .Operation("Scale", &Switchboard::Scale)
        .Operation("Say", &Switchboard::Say);
  }
};

// The hooks serve both reading and playing. No screenshot hook is set, as scripts with that verb
// are never run here.
platform::ScriptHooks Hooks() {
  platform::ScriptHooks hooks;
  hooks.elementCenter = [](const platform::GameObject& o) -> std::optional<platform::Vector2> {
    // An object with any other name, Panel included, has no centre, so both answers of the hook
    // can be met.
    if (o.Name() != "Board") return std::nullopt;
    return platform::Vector2{100, 50};
  };
  hooks.parseAds = platform::ParseAdsScript;
  // This handler goes with the "scripted" ads backend that is selected before the world is built.
  hooks.runAds = platform::HandleAdsScript;
  return hooks;
}

// One such event anywhere keeps the whole script from being played, even when its time lies past
// the first second.
bool WritesFiles(const platform::Script& script) {
  return std::any_of(
      script.Events().begin(), script.Events().end(),
      [](const platform::ScriptEvent& e) { return e.verb == "dump" || e.verb == "screenshot"; });
}

}  // namespace

void WriteSeeds(Seeds& seeds) {
  seeds.Add("pointers",
            "0 down 10 20 1\n0 move 11.5 20 1\n0.05 up 12 21\n0.1 tap Panel/Board 2\n"
            "0.2 press Panel/Board\n0.25 release Panel/Board\n0.3 drag Panel/Board 10 -5 4 1\n");
  seeds.Add("keys",
            "0 key down W\n0.1 key up w\n0.2 key down Left Shift\n0.3 key up F12\n0.4 focus false\n"
            "0.5 focus true\n");
  // The paths and operation names must match the world built below and the names given in
  // Describe, or the calls would no longer reach the Switchboard.
  seeds.Add(
      "calls",
      "0 call Panel/Board Switchboard Ring\n0.1 call Panel/Board Switchboard Add -12\n"
      "0.1 call Panel/Board Switchboard SetOn true\n0.2 call Panel/Board Switchboard Scale 0.25\n"
      "0.3 call //Board Switchboard Say hello there\n0.4 call Panel/Board[1] Switchboard Ring\n");
  seeds.Add(
      "ads",
      "0 ads rewarded-loaded true\n0.1 ads video-ready Store true\n0.2 ads interstitial-closed\n"
      "0.3 ads rewarded-reward\n0.4 ads rewarded-closed\n");
  // This seed has a dump event, so it exercises the reader alone; its times are also out of order.
  seeds.Add("mixed", "# a comment\n\n0.5 dump out.json\n  1 quit\n0.1 tap Panel # after\n");
}

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace fuzzing;
  static const platform::ScriptHooks hooks = Hooks();
  // The comma expression turns the registration into a static initialiser, so it happens once per
  // process however many inputs follow.
  static const bool registered =
      (platform::ClassRegistry::Register<Switchboard>("Switchboard"), true);
  (void)registered;
  platform::Script script;
  std::string error;
  if (!platform::Script::Parse(std::string(AsText(data, size)), "fuzz.script", hooks, script,
                               error)) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    Require(error.rfind("fuzz.script:", 0) == 0, "a bad line is not named by file and line");
    return 0;
  }
  // This check has to come before the script is moved into the runner.
  if (WritesFiles(script)) return 0;
  std::string ignored;
  platform::SelectAdsBackend("scripted", ignored);
  // Each input gets its own world, so totals and objects from one script cannot affect the next.
  platform::World world;
  platform::GameObject* panel = world.CreateObject("Panel");
  world.CreateObject("Board", panel)->AddComponent<Switchboard>();
  // A second Board under the same parent, without a Switchboard, makes the path Panel/Board
  // ambiguous and gives indexed paths something to choose between.
  world.CreateObject("Board", panel);
  platform::ScriptRunner runner(world, std::move(script), hooks);
  platform::RunSettings settings;
  settings.until = 1.0;  // the events of the first second are played
  settings.script = &runner;
  const platform::RunResult result = platform::RunHeadless(world, settings);
  Require(result.status == 0 || result.status == 3, "a script run ended with an unknown status");
  Require(result.status == 0 || !result.error.empty(), "a failed event does not say why");
  return 0;
}
