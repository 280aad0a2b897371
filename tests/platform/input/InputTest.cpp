// Keyboard axes and buttons, pressed-this-frame, and the registry of virtual axes and buttons.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace platform {
namespace {

// Feeds key events to a World and checks what the static Input queries then report, for the
// keyboard and for virtual axes and buttons. Key events are queued and take effect in the next
// RunFrame, so a test queues, runs a frame, then asks. Virtual controls skip the queue: a change
// to one is visible at once, and its name exists only while the control is registered. Tests build
// their own World, so held keys and registered names don't carry over.
void Key(World& world, const std::string& name, bool down) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  e.key = name;
  world.QueueInput(e);
}

// Keys held together and the exact axis values they must give.
struct AxisCase {
  std::vector<std::string> held;
  float horizontal, vertical;
};

TEST(KeyboardTest, AxesFromKeysAreFullDeflectionsOrZero) {
  // Names match in any letter case. Opposite keys cancel to 0, two keys for the same direction
  // still give 1, and a diagonal is (1, 1) without being scaled to length 1.
  const std::vector<AxisCase> cases = {
      {{}, 0, 0},
      {{"D"}, 1, 0},
      {{"A"}, -1, 0},
      {{"Right"}, 1, 0},
      {{"left"}, -1, 0},
      {{"W"}, 0, 1},
      {{"S"}, 0, -1},
      {{"UP"}, 0, 1},
      {{"Down"}, 0, -1},
      {{"A", "D"}, 0, 0},
      {{"D", "Right"}, 1, 0},
      {{"W", "D"}, 1, 1},
      {{"s", "Left"}, -1, -1},
      {{"Space", "1"}, 0, 0},
  };
  for (const AxisCase& c : cases) {
    World world;
    for (const std::string& k : c.held) Key(world, k, true);
    world.RunFrame(1.0 / 60);
    std::string held;
    for (const std::string& k : c.held) held += k + " ";
    EXPECT_EQ(Input::GetAxis("Horizontal"), c.horizontal) << held;
    EXPECT_EQ(Input::GetAxis("Vertical"), c.vertical) << held;
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), c.horizontal) << held;
    // Released keys leave nothing behind.
    for (const std::string& k : c.held) Key(world, k, false);
    world.RunFrame(1.0 / 60);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0) << held;
    EXPECT_EQ(Input::GetAxis("Vertical"), 0) << held;
  }
}

// Reads the jump button in every fixed step and update, noting the frame.
class JumpWatcher : public Component {
 public:
  // Entries read "phase@frame", so both the order of the phases and the frame can be compared in
  // one go.
  std::vector<std::string> seen;
  void Note(const char* phase) {
    if (Input::GetButtonDown("Jump"))
      seen.push_back(std::string(phase) + "@" + std::to_string(Time::frameCount()));
  }
  void FixedUpdate() override { Note("fixed"); }
  void Update() override { Note("update"); }
};

TEST(KeyboardTest, JumpIsDownOnlyInTheFrameTheKeyWentDown) {
  World world;
  ClassRegistry::Register<JumpWatcher>("JumpWatcher");
  JumpWatcher* watcher = world.CreateObject("Player")->AddComponent<JumpWatcher>();
  world.RunFrame(1.0 / 60);  // frame 0
  Key(world, "space", true);
  world.RunFrame(0.05);      // frame 1: two fixed steps fall due
  world.RunFrame(1.0 / 60);  // frame 2: still held
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  Key(world, "Space", true);  // a key repeat is not a new press
  world.RunFrame(1.0 / 60);   // frame 3
  Key(world, "SPACE", false);
  world.RunFrame(1.0 / 60);  // frame 4
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(Input::GetButtonUp("Jump"));
  // The 0.05 s frame covers the fixed steps at 0.02 and 0.04, and both see the press, as does the
  // update. Frame 2 reaches 0.0667 and so runs the step at 0.06, yet adds no entry: held is not
  // the same as newly down.
  EXPECT_EQ(watcher->seen, (std::vector<std::string>{"fixed@1", "fixed@1", "update@1"}));
}

// Press and release arrive in the same frame. Down and up are both reported though the button ends
// up not held, so a quick tap isn't lost.
TEST(KeyboardTest, AKeyTappedWithinOneFrameCountsAsDownThatFrame) {
  World world;
  Key(world, "Space", true);
  Key(world, "Space", false);
  Key(world, "F1", true);
  world.RunFrame(1.0 / 60);
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));
  EXPECT_TRUE(Input::GetKeyDown("f1"));
  EXPECT_TRUE(Input::GetKey("F1"));
  // Names are compared whole: F1 being down must not answer for F.
  EXPECT_FALSE(Input::GetKeyDown("F"));
}

TEST(KeyboardTest, LosingFocusLetsGoOfHeldKeys) {
  World world;
  Key(world, "D", true);
  world.RunFrame(1.0 / 60);
  ASSERT_EQ(Input::GetAxis("Horizontal"), 1);
  // No KeyUp is queued for D. Losing focus has to release it, since the real release may go to
  // another window.
  InputEvent focus;
  focus.kind = InputEvent::Kind::Focus;
  focus.focused = false;
  world.QueueInput(focus);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_FALSE(Input::GetKey("D"));
}

