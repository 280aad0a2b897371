// Mouse look on the real game scene: a click on the aiming panel captures the mouse, motion turns
// the view exactly as a finger's drag of the same pixels does, the left button holds the fire
// button, and Esc, focus loss or a screen over the panel give the pointer back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/ControlsScene.h"
#include "platform/ui/UiSystem.h"
#include "weapons/GatlinBarrel.h"

namespace platform::test {
namespace {

struct Motion {
  int x, y;  // window units, y down
};

struct View {
  float moveX, moveY, heading, pitch;
};

View ViewOf(ControlsScene& s) {
  return {s.Aim()->moveX, s.Aim()->moveY, s.Heading(), s.Pitch()};
}

// The view after the mouse moves by `motions`, one per frame, while captured.
View AfterMouse(const std::vector<Motion>& motions, int windowScale) {
  ControlsScene s(windowScale);
  s.Start();
  s.CaptureMouse();
  s.Frame();
  for (const Motion m : motions) {
    EXPECT_TRUE(s.Push(MouseMotion(m.x, m.y))) << "captured motion is the controls' own";
    s.Frame();
  }
  return ViewOf(s);
}

// The view after a finger drags over the aiming panel by the same motions in drawable pixels.
View AfterFinger(const std::vector<Motion>& motions, int windowScale) {
  ControlsScene s;
  s.Start();
  Vector2 at{1300, 700};
  auto queue = [&](InputEvent::Kind kind) {
    InputEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.pointerId = 5;
    s.game.World().QueueInput(e);
    s.Frame();
  };
  queue(InputEvent::Kind::PointerDown);
  for (const Motion m : motions) {
    at += Vector2{static_cast<float>(m.x * windowScale), static_cast<float>(-m.y * windowScale)};
    queue(InputEvent::Kind::PointerMove);
  }
  queue(InputEvent::Kind::PointerUp);
  return ViewOf(s);
}

TEST(MouseLookTest, MotionTurnsTheViewAsTheSameDragInPixelsDoes) {
  struct Case {
    const char* what;
    std::vector<Motion> motions;
    int windowScale;
  };
  const std::vector<Case> cases = {
      {"right", {{100, 0}}, 1},
      {"up (mouse y runs down)", {{0, -100}}, 1},
      {"a wander", {{30, 40}, {-12, 5}, {7, -90}, {250, 3}}, 1},
      {"up past the clamp and back", {{0, -400}, {0, 30}}, 1},
      {"down past the clamp", {{-20, 900}}, 1},
      {"a high-density window: motion in window units", {{50, -25}, {-10, 10}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const View mouse = AfterMouse(c.motions, c.windowScale);
    const View finger = AfterFinger(c.motions, c.windowScale);
    EXPECT_NEAR(mouse.moveX, finger.moveX, 1e-4);
    EXPECT_NEAR(mouse.moveY, finger.moveY, 1e-4);
    EXPECT_NEAR(mouse.heading, finger.heading, 1e-3);
    EXPECT_NEAR(mouse.pitch, finger.pitch, 1e-3);
  }
  // The sensitivity is the game's own: 100 pixels right turn 32 degrees past the authored 180.
  EXPECT_NEAR(AfterMouse({{100, 0}}, 1).heading, 212, 1e-2);
}

TEST(MouseLookTest, AVeryLongLookStaysOneSmoothTurn) {
  ControlsScene s;
  s.Start();
  s.CaptureMouse();
  constexpr int kSteps = 150;  // 150 000 pixels: several times the distance the drag restarts at
  for (int i = 0; i < kSteps; ++i) {
    s.Push(MouseMotion(1000, 0));
    s.Frame();
  }
  s.Push(MouseMotion(0, -50));
  s.Frame();
  EXPECT_NEAR(s.Aim()->moveY, kSteps * 1000 * barrage::DragingPanl::kSensitivity, 0.5);
  EXPECT_NEAR(s.Aim()->moveX, 50 * barrage::DragingPanl::kSensitivity, 1e-3);
}

TEST(MouseLookTest, OnlyAClickOnThePanelItselfCaptures) {
  struct Case {
    const char* what;
    const char* path;  // where the click lands; null: open panel area
    bool refuse;       // the system refuses relative mode
    bool captures;
  };
  for (const Case& c :
       {Case{"open panel", nullptr, false, true}, Case{"fire button", "//FireButton", false, false},
        Case{"joystick area", "//Joystick", false, false},
        Case{"weapon row", "//WeaponSelect/Row1", false, false},
        Case{"refused by the system", nullptr, true, false}}) {
    SCOPED_TRACE(c.what);
    ControlsScene s;
    s.Start();
    s.window.refuseCapture = c.refuse;
    const bool taken = c.path ? s.ClickAt(c.path, true) : s.Push(MouseButton(true, 1300, 540));
    EXPECT_EQ(taken, c.captures) << "a click that does not capture is the ordinary pointer's";
    EXPECT_EQ(s.controls.MouseCaptured(), c.captures);
    EXPECT_EQ(s.window.captured, c.captures);
  }
}

TEST(MouseLookTest, TheLeftButtonHoldsTheFireButtonWhileItIsDown) {
  ControlsScene s;
  s.Start();
  auto* gun = s.Weapon<barrage::GatlinBarrel>();
  ASSERT_NE(gun, nullptr) << "the Gatling gun is the weapon in hand at first";
  s.CaptureMouse();
  s.Seconds(0.5);
  const int32_t before = gun->bulletCount;
  EXPECT_TRUE(s.Push(MouseButton(true, 0, 0)));
  s.Seconds(1.0);
  const int32_t held = gun->bulletCount;
  EXPECT_LT(held, before - 20) << "a second of holding fires a burst";
  // Aiming while firing: the view turns under the burst.
  for (int i = 0; i < 10; ++i) {
    s.Push(MouseMotion(6, 0));
    s.Frame();
  }
  EXPECT_NEAR(s.Aim()->moveY, 60 * barrage::DragingPanl::kSensitivity, 1e-3);
  EXPECT_LT(gun->bulletCount, held) << "still firing while turning";
  EXPECT_TRUE(s.Push(MouseButton(false, 0, 0)));
  s.Seconds(1.0);
  const int32_t released = gun->bulletCount;
  s.Seconds(1.0);
  EXPECT_EQ(gun->bulletCount, released) << "letting go of the button ends the burst";
}

TEST(MouseLookTest, EscFocusLossOrAScreenOverThePanelGiveThePointerBack) {
  enum class Cause { Esc, FocusLost, ResultScreen };
  for (const Cause cause : {Cause::Esc, Cause::FocusLost, Cause::ResultScreen}) {
    SCOPED_TRACE(static_cast<int>(cause));
    ControlsScene s;
    s.Start();
    auto* gun = s.Weapon<barrage::GatlinBarrel>();
    ASSERT_NE(gun, nullptr);
    s.CaptureMouse();
    s.Push(MouseButton(true, 0, 0));  // firing when the mouse is let go
    s.Seconds(0.5);
    switch (cause) {
      case Cause::Esc:
        s.Push(Key(true, SDLK_ESCAPE));
        s.Push(Key(false, SDLK_ESCAPE));
        break;
      case Cause::FocusLost:
        s.Push(Focus(false));
        s.Frame();
        s.Push(Focus(true));
        break;
      case Cause::ResultScreen:
        s.game.Get<barrage::FinishPlane>("LevelController")->ResultV(false);
        break;
    }
    s.Frames(2);
    EXPECT_FALSE(s.controls.MouseCaptured());
    EXPECT_FALSE(s.window.captured) << "relative mode is switched off";
    const float heading = s.Heading();
    EXPECT_FALSE(s.Push(MouseMotion(300, 0))) << "motion is the ordinary pointer's again";
    s.Frame();
    EXPECT_FLOAT_EQ(s.Heading(), heading);
    s.Seconds(1.5);
    const int32_t count = gun ? gun->bulletCount : 0;
    EXPECT_LT(count, barrage::GatlinBarrel::kFreshBullets) << "it did fire while captured";
    s.Seconds(0.5);
    if (gun) {
      EXPECT_EQ(gun->bulletCount, count) << "the fire button was let go with the mouse";
    }
  }
}

TEST(MouseLookTest, FreeTheMouseIsAnOrdinaryPointerOnTheResultScreen) {
  ControlsScene s;
  s.Start();
  s.CaptureMouse();
  s.game.Get<barrage::FinishPlane>("LevelController")->ResultV(false);
  s.Frames(2);
  ASSERT_FALSE(s.controls.MouseCaptured());
  const Handle<barrage::Main_Camera> before = s.Controller();
  EXPECT_FALSE(s.ClickAt("//ResultUI(Clone)/Replay", true));
  EXPECT_FALSE(s.ClickAt("//ResultUI(Clone)/Replay", false));
  s.Seconds(1.0);
  EXPECT_NE(s.Controller(), nullptr);
  EXPECT_NE(s.Controller(), before.Get()) << "the click replayed the level: a new game scene";
}

TEST(MouseLookTest, TheCapturedMouseAimsInTheNextSceneAtOnce) {
  ControlsScene s;
  s.Start();
  s.CaptureMouse();
  s.game.World().RequestScene("Gatling");
  s.Frames(2);
  ASSERT_TRUE(s.controls.MouseCaptured());
  s.Push(MouseMotion(100, 0));
  s.Frame();
  EXPECT_NEAR(s.Aim()->moveY, 100 * barrage::DragingPanl::kSensitivity, 1e-3)
      << "the new scene's panel is dragged";
}

TEST(MouseLookTest, AFingerWalksWhileTheMouseAimsAndFires) {
  ControlsScene s;
  s.Start();
  auto* gun = s.Weapon<barrage::GatlinBarrel>();
  ASSERT_NE(gun, nullptr);
  s.CaptureMouse();
  const Vector3 start = s.Player()->Position();
  // A finger goes down on the joystick's area and pushes up (SDL's touch y runs down).
  s.Push(Finger(SDL_FINGERDOWN, 42, 0.15f, 0.8f));
  s.Frame();
  s.Push(Finger(SDL_FINGERMOTION, 42, 0.15f, 0.6f));
  s.Push(MouseButton(true, 0, 0));
  for (int i = 0; i < 60; ++i) {
    s.Push(MouseMotion(2, 0));
    s.Frame();
  }
  EXPECT_NEAR(s.Aim()->moveY, 120 * barrage::DragingPanl::kSensitivity, 1e-3);
  EXPECT_LT(gun->bulletCount, barrage::GatlinBarrel::kFreshBullets) << "fired";
  EXPECT_FALSE(s.Mover()->m_IsWalking) << "the finger holds the joystick";
  EXPECT_GT((s.Player()->Position() - start).Magnitude(), 3.0f) << "walked";
}

}  // namespace
}  // namespace platform::test
