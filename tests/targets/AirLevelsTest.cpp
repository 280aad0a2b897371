// The air levels as they are shipped: helicopters over the depot, the mother ship and its fleet
// behind the crater's cliff, the small UFOs over the glass canopy.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/automation/Paths.h"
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

// Level 7: two helicopters cross the depot; the one with rockets turns on the player from out
// over the edge, the other only drops crates and drums.
TEST_F(AirLevelsTest, HelicoptersDropCratesOverTheDepotAndFireOnceOutOverNothing) {
  Play(6);
  const std::vector<GameObject*> helicopters = Counted("Helicopters");
  ASSERT_EQ(helicopters.size(), 2u);
  for (GameObject* h : helicopters) {
    EXPECT_EQ(h->Tag(), "GameController");
    EXPECT_NE(h->GetComponent<AIs>(), nullptr);
    EXPECT_NE(h->GetComponent<Helicopters>(), nullptr);
  }
  EXPECT_EQ(helicopters[0]->GetComponent<Helicopters>()->NuclearObj.size(), 3u)
      << "crates, drums, rockets";
  EXPECT_EQ(helicopters[1]->GetComponent<Helicopters>()->NuclearObj.size(), 2u)
      << "crates and drums only";
  const Vector3 start = helicopters[0]->Position();
  game.RunUntil(12);
  EXPECT_GT((helicopters[0]->Position() - start).Magnitude(), 100) << "it flies its path";
  EXPECT_GE(Named("HeavyCrate(Clone)") + Named("DrumRed(Clone)"), 1)
      << "loads dropped over the depot";
  EXPECT_TRUE(FinishPlane::isRuning);
  EXPECT_EQ(Named("Rocket(Clone)"), 0) << "over the ground it only drops";
  // Out past the ground's edge, flying away, it fires back at the player; nobody shot it down.
  bool fired = false;
  while (FinishPlane::isRuning && game.Now() < 90) {
    game.Frame();
    fired = fired || Named("Rocket(Clone)") > 0;
  }
  EXPECT_TRUE(fired);
  EXPECT_FALSE(FinishPlane::isRuning) << "the rocket's blast caught the player";
}

TEST_F(AirLevelsTest, ShotDownHelicopterFallsAsAWreck) {
  Play(6);
  game.RunUntil(3);
  GameObject* h = Counted("Helicopters")[0];
  const int before = targets->ChildCount();
  EXPECT_TRUE(platform::SendMessage(h, "Hiting", platform::Value{int32_t{200}}));
  game.Frame();
  EXPECT_EQ(targets->ChildCount(), before - 1);
  EXPECT_EQ(Named("HelicopterWreck(Clone)"), 1);
  game.RunUntil(6);
  EXPECT_EQ(Named("Rocket(Clone)"), 0);
}

// Level 9: the fleet hovers by its mother ship behind the crater's cliff; the south, where the
// player starts, is out of its sight, the north is not.
TEST_F(AirLevelsTest, FleetAttacksButTheCliffHidesThePlayerUntilTheMotherShipFalls) {
  Play(8);
  GameObject* fleet = game.Find(level->ModClone->Name() + "/SpaceShips");
  game.RunUntil(14);
  ASSERT_GE(fleet->ChildCount(), 3);
  EXPECT_EQ(fleet->Child(0)->Name(), "SpaceShip(Clone)");
  EXPECT_TRUE(fleet->Child(0)->GetComponent<SpaceShips>()->Attacking());
  EXPECT_EQ(player->GetComponent<FPSPlayer>()->left, 100) << "no ship sees the player";
  // Out in the open north of the cliff the ships open fire.
  player->SetPosition(Vector3(0, 1.1f, -230));
  game.RunUntil(15.5);
  EXPECT_LT(player->GetComponent<FPSPlayer>()->left, 100);
  ASSERT_TRUE(FinishPlane::isRuning);
  const std::vector<GameObject*> mother = Counted("UFO");
  ASSERT_EQ(mother.size(), 1u);
  mother[0]->GetComponent<AIs>()->Hiting(mother[0]->GetComponent<AIs>()->life);
  game.Frame();
  EXPECT_EQ(FindPath(game.World(), level->ModClone->Name() + "/SpaceShips"), nullptr)
      << "the fleet goes with the mother ship";
}

// Level 10: the small UFOs are counted targets in their rigs; they hover over the glass canopy
// the player starts under and catch him out in the open.
TEST_F(AirLevelsTest, UfosHoverOverTheCanopyAndCatchThePlayerOutInTheOpen) {
  Play(9);
  std::vector<ufo_1*> ufos;
  for (GameObject* rig : targets->Children())
    if (GameObject* u = rig->Find("ufo_1")) ufos.push_back(u->GetComponent<ufo_1>());
  ASSERT_GE(ufos.size(), 3u);
  game.RunUntil(6);
  EXPECT_TRUE(FinishPlane::isRuning);
  for (const ufo_1* u : ufos) {
    EXPECT_NEAR(u->gameObject()->Position().x, player->Position().x, 0.05f);
    EXPECT_FALSE(u->LightbeamG->ActiveSelf()) << "the glass stops the beam";
  }
  player->SetPosition(Vector3(0, 1.1f, -2));
  game.RunUntil(6.5);
  EXPECT_TRUE(std::any_of(ufos.begin(), ufos.end(),
                          [](const ufo_1* u) { return u->LightbeamG->ActiveSelf(); }));
  EXPECT_TRUE(FinishPlane::isRuning);
  game.RunUntil(7.6);
  EXPECT_FALSE(FinishPlane::isRuning);
}

TEST_F(AirLevelsTest, ShotDownUfoTakesItsRigOutOfTheCount) {
  Play(9);
  game.RunUntil(1);
  GameObject* rig = nullptr;
  for (GameObject* r : targets->Children())
    if (r->Find("ufo_1")) rig = r;
  ASSERT_NE(rig, nullptr);
  const int before = targets->ChildCount();
  AIs* ufo = rig->Find("ufo_1")->GetComponent<AIs>();
  ufo->Hiting(ufo->life);
  game.RunUntil(2.1);
  EXPECT_EQ(targets->ChildCount(), before - 1);
}

}  // namespace
}  // namespace barrage
