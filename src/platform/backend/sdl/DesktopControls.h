// The control scheme of the desktop build: mouse look, keyboard and gamepad, fed into the same
// screen controls a phone's fingers use, so the game's components see nothing new.
//
// Everything the layer does ends as the game's own input: pointer down / move / up events on
// pointer ids of its own (clear of the mouse's 0 and the fingers' 1, 2 ...), routed by the screen
// like a finger's, and key events for the keyboard layer. The controls it presses are found by
// the names the game gives them (ControlScheme.h): the aiming panel, the fire button, the movement
// joystick's touch area, the weapon rows, the result screen's next-level button. A control is
// pressed only when it is shown and a finger at its centre would reach it (nothing drawn over it
// takes the press).
//
// Mouse look. A left click that lands on the aiming panel itself captures the mouse (relative
// mode). While captured, mouse motion is one continuous drag of the aiming panel, starting at its
// centre, pixel for pixel (motion in window units is scaled to drawable pixels, as the pointer
// is) times the player's mouse look share over the touch share (LookSettings), so the view turns
// with the game's own sensitivity and clamps at the player's mouse setting. The left button presses
// and releases the fire button; the wheel steps through the shown weapon rows. Esc, focus loss,
// or the panel going away or being covered (a result screen, a dialog, another scene) releases
// the mouse. Free, the mouse is the ordinary pointer 0 everywhere, and fingers work as on a phone
// at any time.
//
// Keyboard. Every key reaches the keyboard layer (Input.h: W/A/S/D and the arrows are the walking
// axes, Space "Jump", Esc "Cancel") and the key shortcuts (DesktopKeys.h: 1/2/3 the weapon rows,
// Enter the next-level button, F1 the controls help). Here: Esc also frees the mouse, F toggles
// full screen, and the number row counts by position, so on a layout whose number row types other
// characters the keys at 1, 2, 3 still choose the rows.
//
// Gamepad. The left stick holds the joystick's touch area and moves the finger by the stick times
// the joystick's reach (as the game's scheme tells it), so the joystick publishes the stick as its
// axes; the right stick drags the aiming panel at a rate per second; the right trigger holds the
// fire button; A is Space (jump); the shoulder buttons step through the shown weapon rows from the
// one in hand; Start taps the next-level button, or else does what Escape does (pause, step back,
// resume); Back toggles the controls help.
//
// The backend gives every SDL event to HandleEvent before translating it (a consumed event is not
// translated), and calls Frame once per frame before the world runs it.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/sdl/DesktopGamepads.h"
#include "platform/backend/sdl/DesktopKeys.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace platform {

class GameObject;

// What the controls ask of the window. The backend passes SDL's window; tests pass their own.
class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;
  // Relative mouse mode on (hidden cursor, motion without bounds) or off; false when refused.
  virtual bool CaptureMouse(bool on) = 0;
  virtual void ToggleFullscreen() = 0;
};

// SDL's window: relative mouse mode and desktop-sized full screen.
std::unique_ptr<DesktopWindow> MakeSdlDesktopWindow(SDL_Window* window);

// How the sticks and the trigger feel.
struct DesktopTuning {
  // Share of full deflection a stick may rest at and still count as centred (radial).
  float stickDeadZone = 0.18f;
  // Right stick response: deflection past the dead zone, rescaled to 0..1, raised to this power;
  // small tilts aim finely, full tilt turns fast.
  float aimCurve = 2.0f;
  // Aiming drag in screen pixels per second at full right-stick deflection.
  float padAimRate = 600.0f;
  // The right trigger presses the fire button past `triggerPress` and lets go below
  // `triggerRelease` (0..1).
  float triggerPress = 0.5f;
  float triggerRelease = 0.35f;
  // The joystick's reach in pixels when the game's scheme gives none.
  float fallbackJoystickReach = 100.0f;
  // A drag that has wandered this far from its start is lifted and pressed again at the start,
  // so the pointer's position keeps its precision; the view does not notice.
  float recentreDistance = 65536.0f;
};

class DesktopControls {
 public:
  static constexpr int kAimPointer = 1001;
  static constexpr int kFirePointer = 1002;
  static constexpr int kMovePointer = 1003;
  static constexpr int kTapPointer = DesktopKeys::kTapPointer;

  // `window` may be null (no capture, no full screen).
  DesktopControls(World& world, DesktopWindow* window, DesktopTuning tuning = {});
  ~DesktopControls();
  DesktopControls(const DesktopControls&) = delete;
  DesktopControls& operator=(const DesktopControls&) = delete;

  // Starts SDL's game controllers; without it only events fed by hand reach the pad state.
  void OpenGamepads() { pads_.Open(); }
  // Window size in screen coordinates (mouse events) and drawable size in pixels.
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

  // Takes one SDL event. True when the layer consumed it: the backend must not translate it.
  bool HandleEvent(const SDL_Event& e);
  // Once per frame, before the world runs it; `dt` is the frame's clock step in seconds.
  void Frame(double dt);

  bool MouseCaptured() const { return captured_; }
  bool HelpShown() const;
  const DesktopTuning& Tuning() const { return tuning_; }

 private:
  // A press the layer holds on one of its pointer ids, on the control it was meant for. A scene
  // switch takes the control away and the screen forgets the press: so does the layer.
  struct Press {
    bool down = false;
    Vector2 start, at;
    Handle<GameObject> target;
  };

  bool HandleMouse(const SDL_Event& e);
  bool HandleKey(const SDL_Event& e);
  void HandlePadButton(const DesktopGamepads::ButtonChange& change);
  void HandleFocusLost();

  void Capture();
  void Release();
  void UpdateAim();
  void MoveAim(Vector2 delta);
  void UpdateFire();
  void UpdateMove();
  void SetSpace(bool fromPad, bool down);

  // Tells the keyboard layer which device the player is using (the help and tutorial speak of it).
  void UsedDevice(InputDevice device);

  void TapRow(int index);
  void StepRows(int step);
  bool TapNext();

  // The element at a PATH, or null.
  GameObject* Find(const std::string& path) const;
  std::optional<Vector2> PressPoint(const GameObject* element) const;
  bool Reaches(const GameObject* element, Vector2 pixel) const;
  float JoystickReach(const GameObject& joystick) const;
  Vector2 MousePixel(int x, int y) const;

  void Queue(InputEvent::Kind kind, int pointerId, Vector2 at);
  void Down(Press& p, int pointerId, Vector2 at, const GameObject* target);
  void MoveTo(Press& p, int pointerId, Vector2 at);
  void Up(Press& p, int pointerId);
  static void ForgetIfGone(Press& p);
  void Tap(Vector2 at);

  World& world_;
  DesktopWindow* window_;
  DesktopTuning tuning_;
  DesktopGamepads pads_;

  float scaleX_ = 1, scaleY_ = 1;
  float drawableHeight_ = 1;

  bool captured_ = false;
  bool swallowLeftUp_ = false;  // the up of the click that captured
  bool mouseFiring_ = false;
  bool padFiring_ = false;
  bool padAiming_ = false;
  bool spaceFromKeys_ = false;
  bool spaceFromPad_ = false;
  Press aim_, fire_, move_;
  Vector2 padMove_;  // the left stick past its dead zone, -1..1
  Vector2 padAim_;   // the right stick shaped by the curve, -1..1
};

}  // namespace platform
