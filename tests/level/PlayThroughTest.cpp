// The first level played the way a player plays it: walk up to a box, aim at it and hold the fire
// button, following it as the shots push it, until the box is gone, release, go on to the next;
// when the last one breaks the level is won at the next tick, the result screen comes up, and its
// Next button places the second level.
#include <gtest/gtest.h>

#include <string>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/automation/Paths.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UiSystem.h"
#include "support/GameScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using platform::Vector2;
using platform::Vector3;

class PlayThrough : public testing::Test {
 protected:
  platform::UiSystem* Ui() { return game.World().GetSystem<platform::UiSystem>(); }
  Vector2 CentreOf(const std::string& path) {
    GameObject* element = FindPath(game.World(), path);
    EXPECT_NE(element, nullptr) << path;
    return element ? platform::ScreenCenterOf(*element).value_or(Vector2{}) : Vector2{};
  }
  GameObject* Targets() {
    return game.Get<FinishPlane>("LevelController")->ModelsDynamicObjectsT.Get();
  }
  // The counted target nearest to the player; none once the level is over and removed.
  GameObject* NearestTarget() {
    if (!Targets()) return nullptr;
    const Vector3 player = game.Find("Player")->Position();
    GameObject* best = nullptr;
    for (GameObject* o : Targets()->Children())
      if (!best || (o->Position() - player).Magnitude() < (best->Position() - player).Magnitude())
        best = o;
    return best;
  }

  test::GameScene game;
};

TEST_F(PlayThrough, FirstLevelIsWonByShootingEveryBoxAndNextPlacesTheSecond) {
  game.Prefs().Set(saved::kGuide, 1);  // the tutorial was finished in an earlier run
  game.Load();
  game.RunUntil(1.0);
  ASSERT_TRUE(FinishPlane::isRuning);
  const int boxes = Targets()->ChildCount();
  ASSERT_GT(boxes, 0);

  const Vector2 fire = CentreOf("Canvas/FireButton");
  int bursts = 0;
  while (GameObject* target = NearestTarget()) {
    ASSERT_LT(bursts, boxes) << "a burst ended without breaking its box";
    const Handle<GameObject> box(target);
    // Some boxes stand behind the wall: walk up to within a few steps of each, on its side
    // towards the start, and look at it from there.
    const Vector3 start(0, 1.08f, 20);
    Vector3 back = start - target->Position();
    back.y = 0;
    game.Find("Player")->SetPosition(Vector3(target->Position().x, 1.08f, target->Position().z) +
                                     back.Normalized() * 6);
    game.Frame();
    Main_Camera::mCameraScr->gameObject()->LookAt(target->Position());
    Ui()->PointerDown(1, fire);
    const double until = game.Now() + 10;
    while (box && game.Now() < until) {
      Main_Camera::mCameraScr->gameObject()->LookAt(
          box->Position());  // the shots push it: follow it
      game.Frame();
    }
    Ui()->PointerUp(1, fire);
    ASSERT_FALSE(box) << "ten seconds of fire did not break " << target->Name();
    game.RunFrames(30);  // the barrel spins down and the counts are written
    ++bursts;
  }
  EXPECT_EQ(bursts, boxes) << "each burst breaks one box";
  ASSERT_TRUE(game.Prefs().Has(saved::kBulletCount))
      << "the counts are stored at the ends of the bursts";
  EXPECT_LT(game.Prefs().Get(saved::kBulletCount), 9999) << "bullets were spent";

  game.RunUntil(game.Now() + 1.05);  // the next once-a-second tick finds the level empty
  EXPECT_FALSE(FinishPlane::isRuning);
  ASSERT_NE(FindPath(game.World(), "Canvas/ResultUI(Clone)"), nullptr);
  EXPECT_TRUE(FindPath(game.World(), "Canvas/ResultUI(Clone)/Won")->ActiveSelf());
  EXPECT_EQ(game.Prefs().Get(saved::kLv), 1);

  const Vector2 next = CentreOf("Canvas/ResultUI(Clone)/Next");
  Ui()->PointerDown(0, next);
  Ui()->PointerUp(0, next);
  game.RunUntil(game.Now() + 1.0);
  ASSERT_TRUE(FinishPlane::isRuning) << "the game scene was loaded again";
  EXPECT_NE(FindPath(game.World(), "Models1(Clone)"), nullptr) << "the second level is placed";
}

}  // namespace
}  // namespace barrage