TEST(KeyboardTest, UnknownNamesReadAsNothing) {
  World world;
  // Space is really down, so an unknown name that fell back to some other button or axis would be
  // noticed.
  Key(world, "Space", true);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(Input::GetAxis("Mouse X"), 0);
  EXPECT_FALSE(Input::GetButtonDown("Fire9"));
}

// A screen stick: publishes its axes while switched on, as the joystick does.
class Stick : public Component {
 public:
  // Holding a value means the name is registered: emplace claims it and reset gives it up, so the
  // axes follow the component's enabled state.
  std::optional<VirtualAxis> horizontal, vertical;
  void OnEnable() override {
    horizontal.emplace("Horizontal_1");
    vertical.emplace("Vertical_1");
  }
  void OnDisable() override {
    horizontal.reset();
    vertical.reset();
  }
};

TEST(VirtualInputTest, AControlsAxesExistWhileItIsOnAndReadByName) {
  World world;
  GameObject* joystick = world.CreateObject("Joystick");
  ClassRegistry::Register<Stick>("Stick");
  // The object is active, so OnEnable has run by the time AddComponent returns and the names exist
  // without a frame.
  Stick* stick = joystick->AddComponent<Stick>();
  EXPECT_TRUE(Input::HasVirtualAxis("Horizontal_1"));
  stick->horizontal->Update(0.5f);
  stick->vertical->Update(-3);  // clamped
  EXPECT_EQ(Input::GetAxis("Horizontal_1"), 0.5f);
  EXPECT_EQ(Input::GetAxis("Vertical_1"), -1.0f);
  EXPECT_EQ(stick->vertical->GetValue(), -1.0f);

  joystick->SetActive(false);
  // OnDisable has dropped the axes at once; a name nobody holds reads as 0, not as its last value.
  EXPECT_FALSE(Input::HasVirtualAxis("Horizontal_1"));
  EXPECT_EQ(Input::GetAxis("Horizontal_1"), 0);
  joystick->SetActive(true);
  EXPECT_EQ(Input::GetAxis("Horizontal_1"), 0);  // a fresh axis starts at rest
  // Leaves the axis deflected, so the removal is tested on a control that is in use.
  stick->horizontal->Update(1);
  world.Destroy(joystick);
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(Input::HasVirtualAxis("Horizontal_1"));
}

TEST(VirtualInputTest, AVirtualAxisHidesTheKeyboardAxisOfItsName) {
  World world;
  Key(world, "D", true);
  world.RunFrame(1.0 / 60);
  {
    // While this axis lives, its value replaces the key's and isn't added to it. Its destructor at
    // the end of the block frees the name, and D, still held, reads as 1 again.
    VirtualAxis axis("Horizontal");
    axis.Update(-0.25f);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -0.25f);
  }
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1);
}

TEST(VirtualInputTest, ANameTakenTwiceStaysWithItsFirstOwner) {
  World world;
  VirtualAxis first("Horizontal_1");
  first.Update(0.75f);
  {
    // The second axis is a working object without a registration: its updates reach nobody, and
    // its destruction must not take away the name that belongs to the first.
    VirtualAxis second("Horizontal_1");
    EXPECT_FALSE(second.Registered());
    second.Update(-1);
    EXPECT_EQ(Input::GetAxis("Horizontal_1"), 0.75f);
  }
  EXPECT_TRUE(first.Registered());
  EXPECT_EQ(Input::GetAxis("Horizontal_1"), 0.75f);
  // Remove gives the name up while the object itself lives on.
  first.Remove();
  EXPECT_FALSE(Input::HasVirtualAxis("Horizontal_1"));
  VirtualAxis third("Horizontal_1");  // the name is free again
  EXPECT_TRUE(third.Registered());
}

TEST(VirtualInputTest, VirtualButtonsAreDownAndUpInTheFrameTheyChange) {
  World world;
  world.RunFrame(1.0 / 60);
  VirtualButton jump("Jump");
  // Pressed between frames, the button counts as down until the next RunFrame begins; after that
  // only the held state remains.
  jump.Pressed();
  EXPECT_TRUE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  world.RunFrame(1.0 / 60);
  EXPECT_FALSE(Input::GetButtonDown("Jump"));
  EXPECT_TRUE(Input::GetButton("Jump"));
  jump.Released();
  EXPECT_TRUE(Input::GetButtonUp("Jump"));
  EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST(VirtualInputTest, AxesOutliveNoWorld) {
  std::optional<VirtualAxis> kept;
  {
    World world;
    kept.emplace("Horizontal_1");
    EXPECT_TRUE(kept->Registered());
  }
  EXPECT_FALSE(kept->Registered());
  kept->Update(1);  // the registry is gone: nothing happens
  // Runs the destructor after the world is gone, which must not reach for the old registry.
  kept.reset();
  World next;
  EXPECT_FALSE(Input::HasVirtualAxis("Horizontal_1"));
}

}  // namespace
}  // namespace platform
