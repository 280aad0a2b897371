// The game scene with a level in play, for the helicopter, rocket, space-ship and UFO tests: the
// level's own objects are cleared away for a plain ground, and the tests build theirs in code next
// to the real player and level controller.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "level/FinishPlane.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/FPSPlayer.h"
#include "support/GameScene.h"

namespace barrage::test {

class AirScene : public testing::Test {
 protected:
  void SetUp() override {
    game.Load();
    game.RunUntil(0.1);
    game.ClearLevel();  // a plain ground, nothing of the first level in the way
    game.Frame();
    player = game.Find("Player");
    ASSERT_TRUE(FinishPlane::isRuning);
  }

  platform::GameObject* Object(const std::string& name, const platform::Vector3& at,
                               platform::GameObject* parent = nullptr) {
    platform::GameObject* o = game.World().CreateObject(name, parent);
    o->SetPosition(at);
    return o;
  }
  // A solid block of `size` (no body), e.g. a roof or something for a rocket to touch.
  platform::GameObject* Block(const std::string& name, const platform::Vector3& at,
                              const platform::Vector3& size) {
    platform::GameObject* o = Object(name, at);
    o->AddComponent<platform::BoxCollider>()->SetSize(size);
    return o;
  }
  // Objects of that name at the top of the scene (where clones appear).
  int Count(const std::string& name) const {
    int n = 0;
    for (const platform::GameObject* o : scene().Roots())
      if (o->Name() == name && !o->IsMarkedForRemoval()) ++n;
    return n;
  }
  platform::GameObject* First(const std::string& name) const {
    for (platform::GameObject* o : scene().Roots())
      if (o->Name() == name) return o;
    return nullptr;
  }
  // Runs frames until `done` holds or `seconds` more of game time have passed; whether it held.
  template <class Pred>
  bool RunUntilTrue(double seconds, Pred done) {
    const double end = game.Now() + seconds;
    while (game.Now() < end) {
      game.Frame();
      if (done()) return true;
    }
    return false;
  }
  int PlayerLeft() const { return player->GetComponent<FPSPlayer>()->left; }

  const platform::World& scene() const { return const_cast<GameScene&>(game).World(); }

  GameScene game;
  platform::GameObject* player = nullptr;
};

}  // namespace barrage::test
