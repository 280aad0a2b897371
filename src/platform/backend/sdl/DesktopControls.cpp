// Mouse look, window keys and the gamepad as presses on the game's screen controls.
//
// Sections: the SDL window; events (mouse, keys, pad buttons, focus); the frame (presses that
// lost their control, sticks, trigger); the presses (aim, fire, move, taps); finding the controls.
#include "platform/backend/sdl/DesktopControls.h"
#include "platform/automation/Paths.h"

#include <algorithm>
#include <cmath>

#include "platform/core/FloatMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/World.h"
#include "platform/input/ControlScheme.h"
#include "platform/input/Input.h"

namespace platform {

// --- the SDL window ---

namespace {

class SdlDesktopWindow final : public DesktopWindow {
 public:
  explicit SdlDesktopWindow(SDL_Window* window) : window_(window) {}

  bool CaptureMouse(bool on) override {
    return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
  }

  void ToggleFullscreen() override {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }

 private:
  SDL_Window* window_;
};

// A stick past its radial dead zone, rescaled so the edge of the zone reads 0 and full tilt 1,
// the magnitude raised to `curve`.
Vector2 Shape(Vector2 stick, float deadZone, float curve) {
  const float m = std::min(1.0f, stick.Magnitude());
  if (m <= deadZone || deadZone >= 1) return {};
  const float past = (m - deadZone) / (1 - deadZone);
  return stick.Normalized() * Pow(past, curve);
}

bool IsLeftMouse(const SDL_MouseButtonEvent& b) {
  return b.which != SDL_TOUCH_MOUSEID && b.button == SDL_BUTTON_LEFT;
}

}  // namespace

std::unique_ptr<DesktopWindow> MakeSdlDesktopWindow(SDL_Window* window) {
  return std::make_unique<SdlDesktopWindow>(window);
}

DesktopControls::DesktopControls(World& world, DesktopWindow* window, DesktopTuning tuning)
    : world_(world), window_(window), tuning_(tuning) {}

DesktopControls::~DesktopControls() {
  if (captured_ && window_) window_->CaptureMouse(false);
}

void DesktopControls::SetSizes(int windowWidth, int windowHeight, int drawableWidth,
                               int drawableHeight) {
  scaleX_ =
      static_cast<float>(std::max(1, drawableWidth)) / static_cast<float>(std::max(1, windowWidth));
  scaleY_ = static_cast<float>(std::max(1, drawableHeight)) /
            static_cast<float>(std::max(1, windowHeight));
  drawableHeight_ = static_cast<float>(std::max(1, drawableHeight));
}

// --- events ---

bool DesktopControls::HandleEvent(const SDL_Event& e) {
  std::vector<DesktopGamepads::ButtonChange> changes;
  if (pads_.Handle(e, changes)) {
    if (!changes.empty()) UsedDevice(InputDevice::Gamepad);
    for (const auto& change : changes) HandlePadButton(change);
    return true;
  }
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      return HandleMouse(e);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return HandleKey(e);
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) HandleFocusLost();
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) pads_.Refresh();
      return false;
    default:
      return false;
  }
}

bool DesktopControls::HandleMouse(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEWHEEL:
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return false;
      StepRows(e.wheel.y > 0 ? -1 : 1);  // rolled away from the player: the row above
      return true;
    case SDL_MOUSEMOTION:
      if (!captured_ || e.motion.which == SDL_TOUCH_MOUSEID) return false;
      UsedDevice(InputDevice::MouseAndKeys);
      MoveAim(Vector2{static_cast<float>(e.motion.xrel) * scaleX_,
                      -static_cast<float>(e.motion.yrel) * scaleY_} *
              LookSettings::OverTouch(LookSettings::mouse));
      return true;
    default:
      break;
  }
  const SDL_MouseButtonEvent& b = e.button;
  if (b.which == SDL_TOUCH_MOUSEID) return false;
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  if (!captured_) {
    if (!down || !IsLeftMouse(b)) return false;
    const GameObject* panel = Find(CurrentControlScheme().aimPanel);
    if (!panel || !Reaches(panel, MousePixel(b.x, b.y))) return false;
    Capture();
    if (!captured_) return false;  // the system refused: an ordinary click
    swallowLeftUp_ = true;
    return true;
  }
  if (IsLeftMouse(b)) {
    if (!down && swallowLeftUp_) {
      swallowLeftUp_ = false;
    } else {
      mouseFiring_ = down;
      UpdateFire();
    }
  }
  return true;  // captured: no button reaches the ordinary pointer
}

