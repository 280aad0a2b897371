// Game controllers through SDL's game controller API: what each connected pad holds now (sticks,
// right trigger, buttons), kept from SDL's controller events, and the button presses and
// releases those events carry.
//
// Several pads act as one: a stick reads as the most deflected of that stick over every pad, the
// trigger as the deepest, a button as held while any pad holds it. Stick values are -1..1 with y
// up (SDL's y is down); the trigger 0..1. Raw values, without dead zones: the controls shape them.
//
// Events are taken for any instance id, open or not, so a test can feed them without a device.
#pragma once

#include <SDL.h>

#include <map>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class DesktopGamepads {
 public:
  struct ButtonChange {
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    bool down = false;
  };

  DesktopGamepads() = default;
  ~DesktopGamepads();
  DesktopGamepads(const DesktopGamepads&) = delete;
  DesktopGamepads& operator=(const DesktopGamepads&) = delete;

  // Starts SDL's controller subsystem; pads already plugged in then arrive as device-added
  // events. False (said once on standard error) when SDL cannot.
  bool Open();

  // Takes a controller event (axis, button, device added or removed); false for other events.
  // A button event whose button changes the combined state lands in `changes`.
  bool Handle(const SDL_Event& e, std::vector<ButtonChange>& changes);
  // Forgets every pad's state (the window lost focus: SDL sends nothing while out of focus).
  void Clear();
  // Reads the open devices' state again (the window got its focus back).
  void Refresh();

  Vector2 LeftStick() const { return Strongest(&Pad::left); }
  Vector2 RightStick() const { return Strongest(&Pad::right); }
  float RightTrigger() const;
  bool Held(SDL_GameControllerButton button) const;

 private:
  struct Pad {
    Vector2 left, right;
    float trigger = 0;
    std::vector<bool> buttons = std::vector<bool>(SDL_CONTROLLER_BUTTON_MAX, false);
  };

  Vector2 Strongest(Vector2 Pad::*stick) const;
  void ReadDevice(SDL_JoystickID id, SDL_GameController* device);

  bool opened_ = false;
  std::map<SDL_JoystickID, Pad> pads_;
  std::map<SDL_JoystickID, SDL_GameController*> devices_;
};

}  // namespace platform
