// Space ships: the spawner's limit and box, the approach, the turn, the attack line, the brake
// and the volleys.
#include <cmath>

#include "targets/AirScene.h"
#include "targets/InsSpaceShips.h"
#include "targets/InsSpaceShipsEnable.h"
#include "targets/SpaceShips.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

// Ships here are assembled from plain objects with two gun children and a shared bolt original,
// then observed through position, speed, the attack state and the number of bolt clones. Flight
// advances in fixed steps, so FirstStep() must come before NextStep(): it covers the start-up
// frame and brings the test into phase with the ship. The spawner tests instead count the children
// of a holder object. Starting positions and headings are chosen to isolate one behaviour at a
// time.
class SpaceShipTest : public test::AirScene {
 protected:
  void SetUp() override {
    AirScene::SetUp();
    bolt = Object("Bolt", Vector3(5000, -900, 5000));
    // Gravity is off so that a bolt's speed and direction come from its launch alone.
    bolt->AddComponent<platform::Rigidbody>()->SetUseGravity(false);
  }
  SpaceShips* Ship(const Vector3& at, const Quaternion& facing = Quaternion::Identity()) {
    GameObject* o = Object("SpaceShip(Clone)", at);
    o->SetRotation(facing);
    Object("GunL", at + Vector3(-1, 0, 0), o);
    Object("GunR", at + Vector3(1, 0, 0), o);
    auto* ship = o->AddComponent<SpaceShips>();
    ship->laserG = bolt;
    // The muzzles are taken by child index, so nothing else may be parented to the ship before
    // them.
    ship->laserPosTs = {o->Child(0), o->Child(1)};
    return ship;
  }
  // Runs up to and including a new ship's first flight step (it starts in the next frame).
  void FirstStep() { game.RunUntil(game.Now() + SpaceShips::kStep + 0.02); }
  // Runs up to and including the ship's next flight step.
  void NextStep() { game.RunUntil(game.Now() + SpaceShips::kStep); }

  GameObject* bolt = nullptr;
};

TEST_F(SpaceShipTest, SpawnerFillsTheHolderUpToFifteen) {
  // One below the limit and exactly at it: the first case has room for a single ship, the second
  // for none.
  for (const int before : {14, 15}) {
    SCOPED_TRACE(before);
    GameObject* holder = Object("Holder", Vector3::Zero());
    // Plain objects can stand in for ships because the limit is judged by the holder's child
    // count.
    for (int i = 0; i < before; ++i) Object("Ship", Vector3::Zero(), holder);
    GameObject* kinds[3] = {Object("ShipA", Vector3(0, -900, 0)),
                            Object("ShipB", Vector3(0, -900, 0)),
                            Object("ShipC", Vector3(0, -900, 0))};
    GameObject* box = Object("Spawner", Vector3(10, 200, -2000));
    box->SetRotation(Quaternion::Euler(0, 90, 0));
    // The box is turned and stretched unevenly, so a point drawn without regard to its rotation or
    // scale could land outside it.
    box->SetLocalScale(Vector3(40, 20, 100));
    auto* spawner = box->AddComponent<InsSpaceShips>();
    spawner->SpaceShipGs = {kinds[0], kinds[1], kinds[2]};
    spawner->SpaceShipPar = holder;
    game.RunUntil(game.Now() + 2.9);
    EXPECT_EQ(holder->ChildCount(), before) << "the first spawn comes after 3 s";
    game.RunUntil(game.Now() + 0.2);
    ASSERT_EQ(holder->ChildCount(), 15);
    if (before == 14) {
      const GameObject* ship = holder->Child(14);
      EXPECT_TRUE(ship->Name() == "ShipA(Clone)" || ship->Name() == "ShipB(Clone)" ||
                  ship->Name() == "ShipC(Clone)");
      EXPECT_EQ(ship->LocalRotation(), Quaternion::Identity());
      // Its placement in the holder is the random point of the spawner's box.
      const Vector3 inBox = box->InverseTransformPoint(ship->LocalPosition());
      // In the box's own space each side runs from -0.5 to 0.5; a length of 40 along x therefore
      // means up to 20 either way. The small margin absorbs rounding.
      for (float c : {inBox.x, inBox.y, inBox.z}) EXPECT_LE(std::fabs(c), 0.5f + 1e-4f);
    }
    game.RunUntil(game.Now() + 3);
    EXPECT_EQ(holder->ChildCount(), 15) << "a full holder skips the spawn";
    // Both go before the next case, so that its timing and counts belong to one spawner.
    platform::Destroy(box);
    platform::Destroy(holder);
    game.Frame();
  }
}

