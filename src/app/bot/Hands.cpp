// The bot's fingers on the joystick, the aiming panel, the fire button and buttons.
#include "app/bot/Hands.h"

#include <cmath>

#include "platform/automation/Paths.h"
#include "platform/core/World.h"
#include "platform/ui/Screen.h"

namespace barrage::bot {

using platform::GameObject;
using platform::InputEvent;
using platform::Vector2;

namespace {
// Pointer ids of the four fingers.
constexpr int kWalkFinger = 11, kAimFinger = 12, kFireFinger = 13, kTapFinger = 14;
// A share of the width, so the push scales with the screen: 100 pixels at 2208 wide, 50 at 1104.
constexpr float kJoystickReach = 100.0f / 2208.0f;  // the knob's reach, by screen width
constexpr float kAimRoom = 0.18f;                   // how far (by width) a drag goes before regrip

bool Near(float a, float b) {
  return std::fabs(a - b) < 1e-4f;
}
}  // namespace

// Queues no releases: only the flags drop, so the next walk, drag or shot starts with a fresh
// press. The stored positions may go stale, as they are set again before they are read.
void Hands::NewScene() {
  walkDown_ = aimDown_ = fireDown_ = false;
}

void Hands::Queue(InputEvent::Kind kind, Vector2 at, int pointer) {
  InputEvent e;
  e.kind = kind;
  e.x = at.x;
  e.y = at.y;
  e.pointerId = pointer;
  world_.QueueInput(e);
}

void Hands::Walk(Vector2 axes) {
  const bool still = Near(axes.x, 0) && Near(axes.y, 0);
  // The release goes out where the finger first pressed, and only if it is down, so standing still
  // for many frames queues one release.
  if (still) {
    if (walkDown_) Queue(InputEvent::Kind::PointerUp, walkFrom_, kWalkFinger);
    walkDown_ = false;
    return;
  }
  if (!walkDown_) {
    const GameObject* pad = FindPath(world_, "Canvas/Joystick");
    const auto rect = pad ? platform::ScreenRectOf(*pad) : std::nullopt;
    // With no joystick on screen walkDown_ stays false, so the next call tries to press again.
    if (!rect) return;
    walkFrom_ = Vector2{rect->x + rect->width * 0.45f, rect->y + rect->height * 0.4f};
    Queue(InputEvent::Kind::PointerDown, walkFrom_, kWalkFinger);
    walkDown_ = true;
  }
  // Each move is measured from walkFrom_, not from the last move, so repeating the same axes holds
  // the knob still. At 2208 pixels wide, axes.x of 0.5 puts the finger 50 pixels right of the
  // press.
  const float reach = kJoystickReach * static_cast<float>(world_.ScreenWidth());
  Queue(InputEvent::Kind::PointerMove,
        Vector2{walkFrom_.x + axes.x * reach, walkFrom_.y + axes.y * reach}, kWalkFinger);
}

std::optional<Vector2> Hands::AimSpot() {
  const GameObject* panel = FindPath(world_, "Canvas/AimPanel");
  if (!panel) return std::nullopt;
  const float w = static_cast<float>(world_.ScreenWidth()),
              h = static_cast<float>(world_.ScreenHeight());
  for (const Vector2 f :
       {Vector2{0.62f, 0.52f}, Vector2{0.55f, 0.62f}, Vector2{0.7f, 0.6f}, Vector2{0.5f, 0.45f}}) {
    const Vector2 p{w * f.x, h * f.y};
    // The panel itself must be what the screen finds at this point; a control lying over it would
    // take the press instead.
    if (platform::ElementAt(world_, p) == panel) return p;
  }
  return std::nullopt;
}

void Hands::Drag(float dx, float dy) {
  if (Near(dx, 0) && Near(dy, 0)) return;
  const float room = kAimRoom * static_cast<float>(world_.ScreenWidth());
  // Tested before moving, so no drag goes past the room. At 1000 pixels wide the room is 180: a
  // finger 170 from its grip, asked for 20 more, lifts and presses afresh, and the whole 20 is
  // then dragged from the new spot.
  if (aimDown_ && (std::fabs(aimAt_.x + dx - aimFrom_.x) > room ||
                   std::fabs(aimAt_.y + dy - aimFrom_.y) > room)) {
    Queue(InputEvent::Kind::PointerUp, aimAt_, kAimFinger);
    aimDown_ = false;
  }
  if (!aimDown_) {
    const auto spot = AimSpot();
    // Without a free spot this drag is dropped, and the finger stays up for the next call to
    // place.
    if (!spot) return;
    aimFrom_ = aimAt_ = *spot;
    Queue(InputEvent::Kind::PointerDown, aimAt_, kAimFinger);
    aimDown_ = true;
  }
  aimAt_ = Vector2{aimAt_.x + dx, aimAt_.y + dy};
  Queue(InputEvent::Kind::PointerMove, aimAt_, kAimFinger);
}

void Hands::LiftAim() {
  if (aimDown_) Queue(InputEvent::Kind::PointerUp, aimAt_, kAimFinger);
  aimDown_ = false;
}

void Hands::Fire(bool down) {
  // Only a change of state queues an event, so this can be called every frame with the same value.
  if (down == fireDown_) return;
  const GameObject* button = FindPath(world_, "Canvas/FireButton");
  const auto centre = button ? platform::ScreenCenterOf(*button) : std::nullopt;
  // fireDown_ is left as it was when the button can't be found, so Firing() keeps its answer and a
  // later call tries the change again.
  if (!centre) return;
  Queue(down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp, *centre, kFireFinger);
  fireDown_ = down;
}

bool Hands::Tap(const GameObject& element) {
  const auto centre = platform::ScreenCenterOf(element);
  if (!centre) return false;
  Queue(InputEvent::Kind::PointerDown, *centre, kTapFinger);
  Queue(InputEvent::Kind::PointerUp, *centre, kTapFinger);
  return true;
}

}  // namespace barrage::bot