bool DesktopControls::HandleKey(const SDL_Event& e) {
  const SDL_Keycode key = e.key.keysym.sym;
  const bool down = e.type == SDL_KEYDOWN;
  if (key == SDLK_SPACE) {
    // Space may be held by the keyboard and by the pad's A at once: the key goes up when both let
    // go.
    const bool padHolds = spaceFromPad_;
    spaceFromKeys_ = down;
    return padHolds;
  }
  if (!down || e.key.repeat) return false;
  // The number row by position; a key that already says its digit taps through DesktopKeys.
  const int row = e.key.keysym.scancode - SDL_SCANCODE_1;
  if (row >= 0 && row < CurrentControlScheme().weaponRows && key != SDLK_1 + row) TapRow(row);
  if (key == SDLK_f && window_) window_->ToggleFullscreen();
  if (key == SDLK_ESCAPE) Release();
  return false;  // the keyboard layer and the shortcuts see every key as well
}

void DesktopControls::HandlePadButton(const DesktopGamepads::ButtonChange& change) {
  switch (change.button) {
    case SDL_CONTROLLER_BUTTON_A:
      SetSpace(true, change.down);
      break;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      if (change.down) StepRows(-1);
      break;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      if (change.down) StepRows(1);
      break;
    case SDL_CONTROLLER_BUTTON_START:
      // The next level on the result screen; anywhere else, what Escape does (pause, back, resume).
      if (change.down && !TapNext())
        if (auto* keys = world_.GetSystem<DesktopKeys>()) keys->StepBack();
      break;
    case SDL_CONTROLLER_BUTTON_BACK:
      if (auto* keys = world_.GetSystem<DesktopKeys>(); keys && change.down) keys->ToggleHelp();
      break;
    default:
      break;
  }
}

// Out of focus nothing arrives, so whatever the layer holds is let go now, before the window's
// own pointers are lifted and the keyboard layer drops its keys.
void DesktopControls::HandleFocusLost() {
  Release();
  pads_.Clear();
  padFiring_ = padAiming_ = false;
  padMove_ = padAim_ = {};
  spaceFromKeys_ = spaceFromPad_ = false;
  UpdateAim();
  UpdateFire();
  UpdateMove();
}

void DesktopControls::SetSpace(bool fromPad, bool down) {
  const bool before = spaceFromKeys_ || spaceFromPad_;
  (fromPad ? spaceFromPad_ : spaceFromKeys_) = down;
  const bool after = spaceFromKeys_ || spaceFromPad_;
  if (before == after) return;
  InputEvent k;
  k.kind = after ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
  k.key = "Space";
  k.pointerId = kTapPointer;  // the layer's own: the keyboard layer leaves the device as it is
  world_.QueueInput(k);
}

// --- the frame ---

void DesktopControls::Frame(double dt) {
  for (Press* p : {&aim_, &fire_, &move_}) ForgetIfGone(*p);
  // A drag whose start is covered (a result screen, a dialog) ends, and the captured mouse comes
  // back as a pointer for whatever covers the panel. In a new scene it presses the new panel.
  if (aim_.down && !Reaches(aim_.target.Get(), aim_.start)) {
    Release();
    Up(aim_, kAimPointer);
  }
  if (captured_) {
    UpdateAim();
    if (!aim_.down) Release();
  }

  padMove_ = Shape(pads_.LeftStick(), tuning_.stickDeadZone, 1.0f);
  UpdateMove();

  padAim_ = Shape(pads_.RightStick(), tuning_.stickDeadZone, tuning_.aimCurve);
  padAiming_ = padAim_.Magnitude() > 0;
  if (padAiming_ || padMove_.Magnitude() > 0) UsedDevice(InputDevice::Gamepad);
  UpdateAim();
  if (padAiming_ && aim_.down)
    MoveAim(padAim_ * (tuning_.padAimRate * static_cast<float>(dt) *
                       LookSettings::OverTouch(LookSettings::gamepad)));

  const float trigger = pads_.RightTrigger();
  if (trigger >= tuning_.triggerPress) padFiring_ = true;
  if (trigger < tuning_.triggerRelease) padFiring_ = false;
  UpdateFire();
}

// --- the presses ---

void DesktopControls::Capture() {
  if (captured_ || !window_ || !window_->CaptureMouse(true)) return;
  captured_ = true;
  UpdateAim();
  if (!aim_.down) Release();  // nowhere to press the panel after all
}

void DesktopControls::Release() {
  if (!captured_) return;
  captured_ = false;
  swallowLeftUp_ = false;
  mouseFiring_ = false;
  if (window_) window_->CaptureMouse(false);
  UpdateFire();
  UpdateAim();
}

void DesktopControls::UpdateAim() {
  const bool wanted = captured_ || padAiming_;
  if (wanted == aim_.down) return;
  if (!wanted) {
    Up(aim_, kAimPointer);
    return;
  }
  const GameObject* panel = Find(CurrentControlScheme().aimPanel);
  if (const auto at = PressPoint(panel)) Down(aim_, kAimPointer, *at, panel);
}

void DesktopControls::MoveAim(Vector2 delta) {
  if (!aim_.down || (delta.x == 0 && delta.y == 0)) return;
  MoveTo(aim_, kAimPointer, aim_.at + delta);
  const Vector2 wandered = aim_.at - aim_.start;
  if (std::max(std::fabs(wandered.x), std::fabs(wandered.y)) < tuning_.recentreDistance) return;
  const Press restart = aim_;
  Up(aim_, kAimPointer);
  Down(aim_, kAimPointer, restart.start, restart.target.Get());
}

