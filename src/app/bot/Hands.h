// The level bot's fingers: the only way the bot acts on the game. Each is a pointer of the
// automation layer's input queue, exactly as a script's down / move / up lines are: one on the
// joystick's touch area, one dragging over the aiming panel, one holding the fire button, one
// for taps on buttons (weapon rows, the result screen's buttons).
#pragma once

#include <optional>

#include "platform/core/Engine.h"

namespace barrage::bot {

class Hands {
 public:
  explicit Hands(platform::World& world) : world_(world) {}

  // A new scene forgets every press; the fingers are lifted and placed again when needed.
  void NewScene();

  // Walks: x sideways (right positive), y forwards, each -1..1, as the joystick's knob is
  // pushed from where the finger went down; (0, 0) lifts the finger.
  void Walk(platform::Vector2 axes);
  // Drags the aiming panel by this many pixels this frame (x right turns right, y up looks up).
  void Drag(float dx, float dy);
  // Lifts the aiming finger; the next drag presses again.
  void LiftAim();
  void Fire(bool down);
  bool Firing() const { return fireDown_; }
  // A press and release at the centre of a screen element, as the script verb `tap` does.
  bool Tap(const platform::GameObject& element);

 private:
  void Queue(platform::InputEvent::Kind kind, platform::Vector2 at, int pointer);
  // A pixel of the aiming panel that no other control covers, or nullopt.
  std::optional<platform::Vector2> AimSpot();

  platform::World& world_;
  bool walkDown_ = false;
  platform::Vector2 walkFrom_;
  bool aimDown_ = false;
  platform::Vector2 aimFrom_, aimAt_;
  bool fireDown_ = false;
};

}  // namespace barrage::bot
