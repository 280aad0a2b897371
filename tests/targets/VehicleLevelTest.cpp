// The levels with cars and the tractor, played headless: the vehicles come in, crash into their
// barricades and stop where the player can reach them; they are counted targets, and a car's death
// leaves its wreck out of the count and clears the boxes near it.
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
#include "targets/Drums.h"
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
  // The blasts that go off when the vehicle at `first` dies: its own, and those of every drum and
  // vehicle of the level that a blast reaches, each with its radius.
  std::vector<std::pair<Vector3, float>> Blasts(const Vector3& first) {
    std::vector<std::pair<Vector3, float>> sources;
    std::vector<GameObject*> open{level->ModClone.Get()};
    while (!open.empty()) {
      GameObject* o = open.back();
      open.pop_back();
      for (GameObject* c : o->Children()) open.push_back(c);
      if (o->GetComponent<Drums>()) sources.emplace_back(o->Position(), Drums::kBlastRadius);
      if (o->Name() == "Car" || o->Name() == "tractor")
        sources.emplace_back(o->Position(), AIs::kBlastRadius);
    }
    std::vector<std::pair<Vector3, float>> blasts{{first, AIs::kBlastRadius}};
    std::vector<bool> gone(sources.size(), false);
    for (size_t i = 0; i < blasts.size(); ++i)
      for (size_t j = 0; j < sources.size(); ++j)
        if (!gone[j] &&
            Vector3::Distance(sources[j].first, blasts[i].first) < blasts[i].second - 1) {
          gone[j] = true;
          blasts.push_back(sources[j]);
        }
    return blasts;
  }
  // The counted boxes well inside one of `blasts`, and those well beyond all, with their lives.
  void Boxes(const std::vector<std::pair<Vector3, float>>& blasts, std::vector<WoodenBox*>& in,
             std::vector<std::pair<WoodenBox*, int32_t>>& out) {
    for (GameObject* target : level->ModelsDynamicObjectsT->Children()) {
      auto* box = target->GetComponent<WoodenBox>();
      if (!box) continue;
      bool inside = false, beyond = true;
      for (const auto& [centre, r] : blasts) {
        const float d = Vector3::Distance(target->Position(), centre);
        inside = inside || d < r - 1;
        beyond = beyond && d > r + 1;
      }
      if (inside) in.push_back(box);
      if (beyond) out.emplace_back(box, box->life);
    }
  }

  GameScene game;
  FinishPlane* level = nullptr;
};

// Level 5: four cars race in from both ends of the highway, crash into the barricades and stop
// within the player's reach; they are counted targets, and a car's death leaves its wreck in the
// level, out of the count, with the boxes in its blast broken and the far ones standing.
TEST_F(VehicleLevelTest, HighwayCarsCrashIntoTheBarricadesAndLeaveTheCountAsWrecks) {
  Play(4);
  std::vector<GameObject*> cars;
  for (GameObject* target : level->ModelsDynamicObjectsT->Children())
    if (target->Name() == "Car") cars.push_back(target);
  ASSERT_EQ(cars.size(), 4u) << "the cars are counted targets";
  game.RunUntil(8);
  for (GameObject* car : cars) {
    const Cars* drive = car->GetComponent<Cars>();
    ASSERT_NE(drive, nullptr);
    EXPECT_FALSE(drive->isRun) << "crashed into a barricade";
    EXPECT_GE(drive->speed, 0) << "and stopped";
    EXPECT_LT(std::abs(car->Position().x), 70) << "within the player's reach";
    EXPECT_NEAR(car->Position().z, -30, 4) << "on the highway";
    EXPECT_GT(car->Position().y, 0.35f) << "on its wheels, or up on the barricade it hit";
    EXPECT_LT(car->Position().y, 1.6f);
    EXPECT_TRUE(car->Child(0)->ActiveSelf());
    EXPECT_FALSE(car->Child(1)->ActiveSelf());
    const auto* engine = car->Child(0)->GetComponent<platform::AudioSource>();
    ASSERT_NE(engine, nullptr) << "the engine sound goes with the intact body";
    EXPECT_TRUE(engine->isPlaying());
  }
  EXPECT_TRUE(FinishPlane::isRuning);

  // The westmost car dies: it and the cars in its blast leave the count as wrecks.
  GameObject* west = *std::min_element(cars.begin(), cars.end(), [](GameObject* a, GameObject* b) {
    return a->Position().x < b->Position().x;
  });
  std::vector<WoodenBox*> near;
  std::vector<std::pair<WoodenBox*, int32_t>> far;
  Boxes(Blasts(west->Position()), near, far);
  ASSERT_FALSE(near.empty());
  ASSERT_FALSE(far.empty()) << "some boxes need the guns";
  const int before = level->ModelsDynamicObjectsT->ChildCount();
  west->GetComponent<AIs>()->Hiting(100);
  for (WoodenBox* box : near) EXPECT_LE(box->life, 0);
  for (const auto& [box, life] : far) EXPECT_EQ(box->life, life);
  EXPECT_EQ(west->Parent(), level->ModClone.Get())
      << "the wreck stays in the level, out of the count";
  game.RunUntil(game.Now() + 1);
  EXPECT_LT(level->ModelsDynamicObjectsT->ChildCount(), before);
  EXPECT_EQ(west->GetComponent<Cars>(), nullptr);
  EXPECT_FALSE(west->Find("Body")) << "the intact body is gone";
  EXPECT_TRUE(west->Find("Wreck")->ActiveSelf());
  EXPECT_TRUE(west->Find("Explosion")->ActiveSelf());
  EXPECT_TRUE(FinishPlane::isRuning) << "the far boxes and cars still stand";
}

