// Damage and health of the targets that shots reach: boxes, drums, the nuclear drum, vehicles and
// their child colliders, and the shared health bar.
#include <gtest/gtest.h>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "support/GameScene.h"
#include "targets/AIs.h"
#include "targets/AIsChildColl.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Vector3;
using test::GameScene;

// Each test puts a target component on a bare object in a loaded level, hits it directly or by
// message, and reads back its life, its flags or the health bar. Spawn() creates the target and
// runs a frame so that it has started before the first hit. Cases within one test share the scene,
// so the bar and the level's state carry over unless a test resets them.
class HitingTest : public testing::Test {
 protected:
  void SetUp() override {
    game.Load();
    game.RunUntil(0.1);
    bar = game.Find("Canvas/BooldBar");
    fill = game.Find("Canvas/BooldBar/Fill");
  }
  // A fresh target on an object of that name, started.
  template <class T>
  T* Spawn(const std::string& name, int32_t life = -1) {
    // The name matters as much as the component: the same class acts differently on "Drums" and
    // "DrumsNuclear", or on "SpaceShip" and "UFO".
    GameObject* o = game.World().CreateObject(name);
    T* c = o->AddComponent<T>();
    // A negative value keeps the component's own default. The life is set before the first frame
    // so that the start-up sees it as the full health.
    if (life >= 0) c->life = life;
    game.Frame();
    return c;
  }
  float Fill() const { return fill->LocalScale().x; }

  GameScene game;
  GameObject* bar = nullptr;
  GameObject* fill = nullptr;
};

TEST_F(HitingTest, BoxHealthRunsOutOnceAndLaterHitsAreIgnored) {
  struct Case {
    std::vector<int32_t> hits;
    int32_t life;
  };
  // A box starts with 5. Hits of 3 and 3 leave -1, not 0, and a further 7 changes nothing; five
  // hits of 1 reach 0, after which the 9 is ignored.
  const Case cases[] = {{{5}, 0}, {{3, 3}, -1}, {{3, 3, 7}, -1}, {{4}, 1}, {{1, 1, 1, 1, 1, 9}, 0},
                        {{0}, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.hits));
    auto* box = Spawn<WoodenBox>("WoodenBox");
    for (int32_t hit : c.hits) box->Hiting(hit);
    EXPECT_EQ(box->life, c.life);
  }
}

TEST_F(HitingTest, DrumHealth) {
  auto* drum = Spawn<Drums>("Drums");
  drum->Hiting(4);
  EXPECT_EQ(drum->life, 6);
  EXPECT_TRUE(FinishPlane::isRuning);
  drum->Hiting(6);
  EXPECT_EQ(drum->life, 0);
  EXPECT_TRUE(FinishPlane::isRuning) << "an ordinary drum never ends the level";
}

TEST_F(HitingTest, NuclearDrumLosesTheLevelAtItsFirstHit) {
  auto* drum = Spawn<Drums>("DrumsNuclear");
  drum->Hiting(1);
  EXPECT_TRUE(drum->isExplosioned);
  EXPECT_EQ(drum->life, 10) << "no damage is counted";
  EXPECT_FALSE(FinishPlane::isRuning);
  auto* level = game.Get<FinishPlane>("LevelController");
  EXPECT_TRUE(level->isNuclearBomb);
  EXPECT_TRUE(game.Find("Player/MainCamera/NuclearBombing")->ActiveSelf());
  // The flag is cleared by hand so that a second explosion would show by raising it again.
  level->isNuclearBomb = false;
  drum->Hiting(100);
  EXPECT_FALSE(level->isNuclearBomb) << "a second hit does nothing";
}

TEST_F(HitingTest, VehicleHealthDrivesTheSharedBar) {
  struct Case {
    std::vector<int32_t> hits;
    float fill;
    bool barShown;
    bool dead;
  };
  // The fill is the remaining share of the starting life: 30 and 30 off 100 leave 0.4. A hit of 99
  // is the largest that keeps the vehicle alive and the bar visible.
  const Case cases[] = {
      {{30}, 0.7f, true, false},  {{30, 30}, 0.4f, true, false},
      {{150}, 0.0f, false, true},  // not negative; the death hides the bar
      {{100}, 0.0f, false, true}, {{99}, 0.01f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.hits));
    // The previous case may have left the bar visible; hiding it proves that this case's hit shows
    // it.
    bar->SetActive(false);
    auto* vehicle = Spawn<AIs>("Helicopters");
    EXPECT_EQ(vehicle->startLife, 100);
    for (int32_t hit : c.hits) vehicle->Hiting(hit);
    EXPECT_NEAR(Fill(), c.fill, 1e-6);
    EXPECT_EQ(fill->LocalScale().y, 1);
    EXPECT_EQ(bar->ActiveSelf(), c.barShown);
    EXPECT_EQ(vehicle->isDie, c.dead);
  }
}

TEST_F(HitingTest, DeadVehicleIgnoresHitsAndLeavesTheBarAlone) {
  auto* vehicle = Spawn<AIs>("Car");
  vehicle->Hiting(150);
  ASSERT_TRUE(vehicle->isDie);
  vehicle->Hiting(10);
  // The life stays at 100 - 150 = -50; the fill stops at zero but the life itself does not.
  EXPECT_EQ(vehicle->life, -50);
  EXPECT_FALSE(bar->ActiveSelf());
}

TEST_F(HitingTest, BarShowsTheVehicleHitLastAndAnyDeathHidesIt) {
  auto* first = Spawn<AIs>("Car");
  auto* second = Spawn<AIs>("Car", 200);
  first->Hiting(30);
  second->Hiting(50);
  // 150 of 200 left gives 0.75, so the bar is measured against the second car's own starting life.
  EXPECT_NEAR(Fill(), 0.75f, 1e-6);
  // Together with the earlier 30 this makes exactly 100, which is enough to kill.
  first->Hiting(70);
  EXPECT_FALSE(bar->ActiveSelf()) << "hidden although the second one lives";
  EXPECT_FALSE(second->isDie);
}

TEST_F(HitingTest, ChildColliderPassesItsDamageToTheVehicle) {
  auto* vehicle = Spawn<AIs>("tractor");
  GameObject* child = game.World().CreateObject("Wheel", vehicle->gameObject());
  child->SetTag("GameController");
  child->AddComponent<AIsChildColl>()->aisScr = vehicle;
  EXPECT_TRUE(platform::SendMessage(child, "Hiting", platform::Value{int32_t{40}}));
  EXPECT_EQ(vehicle->life, 60);
  auto* orphan = game.World().CreateObject("Loose")->AddComponent<AIsChildColl>();
  orphan->Hiting(5);  // no vehicle: nothing happens
  EXPECT_EQ(vehicle->life, 60);
}

TEST_F(HitingTest, MotherShipStretchesTheLevelControllerObject) {
  GameObject* controller = game.Find("LevelController");
  const Vector3 before = controller->LocalScale();
  // The other name goes first, so the unchanged scale shows that the component alone does not
  // cause the stretch.
  Spawn<AIs>("SpaceShip");
  EXPECT_EQ(controller->LocalScale(), before);
  Spawn<AIs>("UFO");
  EXPECT_EQ(controller->LocalScale(), Vector3(0.1f, 4.9571f, 0.1f));
}

}  // namespace
}  // namespace barrage