void DesktopControls::UpdateFire() {
  const bool wanted = mouseFiring_ || padFiring_;
  if (wanted == fire_.down) return;
  if (!wanted) {
    Up(fire_, kFirePointer);
    return;
  }
  const GameObject* button = Find(CurrentControlScheme().fireButton);
  if (const auto at = PressPoint(button)) Down(fire_, kFirePointer, *at, button);
}

void DesktopControls::UpdateMove() {
  const bool wanted = padMove_.Magnitude() > 0;
  if (!wanted) {
    if (move_.down) Up(move_, kMovePointer);
    return;
  }
  if (!move_.down) {
    const GameObject* joystick = Find(CurrentControlScheme().joystick);
    const auto at = PressPoint(joystick);
    if (!at) return;
    Down(move_, kMovePointer, *at, joystick);
  }
  const GameObject* joystick = move_.target.Get();
  const float reach = joystick ? JoystickReach(*joystick) : tuning_.fallbackJoystickReach;
  MoveTo(move_, kMovePointer, move_.start + padMove_ * reach);
}

void DesktopControls::TapRow(int index) {
  const ControlScheme& scheme = CurrentControlScheme();
  if (const auto at = PressPoint(Find(scheme.weaponRowPrefix + std::to_string(index)))) Tap(*at);
}

// Steps from the weapon in hand to the next shown row in `step`'s direction, round the list.
void DesktopControls::StepRows(int step) {
  const ControlScheme& scheme = CurrentControlScheme();
  const int rows = scheme.weaponRows;
  if (rows <= 0) return;
  int from = step > 0 ? -1 : rows;
  const std::string& inHand = scheme.weaponInHandKey;
  if (!inHand.empty() && world_.Prefs().Has(inHand)) from = world_.Prefs().Get(inHand);
  for (int k = 1; k <= rows; ++k) {
    const int row = ((from + step * k) % rows + rows) % rows;
    if (const auto at = PressPoint(Find(scheme.weaponRowPrefix + std::to_string(row)))) {
      Tap(*at);
      return;
    }
  }
}

bool DesktopControls::TapNext() {
  const auto at = PressPoint(Find(CurrentControlScheme().nextButton));
  if (at) Tap(*at);
  return at.has_value();
}

void DesktopControls::Queue(InputEvent::Kind kind, int pointerId, Vector2 at) {
  InputEvent e;
  e.kind = kind;
  e.x = at.x;
  e.y = at.y;
  e.pointerId = pointerId;
  world_.QueueInput(e);
}

void DesktopControls::Down(Press& p, int pointerId, Vector2 at, const GameObject* target) {
  p = {true, at, at, Handle<GameObject>(target)};
  Queue(InputEvent::Kind::PointerDown, pointerId, at);
}

void DesktopControls::MoveTo(Press& p, int pointerId, Vector2 at) {
  if (!p.down || at == p.at) return;
  p.at = at;
  Queue(InputEvent::Kind::PointerMove, pointerId, at);
}

void DesktopControls::Up(Press& p, int pointerId) {
  if (!p.down) return;
  p.down = false;
  Queue(InputEvent::Kind::PointerUp, pointerId, p.at);
}

void DesktopControls::ForgetIfGone(Press& p) {
  if (p.down && !p.target.Get()) p.down = false;
}

void DesktopControls::Tap(Vector2 at) {
  Queue(InputEvent::Kind::PointerDown, kTapPointer, at);
  Queue(InputEvent::Kind::PointerUp, kTapPointer, at);
}

void DesktopControls::UsedDevice(InputDevice device) {
  if (auto* input = world_.GetSystem<InputSystem>()) input->SetLastDevice(device);
}

// --- finding the controls ---

GameObject* DesktopControls::Find(const std::string& path) const {
  return path.empty() ? nullptr : FindPath(world_, path);
}

bool DesktopControls::Reaches(const GameObject* element, Vector2 pixel) const {
  return DesktopPressReaches(world_, element, pixel);
}

std::optional<Vector2> DesktopControls::PressPoint(const GameObject* element) const {
  return DesktopPressPoint(world_, element);
}

bool DesktopControls::HelpShown() const {
  const auto* keys = world_.GetSystem<DesktopKeys>();
  return keys && keys->HelpShown();
}

// The joystick's reach as the game measures it, else the tuning's.
float DesktopControls::JoystickReach(const GameObject& joystick) const {
  const auto& reach = CurrentControlScheme().joystickReach;
  const float pixels = reach ? reach(joystick) : 0.0f;
  return pixels > 0 ? pixels : tuning_.fallbackJoystickReach;
}

Vector2 DesktopControls::MousePixel(int x, int y) const {
  return {static_cast<float>(x) * scaleX_, drawableHeight_ - static_cast<float>(y) * scaleY_};
}

}  // namespace platform
