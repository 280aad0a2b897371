// The state of every connected game controller, combined into one.
#include "platform/backend/sdl/DesktopGamepads.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Controller events are folded into one record per instance id, and the queries combine those
// records when asked, so no merged state is stored that could go stale. The records are kept apart
// from the opened SDL devices: an event for an unknown id can create a record, while a device is
// opened only once Open has succeeded. Clear drops the records but leaves the devices open, which
// lets Refresh fill the sticks and the trigger again from them.
constexpr float kAxisFull = 32767.0f;

// SDL's axis values run from -32768 to 32767, so the lowest one divides to slightly below -1 and
// the clamp brings it back; 32767 gives exactly 1.
float AxisValue(Sint16 raw) {
  return std::clamp(static_cast<float>(raw) / kAxisFull, -1.0f, 1.0f);
}

}  // namespace

// Devices are closed while their subsystem still runs, and the subsystem is given back only if
// Open took it.
DesktopGamepads::~DesktopGamepads() {
  for (const auto& [id, device] : devices_) SDL_GameControllerClose(device);
  if (opened_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool DesktopGamepads::Open() {
  if (opened_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    LogOnce("gamepads", std::string("no game controllers: ") + SDL_GetError());
    return false;
  }
  opened_ = true;
  return true;
}

// True says only that the event was a controller's, even when it altered nothing. New changes are
// appended to what `changes` already holds.
bool DesktopGamepads::Handle(const SDL_Event& e, std::vector<ButtonChange>& changes) {
  switch (e.type) {
    case SDL_CONTROLLERAXISMOTION: {
      Pad& pad = pads_[e.caxis.which];
      const float v = AxisValue(e.caxis.value);
      switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
          pad.left.x = v;
          break;
        case SDL_CONTROLLER_AXIS_LEFTY:
          pad.left.y = -v;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
          pad.right.x = v;
          break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
          pad.right.y = -v;
          break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
          pad.trigger = std::max(0.0f, v);
          break;
        default:
          break;
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const auto button = static_cast<SDL_GameControllerButton>(e.cbutton.button);
      // The button indexes a vector of SDL_CONTROLLER_BUTTON_MAX entries, so other values are
      // consumed here without being stored.
      if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return true;
      const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
      // Read before the write below, so the two combined states can be compared. When two pads
      // hold A, the first release leaves Held true and reports nothing; the second turns it false
      // and is reported.
      const bool before = Held(button);
      pads_[e.cbutton.which].buttons[button] = down;
      if (Held(button) != before) changes.push_back({button, down});
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED: {
      if (!opened_) return true;
      // Here `which` is a device index, while the other controller events carry an instance id, so
      // the id used as the key is asked of the opened device.
      SDL_GameController* device = SDL_GameControllerOpen(e.cdevice.which);
      if (!device) return true;
      const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(device));
      if (devices_.count(id)) {
        SDL_GameControllerClose(device);  // already open: SDL reports pads present at start twice
        return true;
      }
      devices_[id] = device;
      // A stick already tilted sends no event until it moves, so its position is read once now.
      ReadDevice(id, device);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const SDL_JoystickID id = e.cdevice.which;
      if (const auto it = devices_.find(id); it != devices_.end()) {
        SDL_GameControllerClose(it->second);
        devices_.erase(it);
      }
      // The combined state is saved before the record goes, so a button that only this pad held
      // gets its release; one that another pad also holds stays down.
      std::vector<bool> before(SDL_CONTROLLER_BUTTON_MAX);
      for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        before[b] = Held(static_cast<SDL_GameControllerButton>(b));
      pads_.erase(id);
      for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        if (before[b] && !Held(static_cast<SDL_GameControllerButton>(b)))
          changes.push_back({static_cast<SDL_GameControllerButton>(b), false});
      return true;
    }
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    default:
      return false;
  }
}

// Unlike a removal, this reports no releases for held buttons, so a caller that acts on changes
// must let go of its own presses.
void DesktopGamepads::Clear() {
  pads_.clear();
}

void DesktopGamepads::Refresh() {
  for (const auto& [id, device] : devices_) ReadDevice(id, device);
}

void DesktopGamepads::ReadDevice(SDL_JoystickID id, SDL_GameController* device) {
  Pad& pad = pads_[id];
  pad.left = {AxisValue(SDL_GameControllerGetAxis(device, SDL_CONTROLLER_AXIS_LEFTX)),
              -AxisValue(SDL_GameControllerGetAxis(device, SDL_CONTROLLER_AXIS_LEFTY))};
  pad.right = {AxisValue(SDL_GameControllerGetAxis(device, SDL_CONTROLLER_AXIS_RIGHTX)),
               -AxisValue(SDL_GameControllerGetAxis(device, SDL_CONTROLLER_AXIS_RIGHTY))};
  pad.trigger = std::max(
      0.0f, AxisValue(SDL_GameControllerGetAxis(device, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
  // Buttons are left as they are: a press seen after focus returns arrives as an event.
}

float DesktopGamepads::RightTrigger() const {
  float deepest = 0;
  for (const auto& [id, pad] : pads_) deepest = std::max(deepest, pad.trigger);
  return deepest;
}

bool DesktopGamepads::Held(SDL_GameControllerButton button) const {
  return std::any_of(pads_.begin(), pads_.end(),
                     [button](const auto& p) { return p.second.buttons[button]; });
}

// One pad's whole vector wins, never x from one pad and y from another: (0.6, 0) and (0, 0.8) give
// (0, 0.8).
Vector2 DesktopGamepads::Strongest(Vector2 Pad::*stick) const {
  Vector2 best;
  for (const auto& [id, pad] : pads_)
    if ((pad.*stick).Magnitude() > best.Magnitude()) best = pad.*stick;
  return best;
}

}  // namespace platform
