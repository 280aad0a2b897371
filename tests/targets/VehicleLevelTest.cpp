// The levels with cars and the tractor, played headless: the vehicles come in, crash into their
// barricades and stop where the player can reach them, and a car's death clears the boxes near it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "platform/audio/AudioSource.h"
#include "support/GameScene.h"
#include "targets/AIs.h"
#include "targets/Cars.h"
#include "targets/WoodenBox.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Vector3;
using test::GameScene;

class VehicleLevelTest : public testing::Test {
 protected:
  void Play(int32_t lv) {
    game.Prefs().Set(saved::kLv, lv);
    game.Load();
    game.RunUntil(0.1);
    level = game.Get<FinishPlane>("LevelController");
    ASSERT_EQ(level->ModClone->Name(), "Models" + std::to_string(lv) + "(Clone)");
  }
  GameObject* Placed(const std::string& path) {
    return game.Find("Models" + std::to_string(level->lv) + "(Clone)/Scenery/" + path);
  }
  // The counted boxes well inside a car's blast from any of `centres`, and those well beyond all.
  void Boxes(const std::vector<Vector3>& centres, std::vector<WoodenBox*>& in,
             std::vector<WoodenBox*>& out) {
    const float r = AIs::kBlastRadius;
    for (GameObject* target : level->ModelsDynamicObjectsT->Children()) {
      auto* box = target->GetComponent<WoodenBox>();
      if (!box) continue;
      float nearest = 1e9f;
      for (const Vector3& c : centres) nearest = std::min(nearest, Vector3::Distance(target->Position(), c));
      if (nearest < r - 1) in.push_back(box);
      if (nearest > r + 1) out.push_back(box);
    }
  }

  GameScene game;
  FinishPlane* level = nullptr;
};

TEST_F(VehicleLevelTest, RoadCarsCrashIntoTheBarricadesAndStopBesideTheBoxes) {
  Play(3);
  GameObject* west = Placed("TrafficWest/Car");
  GameObject* east = Placed("TrafficEast/Car");
  game.RunUntil(7);
  for (GameObject* car : {west, east}) {
    SCOPED_TRACE(car->Parent()->Name());
    const Cars* drive = car->GetComponent<Cars>();
    ASSERT_NE(drive, nullptr);
    EXPECT_FALSE(drive->isRun) << "crashed into its barricade";
    EXPECT_GE(drive->speed, 0) << "and stopped";
    EXPECT_LT(std::abs(car->Position().x), 25) << "within the player's reach";
    EXPECT_NEAR(car->Position().y, 0.45f, 0.1f) << "on its wheels";
    EXPECT_TRUE(car->Child(0)->ActiveSelf());
    EXPECT_FALSE(car->Child(1)->ActiveSelf());
    const auto* engine = car->Child(0)->GetComponent<platform::AudioSource>();
    ASSERT_NE(engine, nullptr) << "the engine sound goes with the intact body";
    EXPECT_TRUE(engine->isPlaying());
  }
  EXPECT_TRUE(FinishPlane::isRuning);

  // The west car's death: its blast reaches the east car, whose own blast goes off too.
  std::vector<WoodenBox*> near, far;
  Boxes({west->Position(), east->Position()}, near, far);
  ASSERT_FALSE(near.empty());
  ASSERT_FALSE(far.empty()) << "some boxes need the guns";
  west->GetComponent<AIs>()->Hiting(100);
  EXPECT_TRUE(east->GetComponent<AIs>()->isDie);
  for (WoodenBox* box : near) EXPECT_LE(box->life, 0);
  for (WoodenBox* box : far) EXPECT_EQ(box->life, 5);
  game.RunUntil(game.Now() + 1);
  for (GameObject* car : {west, east}) {
    EXPECT_EQ(car->GetComponent<Cars>(), nullptr);
    EXPECT_FALSE(car->Find("Body")) << "the intact body is gone";
    EXPECT_TRUE(car->Find("Wreck")->ActiveSelf());
    EXPECT_TRUE(car->Find("Explosion")->ActiveSelf());
  }
  EXPECT_TRUE(FinishPlane::isRuning) << "the far boxes still stand";
}

TEST_F(VehicleLevelTest, TractorCrawlsPastTheBoxesThenSpeedsIntoTheFence) {
  Play(4);
  GameObject* tractor = Placed("Farm/tractor");
  const Cars* drive = tractor->GetComponent<Cars>();
  const auto* engine = tractor->GetComponent<platform::AudioSource>();
  ASSERT_NE(drive, nullptr);
  game.RunUntil(6);
  EXPECT_FALSE(drive->isRun) << "ploughed into the hay";
  EXPECT_LT(engine->pitch, 1);
  EXPECT_LT(std::abs(tractor->Position().x), 30) << "crawling past the boxes";
  EXPECT_LT(drive->speed, 0) << "crawling, not stopped";
  game.RunUntil(30);
  EXPECT_TRUE(drive->isSet) << "resumed once";
  EXPECT_FALSE(drive->isRun) << "and crashed through the fence";
  EXPECT_LT(tractor->Position().x, -62);
  EXPECT_GT(tractor->Position().x, -150) << "crawling off slowly";
  EXPECT_NEAR(tractor->Position().y, 0.8f, 0.1f);
}

TEST_F(VehicleLevelTest, ParkedCarInTheYardBlowsUpTheBoxesAroundIt) {
  Play(4);
  GameObject* car = Placed("Yard/Car");
  game.RunUntil(1);
  std::vector<WoodenBox*> near, far;
  Boxes({car->Position()}, near, far);
  ASSERT_GE(near.size(), 5u);
  car->GetComponent<AIs>()->Hiting(100);
  for (WoodenBox* box : near) EXPECT_LE(box->life, 0);
  game.RunUntil(2);
  EXPECT_TRUE(car->Find("Wreck")->ActiveSelf());
}

}  // namespace
}  // namespace barrage
