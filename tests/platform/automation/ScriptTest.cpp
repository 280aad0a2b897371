// Automation scripts: syntax errors by line, event timing, drags, calls with arguments, the dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/automation/Dump.h"
#include "platform/automation/EventLog.h"
#include "platform/automation/Script.h"
#include "platform/backend/Backend.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"

namespace platform {
namespace {

// Takes every call the script makes, with the frame it arrived in.
class Switchboard : public Component {
 public:
  // In order of arrival, each as "operation:argument@frame", for example "Add:2@30".
  std::vector<std::string> calls;
  // Described as a static below, so that the dump has a known value to show under
  // "Switchboard.counter".
  static inline int counter = 7;

  void Note(const std::string& what) {
    calls.push_back(what + "@" + std::to_string(GetWorld().FrameCount()));
  }
  void Ring() { Note("Ring"); }
  void SetOn(bool on) { Note(on ? "SetOn:true" : "SetOn:false"); }
  void Add(int n) { Note("Add:" + std::to_string(n)); }
  // std::to_string writes six decimals, so 0.25 is noted as 0.250000.
  void Scale(float f) { Note("Scale:" + std::to_string(f)); }
  void Say(std::string text) { Note("Say:" + text); }

  // Gives the names by which scripts call the operations. The parameter type decides how the
  // argument is read: true or false, a whole number, a number, or the rest of the line as text.
  static void Describe(ClassBuilder<Switchboard>& c) {
    c.Static("counter", &Switchboard::counter)
        .Operation("Ring", &Switchboard::Ring)
        .Operation("SetOn", &Switchboard::SetOn)
        .Operation("Add", &Switchboard::Add)
        .Operation("Scale", &Switchboard::Scale)
        .Operation("Say", &Switchboard::Say);
  }
};

// Records the input events the world hands to its systems.
struct InputLog {
  std::vector<std::string> lines;
};
// The world makes the recorder from its registered type, so a test cannot hand it a log; this
// pointer is the link. While it is null, events are dropped.
InputLog* gInput = nullptr;

class InputRecorder : public System {
 public:
  using System::System;
  void HandleInput(const InputEvent& e) override {
    if (!gInput) return;
    // Indexed by the value of the event's kind, so the order must be that of the enum in
    // InputEvent.
    static const char* kinds[] = {"down", "move", "up", "keydown", "keyup", "focus", "rel"};
    // An event with a key name is written as "frame kind key", any other as "frame kind x,y
    // #pointer". The casts cut the fraction off: 11.9 becomes 11.
    gInput->lines.push_back(std::to_string(GetWorld().FrameCount()) + " " +
                            kinds[static_cast<int>(e.kind)] + " " +
                            (e.key.empty() ? std::to_string(static_cast<int>(e.x)) + "," +
                                                 std::to_string(static_cast<int>(e.y)) + " #" +
                                                 std::to_string(e.pointerId)
                                           : e.key));
  }
};

// The file's own class and system, registered before the first world is made.
void RegisterScriptTestTypes() {
  ClassRegistry::Register<Switchboard>("Switchboard");
  RegisterSystem<InputRecorder>();
}

// Hooks that place the screen element "Board" at (100, 50) and no other.
ScriptHooks BoardHooks() {
  ScriptHooks hooks;
  hooks.elementCenter = [](const GameObject& o) -> std::optional<Vector2> {
    // An element without a centre is no screen element, and a tap on it fails the script. Only the
    // name is compared, so both Boards of the panel get the same centre.
    if (o.Name() != "Board") return std::nullopt;
    return Vector2{100, 50};
  };
  return hooks;
}

// Panel/Board with a Switchboard, and a second Board (reached as Board[1]) without one.
Switchboard* BuildPanel(World& world) {
  GameObject* panel = world.CreateObject("Panel");
  Switchboard* board = world.CreateObject("Board", panel)->AddComponent<Switchboard>();
  // Created after the one with the Switchboard, so that this one gets the index 1.
  world.CreateObject("Board", panel);
  return board;
}

// Parses and runs `text` headless in `world`.
RunResult PlayIn(World& world, const std::string& text, const ScriptHooks& hooks,
                 std::optional<double> until = std::nullopt) {
  Script script;
  std::string error;
  EXPECT_TRUE(Script::Parse(text, "test.script", hooks, script, error)) << error;
  // The runner takes the script over; the settings keep only a pointer to it, so it has to live
  // until RunHeadless returns.
  ScriptRunner runner(world, std::move(script), hooks);
  RunSettings settings;
  settings.until = until;
  settings.script = &runner;
  return RunHeadless(world, settings);
}

class ScriptTest : public ::testing::Test {
 protected:
  // Runs before the first fixture is built, and so before its world member exists.
  static void SetUpTestSuite() { RegisterScriptTestTypes(); }
  void SetUp() override {
    gInput = &input;
    board = BuildPanel(world);
  }
  // The log is a member of the fixture, so the pointer is cleared before the log goes away.
  void TearDown() override { gInput = nullptr; }