TEST_F(SpaceShipTest, SpawnerStopsWithTheLevelOrItsHolder) {
  GameObject* holder = Object("Holder", Vector3::Zero());
  GameObject* box = Object("Spawner", Vector3(0, 200, -2000));
  // The object is switched off before the component is added, so the spawner's clock cannot start
  // until the gate turns it on.
  box->SetActive(false);
  auto* spawner = box->AddComponent<InsSpaceShips>();
  spawner->SpaceShipGs = {bolt, bolt, bolt};
  spawner->SpaceShipPar = holder;
  GameObject* gate = Object("Gate", Vector3::Zero());
  gate->AddComponent<InsSpaceShipsEnable>()->InsSpaceShipsG = box;
  game.Frame();
  EXPECT_TRUE(box->ActiveSelf()) << "switched on by the gate";
  EXPECT_EQ(gate->GetComponent<InsSpaceShipsEnable>(), nullptr);
  game.RunUntil(game.Now() + 6.1);
  // The first ship comes at about 3 s and the second slightly less than 3 s later; a third would
  // not be due until after 8 s.
  EXPECT_EQ(holder->ChildCount(), 2);
  // The interval shrinks by 0.02 each second, so six seconds bring it from 3 to 2.88.
  EXPECT_NEAR(spawner->ins, 3 - 6 * 0.02f, 1e-4f) << "eased once a second";
  platform::Destroy(holder);  // the mother ship's death takes the holder with it
  // The wait is longer than the shortened interval, so at least one spawn time passes without a
  // holder before the level ends as well.
  game.RunUntil(game.Now() + 3.1);
  game.Get<FinishPlane>("LevelController")->ResultV(false);
  game.RunUntil(game.Now() + 6);
  EXPECT_EQ(Count("Bolt(Clone)"), 0);
}

TEST_F(SpaceShipTest, FliesStraightFarOutAndTurnsToThePlayerPastTheLine) {
  struct Case {
    float z;
    bool turns;
  };
  // The turning line lies between these two depths. Five steps carry a ship about 42 units, so the
  // far one ends near -1558 and stays on its side.
  for (const Case c : {Case{-1600, false}, Case{-1400, true}}) {
    SCOPED_TRACE(c.z);
    SpaceShips* ship = Ship(Vector3(300, 100, c.z));
    GameObject* o = ship->gameObject();
    FirstStep();
    for (int step = 0; step < 4; ++step) {
      const Vector3 before = o->Position();
      NextStep();
      const Vector3 moved = o->Position() - before;
      EXPECT_NEAR(moved.Magnitude(), 500.0f / 60, 1e-3f) << "one frame's worth per step";
      const Vector3 toPlayer = (player->Position() - o->Position()).Normalized();
      if (c.turns)
        EXPECT_GT(Vector3::Dot(o->Forward(), toPlayer), 0.9999f);
      else
        EXPECT_EQ(o->Forward(), Vector3::Forward());
    }
    EXPECT_FALSE(ship->Attacking());
    platform::Destroy(o);
  }
}

TEST_F(SpaceShipTest, AttackLineIsDrawnAnewEveryStep) {
  struct Case {
    float z;
    double lo, hi;  // share of ships attacking after their first step
  };
  // At -150 a ship is always within the line and at -650 never. At -300 the random line decides,
  // and 130 to 170 of the 200 ships should attack; the wide band leaves room for chance.
  for (const Case c : {Case{-150, 1.0, 1.0}, Case{-650, 0.0, 0.0}, Case{-300, 0.65, 0.85}}) {
    SCOPED_TRACE(c.z);
    std::vector<SpaceShips*> ships;
    // Facing away from the player, beyond its reach: the first step does not cross a line.
    for (int i = 0; i < 200; ++i)
      ships.push_back(Ship(Vector3(float(i) * 10, 300, c.z), Quaternion::Euler(0, 180, 0)));
    // Just one step is run: the line is drawn again on the next, which would give each ship
    // another chance and blur the share.
    FirstStep();
    int attacking = 0;
    for (SpaceShips* s : ships) attacking += s->Attacking() ? 1 : 0;
    EXPECT_GE(attacking / 200.0, c.lo);
    EXPECT_LE(attacking / 200.0, c.hi);
    for (SpaceShips* s : ships) platform::Destroy(s->gameObject());
    game.Frame();
  }
}

