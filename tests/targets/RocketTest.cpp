// The rocket's blast around it, the loss when the player is inside it, and the laser bolt's wound.
#include "core/Main_Camera.h"
#include "platform/physics/CharacterController.h"
#include "targets/AIs.h"
#include "targets/AirScene.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"
#include "targets/rocket.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Rigidbody;
using platform::Vector3;

class RocketTest : public test::AirScene {
 protected:
  void SetUp() override {
    AirScene::SetUp();
    effect = Object("Blast", Vector3(5000, -900, 5000));
  }
  // A rocket (or a bolt, by its name) overlapping a post it is about to touch.
  GameObject* Rocket(const Vector3& at, const std::string& name = "Rocket(Clone)") {
    GameObject* o = Object(name, at);
    auto* trigger = o->AddComponent<platform::SphereCollider>();
    trigger->SetTrigger(true);
    trigger->SetRadius(0.3f);
    auto* body = o->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    o->AddComponent<rocket>()->explosionEff = effect;
    return o;
  }
  // A body-carrying object of that tag, `distance` from `centre` along x.
  template <class T>
  T* Target(const std::string& tag, const Vector3& centre, float distance) {
    GameObject* o = Object(tag, centre + Vector3(distance, 0, 0));
    o->SetTag(tag);
    o->AddComponent<platform::BoxCollider>();
    o->AddComponent<Rigidbody>()->SetUseGravity(false);
    return o->AddComponent<T>();
  }

  GameObject* effect = nullptr;
};

TEST_F(RocketTest, BlastHitsEverythingWithinFiftyAndPushesWhatHasABody) {
  // Far from the player, high above the ground.
  const Vector3 centre(300, 40, 300);
  Block("Post", centre, Vector3(1, 1, 1));
  auto* nearBox = Target<WoodenBox>("WoodenBox", centre, 30);
  nearBox->life = 100;
  auto* farBox = Target<WoodenBox>("WoodenBox", centre, 52);
  farBox->life = 100;
  auto* drumInside = Target<Drums>("Drums", centre, -40);
  drumInside->life = 150;
  auto* vehicle = Target<AIs>("GameController", centre, 20);
  vehicle->life = 250;
  GameObject* bare = Object("Shell", centre + Vector3(0, 0, 10));  // no body, no component
  bare->SetTag("GameController");
  bare->AddComponent<platform::BoxCollider>();
  GameObject* loose = Object("Loose", centre + Vector3(0, 0, -10));
  loose->SetTag("Dynamics");
  loose->AddComponent<platform::BoxCollider>();
  loose->AddComponent<Rigidbody>()->SetUseGravity(false);
  // A vehicle's health without a body still takes the hit: the rocket spares nothing of that.
  GameObject* still = Object("Still", centre + Vector3(0, 10, 0));
  still->SetTag("GameController");
  still->AddComponent<platform::BoxCollider>();
  auto* stillHealth = still->AddComponent<AIs>();

  const platform::Handle<GameObject> shot(Rocket(centre + Vector3(0, 0.6f, 0)));
  game.Frame();
  ASSERT_TRUE(RunUntilTrue(0.2, [&] { return !shot; })) << "it went off";
  EXPECT_EQ(nearBox->life, 0);
  EXPECT_EQ(farBox->life, 100);
  EXPECT_EQ(drumInside->life, 50);
  EXPECT_EQ(vehicle->life, 150);
  EXPECT_EQ(stillHealth->life, 0);
  EXPECT_FALSE(loose->IsMarkedForRemoval()) << "the rocket does not remove loose objects";
  EXPECT_EQ(Count("Blast(Clone)"), 1);
  EXPECT_TRUE(FinishPlane::isRuning) << "the player is far away";
  game.RunFrames(3);
  EXPECT_LT(loose->GetComponent<Rigidbody>()->Velocity().z, 0) << "pushed away from the centre";
  EXPECT_EQ(farBox->gameObject()->GetComponent<Rigidbody>()->Velocity(), Vector3::Zero());
  EXPECT_EQ(First("Rocket(Clone)"), nullptr) << "removed at once";
  game.RunUntil(game.Now() + 14.8);
  EXPECT_EQ(Count("Blast(Clone)"), 1);
  game.RunUntil(game.Now() + 0.3);
  EXPECT_EQ(Count("Blast(Clone)"), 0) << "the explosion goes after 15 s";
}

