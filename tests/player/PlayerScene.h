// The real game scene set up for the player's and the weapons' scenario tests: the level placed
// by the level controller is taken away (a plain ground laid in its place) so nothing stands in
// the way, the player stands at the origin on the ground looking along +z, and fingers act
// through the screen's pointer routing.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Screen.h"
#include "player/DragingPanl.h"
#include "player/FPSPlayer.h"
#include "player/FirstPersonController.h"
#include "support/GameScene.h"

namespace barrage::test {

inline constexpr float kStandHeight = 1;  // the player's height standing on the scene's ground
inline constexpr float kEyeHeight = 1.7f;

class PlayerScene {
 public:
  explicit PlayerScene(uint64_t seed = 0) : game(seed) {}

  // Loads the scene, lets the weapon come into hand and clears the level away.
  void Start(int width = 2208, int height = 1242) {
    game.World().SetScreenSize(width, height);
    game.Load();
    game.RunUntil(0.1);
    game.ClearLevel();
    Player()->SetPositionAndRotation({0, kStandHeight, 0}, platform::Quaternion::Identity());
    game.RunFrames(2);
  }

  platform::GameObject* Player() { return game.Find("Player"); }
  FPSPlayer* Body() { return game.Get<FPSPlayer>("Player"); }
  FirstPersonController* Mover() { return game.Get<FirstPersonController>("Player"); }
  DragingPanl* Aim() { return game.Get<DragingPanl>("Canvas/AimPanel"); }
  Main_Camera* Controller() { return Main_Camera::mCameraScr.Get(); }
  platform::GameObject* Camera() { return game.Find("Player/MainCamera"); }

  // The component of the weapon in hand, or nullptr.
  template <class W>
  W* Weapon() {
    Main_Camera* c = Controller();
    return c && c->BarrelG ? c->BarrelG->GetComponent<W>() : nullptr;
  }

  // Finger events at screen pixels (origin bottom-left), delivered in the next frame's input.
  void Down(float x, float y, int id = 0) {
    Queue(platform::InputEvent::Kind::PointerDown, x, y, id);
  }
  void Move(float x, float y, int id = 0) {
    Queue(platform::InputEvent::Kind::PointerMove, x, y, id);
  }
  void Up(float x, float y, int id = 0) { Queue(platform::InputEvent::Kind::PointerUp, x, y, id); }
  void Key(const std::string& key, bool down) {
    platform::InputEvent e;
    e.kind = down ? platform::InputEvent::Kind::KeyDown : platform::InputEvent::Kind::KeyUp;
    e.key = key;
    game.World().QueueInput(e);
  }

  // The fire button pressed or released with a finger, as a player does.
  void PressFire(bool down) {
    const auto centre = platform::ScreenCenterOf(*game.Find("Canvas/FireButton"));
    ASSERT_TRUE(centre.has_value());
    if (down)
      Down(centre->x, centre->y, kFireFinger);
    else
      Up(centre->x, centre->y, kFireFinger);
  }

  // Names of the sounds played so far by the object at `path` (all objects when empty).
  std::vector<std::string> Sounds(const std::string& path = "") {
    std::vector<std::string> out;
    for (const auto& e : game.Events("sound"))
      if (path.empty() || e.object == path) out.push_back(e.name);
    return out;
  }
  int CountSounds(const std::string& name) {
    int n = 0;
    for (const auto& s : Sounds())
      if (s == name) ++n;
    return n;
  }

  GameScene game;
  static constexpr int kFireFinger = 7;

 private:
  void Queue(platform::InputEvent::Kind kind, float x, float y, int id) {
    platform::InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.pointerId = id;
    game.World().QueueInput(e);
  }
};

}  // namespace barrage::test