// Level 6: the tractor, a counted target, ploughs into the first bale, crawls along its track,
// speeds up once after 15 s and stops against the buffer at the track's west end, inside the field.
TEST_F(VehicleLevelTest, TractorCrawlsAlongItsTrackThenSpeedsToTheBuffer) {
  Play(5);
  GameObject* tractor = level->ModelsDynamicObjectsT->Find("tractor");
  ASSERT_NE(tractor, nullptr) << "the tractor is a counted target";
  const Cars* drive = tractor->GetComponent<Cars>();
  const auto* engine = tractor->GetComponent<platform::AudioSource>();
  ASSERT_NE(drive, nullptr);
  game.RunUntil(6);
  EXPECT_FALSE(drive->isRun) << "ploughed into the hay";
  EXPECT_LT(engine->pitch, 1);
  EXPECT_LT(drive->speed, 0) << "crawling, not stopped";
  EXPECT_LT(std::abs(tractor->Position().x), 80) << "crawling through the middle of the field";
  game.RunUntil(30);
  EXPECT_TRUE(drive->isSet) << "resumed once";
  EXPECT_FALSE(drive->isRun) << "and crashed into the buffer";
  EXPECT_LT(tractor->Position().x, -130);
  EXPECT_GT(tractor->Position().x, -150) << "stopped by the buffer, inside the field";
  EXPECT_NEAR(tractor->Position().y, 0.8f, 0.1f);
  EXPECT_NEAR(tractor->Position().z, -60, 1) << "on its track";
}

// Level 6: the parked car in the barnyard is a counted target whose blast clears the boxes round
// it.
TEST_F(VehicleLevelTest, ParkedCarInTheBarnyardBlowsUpTheBoxesAroundIt) {
  Play(5);
  GameObject* car = level->ModelsDynamicObjectsT->Find("Car");
  ASSERT_NE(car, nullptr);
  game.RunUntil(1);
  std::vector<WoodenBox*> near;
  std::vector<std::pair<WoodenBox*, int32_t>> far;
  Boxes(Blasts(car->Position()), near, far);
  ASSERT_GE(near.size(), 5u);
  ASSERT_FALSE(far.empty());
  car->GetComponent<AIs>()->Hiting(100);
  for (WoodenBox* box : near) EXPECT_LE(box->life, 0);
  for (const auto& [box, life] : far) EXPECT_EQ(box->life, life);
  game.RunUntil(2);
  EXPECT_TRUE(car->Find("Wreck")->ActiveSelf());
  EXPECT_EQ(level->ModelsDynamicObjectsT->Find("Car"), nullptr) << "out of the count";
  EXPECT_TRUE(FinishPlane::isRuning);
}

}  // namespace
}  // namespace barrage
