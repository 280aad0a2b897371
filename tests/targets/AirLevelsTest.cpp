// The three air levels as they are shipped: helicopters over the depot, the mother ship and its
// fleet, the small UFOs over the glass canopy.
#include <gtest/gtest.h>

#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "player/FPSPlayer.h"
#include "support/GameScene.h"
#include "targets/AIs.h"
#include "targets/Helicopters.h"
#include "targets/SpaceShips.h"
#include "targets/ufo_1.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Vector3;
using test::GameScene;

class AirLevelsTest : public testing::Test {
 protected:
  void Play(int32_t lv) {
    game.Prefs().Set(saved::kLv, lv);
    game.Load();
    game.RunUntil(0.1);
    level = game.Get<FinishPlane>("LevelController");
    ASSERT_EQ(level->lv, lv);
    targets = level->ModelsDynamicObjectsT.Get();
    ASSERT_NE(targets, nullptr);
    player = game.Find("Player");
  }
  int Named(const std::string& name) const {
    int n = 0;
    for (const GameObject* o : const_cast<GameScene&>(game).World().Roots())
      if (o->Name() == name) ++n;
    return n;
  }
  std::vector<GameObject*> Counted(const std::string& name) const {
    std::vector<GameObject*> out;
    for (GameObject* o : targets->Children())
      if (o->Name() == name) out.push_back(o);
    return out;
  }

  GameScene game;
  FinishPlane* level = nullptr;
  GameObject* targets = nullptr;
  GameObject* player = nullptr;
};

TEST_F(AirLevelsTest, HelicoptersDropCratesOverTheDepotAndFireOnceOutOverNothing) {
  Play(5);
  const std::vector<GameObject*> helicopters = Counted("Helicopters");
  ASSERT_EQ(helicopters.size(), 2u);
  for (GameObject* h : helicopters) {
    EXPECT_EQ(h->Tag(), "GameController");
    EXPECT_NE(h->GetComponent<AIs>(), nullptr);
    EXPECT_NE(h->GetComponent<Helicopters>(), nullptr);
  }
  const Vector3 start = helicopters[0]->Position();
  game.RunUntil(12);
  EXPECT_GT((helicopters[0]->Position() - start).Magnitude(), 100) << "it flies its path";
  EXPECT_GE(Named("HeavyCrate(Clone)"), 1);
  EXPECT_TRUE(FinishPlane::isRuning);
  EXPECT_EQ(Named("Rocket(Clone)"), 0) << "over the ground it only drops";
  // Out past the ground's edge, flying away, it fires back at the player; nobody shot it down.
  bool fired = false;
  while (FinishPlane::isRuning && game.Now() < 60) {
    game.Frame();
    fired = fired || Named("Rocket(Clone)") > 0;
  }
  EXPECT_TRUE(fired);
  EXPECT_FALSE(FinishPlane::isRuning) << "the rocket's blast caught the player";
}

TEST_F(AirLevelsTest, ShotDownHelicopterFallsAsAWreck) {
  Play(5);
  game.RunUntil(3);
  GameObject* h = Counted("Helicopters")[0];
  const int before = targets->ChildCount();
  EXPECT_TRUE(platform::SendMessage(h, "Hiting", platform::Value{int32_t{100}}));
  game.Frame();
  EXPECT_EQ(targets->ChildCount(), before - 1);
  EXPECT_EQ(Named("HelicopterWreck(Clone)"), 1);
  game.RunUntil(6);
  EXPECT_EQ(Named("Rocket(Clone)"), 0);
}

TEST_F(AirLevelsTest, FleetAttacksButTheGlassCanopyHidesThePlayerUntilTheMotherShipFalls) {
  Play(6);
  GameObject* fleet = game.Find(level->ModClone->Name() + "/SpaceShips");
  game.RunUntil(14);
  ASSERT_GE(fleet->ChildCount(), 3);
  EXPECT_EQ(fleet->Child(0)->Name(), "SpaceShip(Clone)");
  EXPECT_TRUE(fleet->Child(0)->GetComponent<SpaceShips>()->Attacking());
  EXPECT_EQ(player->GetComponent<FPSPlayer>()->left, 100) << "no ship sees the player";
  // Out in the open the ships open fire.
  player->SetPosition(Vector3(0, 1.1f, -2));
  game.RunUntil(14.6);
  EXPECT_LT(player->GetComponent<FPSPlayer>()->left, 100);
  ASSERT_TRUE(FinishPlane::isRuning);
  const std::vector<GameObject*> mother = Counted("UFO");
  ASSERT_EQ(mother.size(), 1u);
  mother[0]->GetComponent<AIs>()->Hiting(mother[0]->GetComponent<AIs>()->life);
  game.Frame();
  EXPECT_EQ(game.World().FindPath(level->ModClone->Name() + "/SpaceShips"), nullptr)
      << "the fleet goes with the mother ship";
}

TEST_F(AirLevelsTest, UfosHoverOverTheCanopyAndCatchThePlayerOutInTheOpen) {
  Play(7);
  GameObject* group = game.Find(level->ModClone->Name() + "/Ufos");
  EXPECT_TRUE(group->ActiveSelf()) << "released at the start";
  std::vector<ufo_1*> ufos;
  for (GameObject* rig : group->Children()) ufos.push_back(rig->Child(0)->GetComponent<ufo_1>());
  ASSERT_EQ(ufos.size(), 3u);
  game.RunUntil(6);
  EXPECT_TRUE(FinishPlane::isRuning);
  for (const ufo_1* u : ufos) {
    EXPECT_NEAR(u->gameObject()->Position().x, player->Position().x, 0.05f);
    EXPECT_FALSE(u->LightbeamG->ActiveSelf()) << "the glass stops the beam";
  }
  player->SetPosition(Vector3(0, 1.1f, -1));
  game.RunUntil(6.5);
  EXPECT_TRUE(ufos[0]->LightbeamG->ActiveSelf());
  EXPECT_TRUE(FinishPlane::isRuning);
  game.RunUntil(7.6);
  EXPECT_FALSE(FinishPlane::isRuning);
}

}  // namespace
}  // namespace barrage