TEST_F(SpaceShipTest, AttackingShipBrakesAndFiresAtThePlayerAhead) {
  SpaceShips* ship = Ship(Vector3(0, 20, -150));
  FirstStep();
  ASSERT_TRUE(ship->Attacking());
  EXPECT_EQ(ship->Speed(), 500) << "the brake starts with the next step";
  NextStep();
  // The brake takes a sixth of the current speed per step, not a fixed amount: 500 falls to about
  // 416.7 and then to about 347.2.
  EXPECT_NEAR(ship->Speed(), 500 * (1 - 10.0f / 60), 1e-2f);
  NextStep();
  EXPECT_NEAR(ship->Speed(), 500 * std::pow(1 - 10.0f / 60, 2), 1e-2f);
  EXPECT_GE(Count("Bolt(Clone)"), 2) << "the player is straight ahead";
}

TEST_F(SpaceShipTest, OnePairOfBoltsPerFifthOfASecond) {
  struct Case {
    double gap;
    int bolts;
  };
  // A second call after 0.1 s falls within the 0.2 s pause and adds nothing, leaving 2 bolts;
  // after 0.25 s it fires again and makes 4.
  for (const Case c : {Case{0.1, 2}, Case{0.25, 4}}) {
    SCOPED_TRACE(c.gap);
    // Far behind the player's back and beyond its own sight: only the calls here fire.
    SpaceShips* ship = Ship(Vector3(0, 500, -5000), Quaternion::Euler(0, 180, 0));
    const int before = Count("Bolt(Clone)");
    ship->atting();
    game.RunUntil(game.Now() + c.gap);
    ship->atting();
    EXPECT_EQ(Count("Bolt(Clone)") - before, c.bolts);
    platform::Destroy(ship->gameObject());
    // Waiting past the bolts' 2 s life clears them before the next case and before the final
    // count.
    game.RunUntil(game.Now() + 2.1);
  }
  EXPECT_EQ(Count("Bolt(Clone)"), 0) << "every bolt goes 2 s after its launch";
}

TEST_F(SpaceShipTest, BoltsLeaveTheMuzzlesTowardsThePlayer) {
  SpaceShips* ship = Ship(Vector3(0, 500, -5000), Quaternion::Euler(0, 180, 0));
  game.Frame();  // started: it knows the player
  ship->atting();
  game.RunFrames(3);
  int checked = 0;
  for (GameObject* o : game.World().Roots()) {
    if (o->Name() != "Bolt(Clone)") continue;
    const Vector3 v = o->GetComponent<platform::Rigidbody>()->Velocity();
    EXPECT_NEAR(v.Magnitude(), 1500 * 0.02f, 1e-3f);
    EXPECT_GT(Vector3::Dot(v.Normalized(), (player->Position() - o->Position()).Normalized()),
              0.999f);
    // The count guards against a loop that finds no bolt and so passes without checking anything.
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

TEST_F(SpaceShipTest, FreezesWhenTheLevelEnds) {
  SpaceShips* ship = Ship(Vector3(0, 100, -1000));
  game.RunUntil(game.Now() + 0.5);
  game.Get<FinishPlane>("LevelController")->ResultV(false);
  // The short wait lets a step already due finish before the resting position is recorded.
  game.RunUntil(game.Now() + 0.1);
  const Vector3 at = ship->gameObject()->Position();
  game.RunUntil(game.Now() + 1);
  EXPECT_EQ(ship->gameObject()->Position(), at);
}

}  // namespace
}  // namespace barrage
