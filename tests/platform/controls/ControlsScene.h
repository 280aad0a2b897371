// The real game scene played through the desktop controls: SDL events made by hand go to the
// controls first and, when they do not take them, to the window's own translation, exactly as
// the window's event pump does; frames run at 1/60 s with the controls' per-frame step first.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/backend/sdl/DesktopControls.h"
#include "platform/backend/sdl/SdlInput.h"
#include "platform/core/Engine.h"
#include "platform/ui/Screen.h"
#include "player/DragingPanl.h"
#include "player/FPSPlayer.h"
#include "player/FirstPersonController.h"
#include "player/MyJoystick.h"
#include "support/GameScene.h"

namespace platform::test {

// A window that records what the controls ask of it.
class RecordingWindow final : public DesktopWindow {
 public:
  bool CaptureMouse(bool on) override {
    if (on && refuseCapture) return false;
    captured = on;
    return true;
  }
  void ToggleFullscreen() override { ++fullscreenToggles; }

  bool refuseCapture = false;
  bool captured = false;
  int fullscreenToggles = 0;
};

// --- SDL events as the window would deliver them ---

inline SDL_Event MouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// Relative motion: x right, y down, in window units.
inline SDL_Event MouseMotion(int xrel, int yrel) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.xrel = xrel;
  e.motion.yrel = yrel;
  return e;
}

inline SDL_Event MouseWheel(int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  return e;
}

inline SDL_Event Key(bool down, SDL_Keycode key, SDL_Scancode position = SDL_SCANCODE_UNKNOWN) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = position == SDL_SCANCODE_UNKNOWN ? SDL_GetScancodeFromKey(key) : position;
  return e;
}

inline SDL_Event Focus(bool gained) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

// A finger at a share of the window (0..1 from the top-left), as SDL reports touches.
inline SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// An axis of the pad with instance id `pad`, -1..1 (triggers 0..1); y axes point down.
inline SDL_Event PadAxis(SDL_GameControllerAxis axis, float value, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = static_cast<Sint16>(value * 32767.0f);
  return e;
}

inline SDL_Event PadButton(SDL_GameControllerButton button, bool down, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}

inline SDL_Event PadRemoved(SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  e.cdevice.which = pad;
  return e;
}

class ControlsScene {
 public:
  static constexpr int kWidth = 2208;
  static constexpr int kHeight = 1242;

  // The window is `windowScale` times smaller than its drawable (2: a high-density display).
  explicit ControlsScene(int windowScale = 1)
      : controls(game.World(), &window),
        windowWidth_(kWidth / windowScale),
        windowHeight_(kHeight / windowScale) {
    input.SetSizes(windowWidth_, windowHeight_, kWidth, kHeight);
    controls.SetSizes(windowWidth_, windowHeight_, kWidth, kHeight);
  }

  // Loads the game scene, lets the weapon come into hand and takes the level away, so the player
  // stands alone on the ground where the scene puts it.
  void Start() {
    game.World().SetScreenSize(kWidth, kHeight);
    game.Load();
    game.RunUntil(0.2);
    game.ClearLevel();
    Frames(2);
  }

  // One SDL event through the pump: the controls first, the window's translation otherwise.
  // Returns whether the controls took it.
  bool Push(const SDL_Event& e) {
    if (controls.HandleEvent(e)) return true;
    for (const InputEvent& ev : input.Translate(e)) game.World().QueueInput(ev);
    return false;
  }

  void Frame() {
    controls.Frame(1.0 / 60.0);
    game.Frame();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  // A left click at the window position of the element's centre.
  bool ClickAt(const std::string& path, bool down) {
    const auto c = ScreenCenterOf(*game.Find(path));
    EXPECT_TRUE(c.has_value()) << path;
    const float sx = static_cast<float>(windowWidth_) / kWidth;
    const float sy = static_cast<float>(windowHeight_) / kHeight;
    return Push(
        MouseButton(down, static_cast<int>(c->x * sx), static_cast<int>((kHeight - c->y) * sy)));
  }
  // Captures the mouse with a click on the aiming panel (clear of every other control).
  void CaptureMouse() {
    const auto x = static_cast<int>(windowWidth_ * 0.6), y = static_cast<int>(windowHeight_ * 0.45);
    ASSERT_TRUE(Push(MouseButton(true, x, y)));
    ASSERT_TRUE(Push(MouseButton(false, x, y)));
    ASSERT_TRUE(controls.MouseCaptured());
  }

  GameObject* Player() { return game.Find("Player"); }
  barrage::DragingPanl* Aim() { return game.Get<barrage::DragingPanl>("//AimPanel"); }
  barrage::FPSPlayer* Body() { return game.Get<barrage::FPSPlayer>("Player"); }
  barrage::FirstPersonController* Mover() {
    return game.Get<barrage::FirstPersonController>("Player");
  }
  barrage::MyJoystick* Joystick() { return game.Get<barrage::MyJoystick>("//Joystick"); }
  barrage::Main_Camera* Controller() { return barrage::Main_Camera::mCameraScr.Get(); }
  // Heading of the body and pitch of the view (up positive), in degrees.
  float Heading() { return Player()->Rotation().EulerAngles().y; }
  float Pitch() { return -Body()->FirstPersonCharacterT->LocalRotation().EulerSigned().x; }
  // The weapon component in hand, or null.
  template <class W>
  W* Weapon() {
    barrage::Main_Camera* c = Controller();
    return c && c->BarrelG ? c->BarrelG->GetComponent<W>() : nullptr;
  }

  barrage::test::GameScene game;
  RecordingWindow window;
  SdlInput input;
  DesktopControls controls;

 private:
  int windowWidth_, windowHeight_;
};

}  // namespace platform::test
