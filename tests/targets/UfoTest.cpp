// Small UFOs: the glide over the player, the catch and the loss one second later, and what stops
// it: a roof, the UFO's death, the level's end. And the group's release.
#include "platform/anim/Animator.h"
#include "targets/AIs.h"
#include "targets/AirScene.h"
#include "targets/Ufo_1sExe.h"
#include "targets/ufo_1.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Vector3;

// A UFO is built under a rig at the origin with its beam switched off, and the tests follow it by
// position and by whether that beam has come on. The hunt glides towards the player until a look
// downwards meets the player, then the beam lights and a one-second countdown to the loss begins.
// Tests wait for the catch first and then measure time from it, since its exact moment depends on
// the glide. The last test covers the release of a whole group instead.
class UfoTest : public test::AirScene {
 protected:
  ufo_1* Ufo(const Vector3& at) {
    GameObject* rig = Object("UfoRig", Vector3::Zero());
    GameObject* o = Object("ufo_1", at, rig);
    o->SetTag("GameController");
    GameObject* beam = Object("Lightbeam", at + Vector3(0, -5, 0), o);
    // The beam has to start dark, because Caught() takes its being lit as the sign of a catch.
    beam->SetActive(false);
    o->AddComponent<platform::BoxCollider>()->SetSize(Vector3(3, 1, 3));
    o->AddComponent<platform::Animator>();
    // A life of 20 lets a single hit of 20 shoot it down.
    o->AddComponent<AIs>()->life = 20;
    auto* ufo = o->AddComponent<ufo_1>();
    ufo->LightbeamG = beam;
    return ufo;
  }
  bool Caught(const ufo_1* ufo) const { return ufo->LightbeamG->ActiveSelf(); }
};

TEST_F(UfoTest, GlidesAThirdOfTheGapPerStepAtItsOwnHeight) {
  ufo_1* ufo = Ufo(Vector3(30, 40, 80));
  GameObject* o = ufo->gameObject();
  game.Frame();
  EXPECT_EQ(o->GetComponent<platform::Animator>(), nullptr) << "its own animation goes at start";
  const Vector3 target = player->Position();
  Vector3 before = o->Position();
  for (int step = 0; step < 3; ++step) {
    // Waiting for a change of position frees the test from the step's length. With the player at x
    // = 0, for example, x would go from 30 to 20 and then to about 13.3.
    ASSERT_TRUE(RunUntilTrue(0.1, [&] { return o->Position() != before; }));
    const Vector3 now = o->Position();
    EXPECT_NEAR(now.x, before.x + (target.x - before.x) / 3, 1e-3f);
    EXPECT_NEAR(now.z, before.z + (target.z - before.z) / 3, 1e-3f);
    EXPECT_EQ(now.y, 40);
    before = now;
  }
}

TEST_F(UfoTest, CatchingThePlayerLosesTheLevelOneSecondLater) {
  ufo_1* ufo = Ufo(Vector3(30, 40, 80));
  ASSERT_TRUE(RunUntilTrue(3, [&] { return Caught(ufo); }));
  EXPECT_EQ(ufo->hit.gameObject.Get(), player);
  const Vector3 at = ufo->gameObject()->Position();
  // The two waits, 0.95 s and then 0.1 s, enclose the one-second mark from both sides.
  game.RunUntil(game.Now() + 0.95);
  EXPECT_TRUE(FinishPlane::isRuning);
  EXPECT_EQ(ufo->gameObject()->Position(), at) << "it holds still while beaming";
  game.RunUntil(game.Now() + 0.1);
  EXPECT_FALSE(FinishPlane::isRuning);
  EXPECT_EQ(game.Get<FinishPlane>("LevelController")->lossCause, LossCause::UfoBeam);
  EXPECT_EQ(game.TextAt("Canvas/ResultUI(Clone)/Reason"), "Caught in the UFO's beam");
}

TEST_F(UfoTest, ShotDownWithinTheSecondDoesNotLose) {
  ufo_1* ufo = Ufo(Vector3(30, 40, 80));
  GameObject* o = ufo->gameObject();
  ASSERT_TRUE(RunUntilTrue(3, [&] { return Caught(ufo); }));
  game.RunUntil(game.Now() + 0.5);
  EXPECT_TRUE(platform::SendMessage(o, "Hiting", platform::Value{int32_t{20}}));
  // This runs well past the moment when the loss would have come, so a countdown that outlived the
  // UFO would be noticed.
  game.RunUntil(game.Now() + 2);
  EXPECT_TRUE(FinishPlane::isRuning);
}

TEST_F(UfoTest, ARoofOverThePlayerKeepsItHunting) {
  // The slab lies between the UFO's height and the player, so the downward look meets it first.
  Block("Roof", player->Position() + Vector3(0, 4, 0), Vector3(10, 0.5f, 10));
  ufo_1* ufo = Ufo(Vector3(30, 40, 80));
  // Five seconds is more than the three that the other tests allow for a catch in the open.
  game.RunUntil(game.Now() + 5);
  EXPECT_FALSE(Caught(ufo));
  EXPECT_TRUE(FinishPlane::isRuning);
  EXPECT_EQ(ufo->hit.gameObject->Name(), "Roof");
  const Vector3 over = ufo->gameObject()->Position();
  EXPECT_NEAR(over.x, player->Position().x, 0.01f);
  EXPECT_NEAR(over.z, player->Position().z, 0.01f);
}

TEST_F(UfoTest, StopsHuntingOnceTheLevelHasEnded) {
  // It starts far away so that it is still gliding when the level ends; from nearby it might
  // already have stopped for a catch.
  ufo_1* ufo = Ufo(Vector3(300, 40, 800));
  game.RunUntil(game.Now() + 0.2);
  game.Get<FinishPlane>("LevelController")->ResultV(true);
  game.RunUntil(game.Now() + 0.1);
  const Vector3 at = ufo->gameObject()->Position();
  game.RunUntil(game.Now() + 2);
  EXPECT_EQ(ufo->gameObject()->Position(), at);
  EXPECT_FALSE(Caught(ufo));
}

TEST_F(UfoTest, GroupIsReleasedBesideItsStarterKeepingItsPlace) {
  GameObject* level = Object("Level", Vector3(0, 0, 0));
  GameObject* starter = Object("Starter", Vector3(5, 0, 5), level);
  GameObject* store = Object("Store", Vector3(0, 100, 0));
  // The store is 100 units up, so the group's local height is -70. Moving it under the level with
  // its local placement kept would put it at -70 instead of 30.
  GameObject* group = Object("Ufos", Vector3(10, 30, -40), store);
  group->SetActive(false);
  starter->AddComponent<Ufo_1sExe>()->Ufo_1sT = group;
  game.Frame();
  EXPECT_TRUE(group->ActiveSelf());
  EXPECT_EQ(group->Parent(), level);
  EXPECT_EQ(group->Position(), Vector3(10, 30, -40));
  EXPECT_EQ(starter->GetComponent<Ufo_1sExe>(), nullptr);
}

}  // namespace
}  // namespace barrage
