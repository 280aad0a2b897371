// The tutorial's cards, the controls help and the pause menu's controls page name the controls
// of the device in use, and follow when the player changes device.
#include <gtest/gtest.h>

#include <string>

#include "platform/automation/Paths.h"
#include "platform/input/Input.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

constexpr const char* kFirstCard = "Canvas/Tutorial/Step0/Guide/Body";

class DeviceHints : public ::testing::Test {
 protected:
  void SetUp() override {
    game.Load();
    game.RunUntil(0.5);
  }
  void Send(platform::InputEvent::Kind kind, int pointer, const std::string& key = {}) {
    platform::InputEvent e;
    e.kind = kind;
    e.pointerId = pointer;
    e.key = key;
    e.x = 5;
    e.y = 5;
    game.World().QueueInput(e);
    game.Frame();
  }
  platform::InputSystem* Input() { return game.World().GetSystem<platform::InputSystem>(); }

  test::GameScene game;
};

TEST_F(DeviceHints, TheFirstCardSpeaksOfTheDeviceLastUsed) {
  auto body = [&] { return game.TextAt(kFirstCard); };
  struct Case {
    platform::InputEvent::Kind kind;
    int pointer;
    const char* key;
    const char* shows;
  };
  using K = platform::InputEvent::Kind;
  for (const Case& c :
       {Case{K::KeyDown, 0, "W", "Click the view, then move the mouse to turn and aim."},
        Case{K::PointerDown, 1, "", "Drag anywhere on the screen to turn and aim."},
        Case{K::PointerDown, 0, "", "Click the view, then move the mouse to turn and aim."},
        // the desktop layer's own pointers and keys say nothing of the device
        Case{K::PointerDown, 1001, "", "Click the view, then move the mouse to turn and aim."},
        Case{K::PointerDown, 2, "", "Drag anywhere on the screen to turn and aim."},
        Case{K::KeyDown, 1004, "Space", "Drag anywhere on the screen to turn and aim."}}) {
    Send(c.kind, c.pointer, c.key);
    Send(c.kind == K::KeyDown ? K::KeyUp : K::PointerUp, c.pointer, c.key);
    EXPECT_EQ(body(), c.shows) << "after pointer " << c.pointer << " key '" << c.key << "'";
  }
  Input()->SetLastDevice(platform::InputDevice::Gamepad);  // as the desktop layer does for a pad
  game.Frame();
  EXPECT_EQ(body(), "Tilt the right stick to turn and aim.");
}

TEST_F(DeviceHints, TheControlsPageOfThePauseMenuShowsTheSheetOfTheDevice) {
  Input()->SetLastDevice(platform::InputDevice::Gamepad);
  platform::SendMessage(platform::FindPath(game.World(), "PauseMenu"), "Pause");
  platform::SendMessage(platform::FindPath(game.World(), "PauseMenu"), "ShowControls");
  const std::string sheet = game.TextAt("PauseMenu/Menu/Controls/Sheet");
  EXPECT_EQ(sheet.rfind("Gamepad\n", 0), 0u) << sheet;
  EXPECT_NE(sheet.find("Start   next level, or pause"), std::string::npos);
}

}  // namespace
}  // namespace barrage
