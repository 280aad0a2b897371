// A game controller on the real game scene: the left stick as the joystick's axes, the right
// stick turning the view through the aiming panel, the trigger holding the fire button, A as
// jump together with Space, and a pad unplugged or the window unfocused letting go of it all.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/ControlsScene.h"
#include "platform/input/Input.h"
#include "weapons/GatlinBarrel.h"

namespace platform::test {
namespace {

void Stick(ControlsScene& s, bool left, float x, float y) {
  s.Push(PadAxis(left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX, x));
  s.Push(PadAxis(left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY, y));
}

TEST(GamepadTest, TheLeftStickIsTheJoysticksAxes) {
  struct Case {
    const char* what;
    float x, y;          // SDL's stick, y down
    bool held;           // the joystick is held (the controller reads its axes)
    float axisX, axisY;  // what the joystick publishes; NAN: strictly between 0 and 1 in size
  };
  const std::vector<Case> cases = {
      {"forward", 0, -1, true, 0, 1},
      {"right", 1, 0, true, 1, 0},
      {"back left", -0.7071f, 0.7071f, true, -0.7f, -0.7f},
      {"resting in the dead zone", 0.1f, -0.1f, false, 0, 0},
      {"half forward", 0, -0.5f, true, 0, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlsScene s;
    s.Start();
    const Vector3 start = s.Player()->Position();
    Stick(s, true, c.x, c.y);
    s.Seconds(0.5);
    EXPECT_EQ(!s.Mover()->m_IsWalking, c.held);
    const float h = s.Joystick()->HorizontalValue(), v = s.Joystick()->VerticalValue();
    EXPECT_NEAR(h, c.axisX, 0.02f);
    if (std::isnan(c.axisY)) {
      EXPECT_GT(v, 0.1f);
      EXPECT_LT(v, 0.9f) << "a half tilt is a half-way axis, not a full one";
    } else {
      EXPECT_NEAR(v, c.axisY, 0.02f);
    }
    Vector3 moved = s.Player()->Position() - start;
    moved.y = 0;
    if (c.held) {
      const Vector3 expected = s.Player()->Rotation() * Vector3{h, 0, v}.Normalized();
      EXPECT_GT(Vector3::Dot(moved.Normalized(), expected), 0.98f);
    } else {
      EXPECT_LT(moved.Magnitude(), 0.05f);
    }
    // Back to the centre: the finger lifts, the axes are 0 and the player stops.
    Stick(s, true, 0, 0);
    s.Frame();
    EXPECT_TRUE(s.Mover()->m_IsWalking);
    EXPECT_EQ(s.Joystick()->HorizontalValue(), 0);
    EXPECT_EQ(s.Joystick()->VerticalValue(), 0);
  }
}

TEST(GamepadTest, TheRightStickTurnsTheViewAtTheTunedRateWithFineAimNearTheCentre) {
  struct Case {
    const char* what;
    float x, y;
    float headingPerSecond, pitchPerSecond;  // NAN: between 0 and a quarter of the full rate
  };
  const float full = DesktopTuning{}.padAimRate * barrage::DragingPanl::kSensitivity;
  const std::vector<Case> cases = {
      {"full right", 1, 0, full, 0},
      {"full up (SDL's y runs down)", 0, -1, 0, full},
      {"in the dead zone", 0.12f, 0.1f, 0, 0},
      {"a third to the left", -0.33f, 0, NAN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlsScene s;
    s.Start();
    Stick(s, false, c.x, c.y);
    s.Seconds(0.25);  // short of the clamp at 90 degrees
    const float heading = s.Aim()->moveY / 0.25f, pitch = s.Aim()->moveX / 0.25f;
    if (std::isnan(c.headingPerSecond)) {
      EXPECT_LT(heading, 0);
      EXPECT_GT(heading, -full / 4);
    } else {
      EXPECT_NEAR(heading, c.headingPerSecond, full * 0.05f);
    }
    EXPECT_NEAR(pitch, c.pitchPerSecond, full * 0.05f);
    Stick(s, false, 0, 0);
    s.Frame();
    const float still = s.Aim()->moveY;
    s.Seconds(0.2);
    EXPECT_EQ(s.Aim()->moveY, still) << "the centred stick stops turning";
  }
}

TEST(GamepadTest, HeldSticksCarryOnIntoANewScene) {
  ControlsScene s;
  s.Start();
  Stick(s, true, 0, -1);
  Stick(s, false, 1, 0);
  s.Seconds(0.3);
  s.game.World().RequestScene("Gatling");
  s.Frames(3);
  const float heading = s.Aim()->moveY;
  s.Seconds(0.3);
  EXPECT_FALSE(s.Mover()->m_IsWalking) << "the new scene's joystick is held";
  EXPECT_NEAR(s.Joystick()->VerticalValue(), 1, 0.02f);
  EXPECT_GT(s.Aim()->moveY, heading + 10) << "the new scene's view turns";
}

TEST(GamepadTest, TheTriggerHoldsTheFireButtonWithSomeSlackBeforeLettingGo) {
  struct Step {
    float trigger;
    bool firing;  // the gun spends bullets over the following second
  };
  const std::vector<Step> steps = {{0.3f, false}, {0.6f, true}, {0.4f, true}, {0.2f, false}};
  ControlsScene s;
  s.Start();
  auto* gun = s.Weapon<barrage::GatlinBarrel>();
  ASSERT_NE(gun, nullptr);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.trigger);
    s.Push(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, step.trigger));
    s.Seconds(1.0);  // spin-up, or the spin-down of the earlier burst
    const int32_t before = gun->bulletCount;
    s.Seconds(0.5);
    EXPECT_EQ(gun->bulletCount < before, step.firing);
  }
}

// Start takes the next level on the result screen; in play it pauses, and on the pause menu it
// resumes. Any pad use makes the gamepad the device the help and the tutorial speak of.
TEST(GamepadTest, StartPausesAndResumesInPlay) {
  ControlsScene s;
  s.Start();
  auto start = [&] {
    s.Push(PadButton(SDL_CONTROLLER_BUTTON_START, true));
    s.Push(PadButton(SDL_CONTROLLER_BUTTON_START, false));
    s.Frame();
  };
  start();
  EXPECT_TRUE(s.game.World().Paused());
  EXPECT_TRUE(s.game.Find("PauseMenu/Menu/Main")->ActiveInHierarchy());
  EXPECT_EQ(s.game.World().GetSystem<InputSystem>()->LastDevice(), InputDevice::Gamepad);
  start();
  EXPECT_FALSE(s.game.World().Paused());
}

TEST(GamepadTest, AJumpsAndSharesTheJumpKeyWithSpace) {
  ControlsScene s;
  s.Start();
  const float ground = s.Player()->Position().y;
  EXPECT_TRUE(s.Push(PadButton(SDL_CONTROLLER_BUTTON_A, true)));
  s.Seconds(0.15);
  EXPECT_GT(s.Player()->Position().y, ground + 1) << "A jumps";
  EXPECT_TRUE(Input::GetButton("Jump"));
  // Space goes down and up while A stays down: the jump button is held until both let go.
  EXPECT_TRUE(s.Push(Key(true, SDLK_SPACE)));
  EXPECT_TRUE(s.Push(Key(false, SDLK_SPACE)));
  s.Frame();
  EXPECT_TRUE(Input::GetButton("Jump"));
  s.Push(PadButton(SDL_CONTROLLER_BUTTON_A, false));
  s.Frame();
  EXPECT_FALSE(Input::GetButton("Jump"));
  // And the other way round.
  EXPECT_FALSE(s.Push(Key(true, SDLK_SPACE)));
  s.Push(PadButton(SDL_CONTROLLER_BUTTON_A, true));
  s.Push(PadButton(SDL_CONTROLLER_BUTTON_A, false));
  s.Frame();
  EXPECT_TRUE(Input::GetButton("Jump"));
  EXPECT_FALSE(s.Push(Key(false, SDLK_SPACE)));
  s.Frame();
  EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST(GamepadTest, AnUnpluggedPadOrALostFocusLetsGoOfEverything) {
  for (const bool unplug : {true, false}) {
    SCOPED_TRACE(unplug ? "unplugged" : "focus lost");
    ControlsScene s;
    s.Start();
    auto* gun = s.Weapon<barrage::GatlinBarrel>();
    ASSERT_NE(gun, nullptr);
    Stick(s, true, 0, -1);
    Stick(s, false, 1, 0);
    s.Push(PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1));
    s.Push(PadButton(SDL_CONTROLLER_BUTTON_A, true));
    s.Seconds(1.0);
    ASSERT_FALSE(s.Mover()->m_IsWalking);
    ASSERT_LT(gun->bulletCount, barrage::GatlinBarrel::kFreshBullets);
    if (unplug) {
      EXPECT_TRUE(s.Push(PadRemoved()));
    } else {
      s.Push(Focus(false));
      s.Frame();
      s.Push(Focus(true));
    }
    s.Seconds(1.5);
    EXPECT_TRUE(s.Mover()->m_IsWalking) << "the joystick is let go";
    EXPECT_FALSE(Input::GetButton("Jump"));
    EXPECT_EQ(s.Mover()->m_Input.x, 0);
    EXPECT_EQ(s.Mover()->m_Input.y, 0) << "no walking input";
    const float heading = s.Aim()->moveY;
    const int32_t bullets = gun->bulletCount;
    s.Seconds(0.5);
    EXPECT_EQ(s.Aim()->moveY, heading);
    EXPECT_EQ(gun->bulletCount, bullets);
  }
}

// The whole way from a device: SDL's virtual game controller is plugged in, opened by the controls
// when SDL announces it, read through SDL's own controller events, and let go when unplugged.
TEST(GamepadTest, APadPluggedInThroughSdlIsOpenedReadAndLetGo) {
  ControlsScene s;
  s.Start();
  s.controls.OpenGamepads();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.name = "virtual pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  auto pump = [&] {
    for (SDL_Event e; SDL_PollEvent(&e);) s.Push(e);
    s.Frame();
  };
  pump();
  SDL_Joystick* device = SDL_JoystickFromInstanceID(id);
  ASSERT_NE(device, nullptr) << "the controls opened the pad SDL announced";

  SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_LEFTY, -32767);
  for (int i = 0; i < 20; ++i) pump();
  EXPECT_FALSE(s.Mover()->m_IsWalking);
  EXPECT_NEAR(s.Joystick()->VerticalValue(), 1, 0.02f);

  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  pump();
  pump();
  EXPECT_TRUE(s.Mover()->m_IsWalking) << "unplugged: the joystick is let go";
  EXPECT_EQ(s.Joystick()->VerticalValue(), 0);
}

}  // namespace
}  // namespace platform::test