TEST_F(RocketTest, TheBlastReachingThePlayerLosesTheLevel) {
  struct Case {
    float gap;  // from the player's collider to the blast's edge; negative reaches into it
    bool lost;
  };
  const float radius = player->GetComponent<platform::CharacterController>()->Radius();
  for (const Case c : {Case{0.5f, false}, Case{-0.2f, true}}) {
    SCOPED_TRACE(c.gap);
    const Vector3 centre = player->Position() + Vector3(0, 0, 50 + radius + c.gap);
    Block("Post", centre, Vector3(1, 1, 1));
    Rocket(centre + Vector3(0, 0.6f, 0));
    game.RunFrames(6);
    EXPECT_EQ(FinishPlane::isRuning, !c.lost);
    if (c.lost) {
      EXPECT_EQ(game.Get<FinishPlane>("LevelController")->lossCause, LossCause::Rocket);
      EXPECT_EQ(game.TextAt("Canvas/ResultUI(Clone)/Reason"), "Caught in a rocket blast");
    }
  }
}

TEST_F(RocketTest, IgnoresItsHelicopterAndExplodesOnceWhenTouchingTwoThings) {
  const Vector3 at(300, 40, 300);
  Block("Helicopters", at, Vector3(4, 4, 4));
  GameObject* shot = Rocket(at);
  game.RunFrames(6);
  EXPECT_FALSE(shot->IsMarkedForRemoval());
  EXPECT_EQ(Count("Blast(Clone)"), 0);

  const Vector3 elsewhere(-300, 40, 300);
  Block("Post", elsewhere + Vector3(0.4f, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
  Block("Post", elsewhere - Vector3(0.4f, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
  Rocket(elsewhere);
  game.RunFrames(6);
  EXPECT_EQ(Count("Blast(Clone)"), 1);
}

// A bolt wounds only the player it touches: not its ship, a post, the ground, nor several things
// at once; touching the player costs one hit.
TEST_F(RocketTest, BoltWoundsOnlyThePlayerItTouches) {
  const int before = PlayerLeft();
  const Vector3 at(300, 40, 300);
  Block("Post", at, Vector3(0.5f, 0.5f, 0.5f));
  GameObject* bolt = Rocket(at + Vector3(0, 0.4f, 0), "VolumetricLinePrefab(Clone)");
  const Vector3 crowd(-300, 40, 300);
  for (float x : {-0.4f, 0.0f, 0.4f})
    Block("Post", crowd + Vector3(x, 0, 0), Vector3(0.3f, 0.3f, 0.3f));
  Rocket(crowd, "VolumetricLinePrefab(Clone)");
  Block("SpaceShip(Clone)", Vector3(200, 60, -300), Vector3(4, 2, 6));
  Rocket(Vector3(200, 60, -300), "VolumetricLinePrefab(Clone)");
  Rocket(Vector3(100, 0.1f, 100), "VolumetricLinePrefab(Clone)");  // in the ground
  game.RunFrames(6);
  EXPECT_EQ(PlayerLeft(), before) << "nothing of that is the player";
  EXPECT_FALSE(bolt->IsMarkedForRemoval()) << "the bolt's timer removes it, not its touch";

  Rocket(player->Position(), "VolumetricLinePrefab(Clone)");
  game.RunFrames(6);
  EXPECT_EQ(PlayerLeft(), before - 1);
  EXPECT_EQ(Count("Blast(Clone)"), 0);
  EXPECT_TRUE(FinishPlane::isRuning);
}

}  // namespace
}  // namespace barrage