  RunResult Play(const std::string& text, std::optional<double> until = std::nullopt) {
    return PlayIn(world, text, hooks, until);
  }

  World world;
  EventLog eventLog{world};  // the test reads what left the game
  Switchboard* board = nullptr;
  InputLog input;
  ScriptHooks hooks = BoardHooks();
};

TEST_F(ScriptTest, BadLinesAreNamedByNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"0 jump", "test.script:1: unknown verb 'jump'"},
      {"# intro\n\nsoon tap Board", "test.script:3: 'soon' is not a time in seconds"},
      {"-1 quit", "test.script:1: '-1' is not a time in seconds"},
      {"1", "test.script:1: a VERB is missing after the time"},
      {"0 down 10", "test.script:1: down needs X Y [ID]"},
      {"0 down 10 y", "test.script:1: 'y' is not a number"},
      {"0 up 1 2 -1", "test.script:1: pointer ID '-1' is not a whole number >= 0"},
      {"0 tap Board 1 2", "test.script:1: too many arguments"},
      {"0 drag Board 10", "test.script:1: drag needs PATH DX DY [FRAMES] [ID]"},
      {"0 drag Board 10 0 0", "test.script:1: FRAMES '0' is not a whole number >= 1"},
      {"0 key press W", "test.script:1: key needs down|up NAME"},
      {"0 key down Hyper", "test.script:1: unknown key name 'Hyper'"},
      {"0 focus maybe", "test.script:1: focus needs true or false"},
      {"0 call Board Switchboard", "test.script:1: call needs PATH CLASS OPERATION [ARG]"},
      {"0 dump", "test.script:1: dump needs a FILE"},
      {"0 quit now", "test.script:1: quit takes no arguments"},
      {"0 down 1\x1b[2J 2", "test.script:1: '1\\x1b[2J' is not a number"},
  };
  for (const Case& c : cases) {
    Script script;
    std::string error;
    EXPECT_FALSE(Script::Parse(c.text, "test.script", hooks, script, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(ScriptTest, EventsRunInTheFirstFrameAtOrPastTheirTime) {
  // 0.5 s is frame 30; 0.51 falls between frames and runs at frame 31; a comment is ignored.
  const RunResult r = Play(
      "0.51 call Panel/Board Switchboard Ring\n"
      "0.5 call Panel/Board Switchboard Add 2   # half a second\n"
      "0 call //Board Switchboard Say hello there\n");
  EXPECT_EQ(r.status, 0) << r.error;
  // The order is by time and not by line. 0.51 s is 30.6 frames, so the event waits for frame 31.
  EXPECT_EQ(board->calls, (std::vector<std::string>{"Say:hello there@0", "Add:2@30", "Ring@31"}));
  EXPECT_EQ(world.FrameCount(), 31) << "a run without --until stops after the last event";
}

// Splitting, trimming and the text after the words agree on what a blank is: a line of only
// vertical tabs or form feeds is empty, and they separate words like spaces.
TEST_F(ScriptTest, EveryKindOfBlankSeparatesWords) {
  const RunResult r = Play("\v\n\f\n \t\v\f\r\n0\vcall\fPanel/Board Switchboard\tSay  a\vb \f\n");
  EXPECT_EQ(r.status, 0) << r.error;
  // Blanks around the argument are dropped, but the vertical tab between a and b belongs to the
  // text and stays.
  EXPECT_EQ(board->calls, (std::vector<std::string>{"Say:a\vb@0"}));
}

TEST_F(ScriptTest, CallArgumentsFollowTheOperation) {
  const RunResult r = Play(
      "0 call Panel/Board Switchboard SetOn false\n"
      "0 call Panel/Board Switchboard Add -12\n"
      "0 call Panel/Board Switchboard Scale 0.25\n"
      "0 call Panel/Board Switchboard Scale 3\n");
  EXPECT_EQ(r.status, 0) << r.error;
  // Events of the same time run in the order of their lines. A whole number is accepted where a
  // float is wanted.
  EXPECT_EQ(board->calls, (std::vector<std::string>{"SetOn:false@0", "Add:-12@0",
                                                    "Scale:0.250000@0", "Scale:3.000000@0"}));
}

// Each case in a world of its own (one world exists at a time, so not beside the fixture's).
TEST(ScriptRun, FailingEventsStopTheRunWithStatusThree) {
  // These tests belong to another suite, so the setup of ScriptTest does not register the types
  // for them.
  RegisterScriptTestTypes();
  const ScriptHooks hooks = BoardHooks();
  struct Case {
    const char* line;
    const char* error;
  };
  // The index 99999999999 does not fit into 32 bits: it has to count as a missing object, not wrap
  // round to one that exists.
  const Case cases[] = {
      {"0.1 call Panel/Nobody Switchboard Ring", "test.script:1: no object at PATH 'Panel/Nobody'"},
      {"0.1 call Panel/Board Nonesuch Ring", "test.script:1: unknown class 'Nonesuch'"},
      {"0.1 call Panel/Board[1] Switchboard Ring",
       "test.script:1: 'Panel/Board[1]' has no Switchboard"},
      {"0.1 call Panel/Board[99999999999] Switchboard Ring",
       "test.script:1: no object at PATH 'Panel/Board[99999999999]'"},
      {"0.1 call //Board[99999999999] Switchboard Ring",
       "test.script:1: no object at PATH '//Board[99999999999]'"},
      {"0.1 call Panel/Board Switchboard Dance",
       "test.script:1: class 'Switchboard' has no operation 'Dance'"},
      {"0.1 call Panel/Board Switchboard Add two",
       "test.script:1: operation 'Add' takes a whole number, not 'two'"},
      {"0.1 call Panel/Board Switchboard SetOn 1",
       "test.script:1: operation 'SetOn' takes true or false, not '1'"},
      {"0.1 call Panel/Board Switchboard Ring 5",
       "test.script:1: operation 'Ring' takes no argument"},
      {"0.1 tap Panel", "test.script:1: 'Panel' is not a screen element"},
      {"0.1 ads interstitial-closed",
       "test.script:1: this run has no scripted advertisements (use --ads scripted)"},
  };
  for (const Case& c : cases) {
    // Destroyed at the end of each pass, before the next case makes its own.
    World fresh;
    BuildPanel(fresh);
    const RunResult r = PlayIn(fresh, c.line, hooks);
    EXPECT_EQ(r.status, 3) << c.line;
    EXPECT_EQ(r.error, c.error);
    // 0.1 s is frame 6.
    EXPECT_EQ(fresh.FrameCount(), 6) << "the run stops in the frame of the failing event";
  }
}

TEST_F(ScriptTest, PointerVerbsReachTheSystemsBeforeTheFrame) {
  const RunResult r = Play(
      "0 down 10 20 1\n"
      "0 move 11.9 20 1\n"
      "0.05 up 12 21\n"
      "0.05 key up W\n");
  EXPECT_EQ(r.status, 0) << r.error;
  // 0.05 s is frame 3. The event carries the number of the frame it comes before, and a pointer
  // verb without an ID uses pointer 0.
  EXPECT_EQ(input.lines, (std::vector<std::string>{"0 down 10,20 #1", "0 move 11,20 #1",
                                                   "3 up 12,21 #0", "3 keyup W"}));
}

TEST_F(ScriptTest, DragMovesOncePerFrameThenLifts) {
  // Down at the centre in the event's frame, FRAMES moves to centre + round(k*D/FRAMES), up one
  // frame after the last move at the end point.
  const RunResult r = Play(
      "0.1 drag Panel/Board 10 -5 4 2\n"
      "0.2 tap Panel/Board\n"
      "0.2 key down space\n"
      "0.2 focus false\n");
  EXPECT_EQ(r.status, 0) << r.error;
  // For the first move 10/4 = 2.5 rounds to 3 and -5/4 to -1, giving 103,49. For the second -2.5
  // rounds away from zero to -3, giving 47. A tap puts its down and up into one frame, and "space"
  // arrives under the name "Space".
  EXPECT_EQ(input.lines,
            (std::vector<std::string>{"6 down 100,50 #2", "7 move 103,49 #2", "8 move 105,47 #2",
                                      "9 move 108,46 #2", "10 move 110,45 #2", "11 up 110,45 #2",
                                      "12 down 100,50 #0", "12 up 100,50 #0", "12 keydown Space"}));
  // The focus verb adds no line to the recorded input, so its effect is read from the world.
  EXPECT_FALSE(world.Focused());
}

TEST_F(ScriptTest, UntilRunsEveryFrameUpToItsTime) {
  EXPECT_EQ(Play("", 2.0).status, 0);
  // The frame at exactly 2.0 s is still run. Counting from 0 it is number 120, the 121st frame
  // taken.
  EXPECT_EQ(world.FrameCount(), 120);
  EXPECT_DOUBLE_EQ(world.ClockTime(), 2.0);
}

TEST(ScriptRun, QuitEndsTheRunBeforeItsUntil) {
  RegisterScriptTestTypes();
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  EXPECT_EQ(
      PlayIn(world, "0.25 quit\n5 call Panel/Board Switchboard Ring", BoardHooks(), 10.0).status,
      0);
  // 0.25 s is frame 15. This world has no Panel, so the call at 5 s would have failed with status
  // 3 had the run gone on.
  EXPECT_EQ(world.FrameCount(), 15);
}

TEST_F(ScriptTest, DumpHoldsTheContractKeys) {
  world.Prefs().Set("_lv", 3);
  // 270 degrees is outside the range the dump writes and comes out as 270 - 360 = -90.
  board->gameObject()->SetLocalEulerAngles(Vector3{0, 270, 0});
  RecordEvent(world, "sound", board->gameObject(), "coin");
  // The run moves the world on to frame 6, the time and frame expected in the dump.
  ASSERT_EQ(Play("0.1 call Panel/Board Switchboard Ring").status, 0);
  const Json dump = DumpWorld(world);
  for (const char* key : {"time", "frame", "scene", "prefs", "statics", "objects", "events"})
    EXPECT_TRUE(dump.contains(key)) << key;
  EXPECT_EQ(dump["frame"], 6);
  EXPECT_NEAR(dump["time"].get<double>(), 0.1, 1e-9);
  EXPECT_EQ(dump["prefs"]["_lv"], 3);
  EXPECT_EQ(dump["statics"]["Switchboard.counter"], 7);
  const Json& objects = dump["objects"];
  // Panel and its two Boards, the parent listed before its children.
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0]["path"], "Panel");
  EXPECT_EQ(objects[1]["path"], "Panel/Board");
  EXPECT_EQ(objects[2]["path"], "Panel/Board[1]");
  EXPECT_NEAR(objects[1]["euler"][1].get<double>(), -90, 1e-3)
      << "angles are written in (-180, 180]";
  EXPECT_EQ(objects[1]["components"][0]["type"], "Switchboard");
  EXPECT_EQ(dump["events"][0]["kind"], "sound");
  EXPECT_EQ(dump["events"][0]["object"], "Panel/Board");
  EXPECT_EQ(dump["events"][0]["name"], "coin");
}

// Keys of a damaged save and script arguments may hold bytes that are not UTF-8; the dump
// writes them with replacement characters instead of stopping the game.
TEST_F(ScriptTest, DumpWritesTextThatIsNotUtf8) {
  // The byte 0xff occurs nowhere in valid UTF-8.
  world.Prefs().Set("bad\xff", 1);
  const std::string file = ::testing::TempDir() + "/barrage-dump-utf8.json";
  std::string error;
  ASSERT_TRUE(WriteDump(world, file, error)) << error;
  std::ifstream in(file);
  const Json dump = Json::parse(in);
  // The bytes ef bf bd are U+FFFD, the replacement character; the rest of the key is kept.
  EXPECT_EQ(dump["prefs"]["bad\xef\xbf\xbd"], 1);
  std::remove(file.c_str());
}

}  // namespace
}  // namespace platform
