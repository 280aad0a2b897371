// The capsule mover: standing on ground, walls, steps and slopes, hits and pushes, recovery.
#include <cmath>

#include "PhysicsFixture.h"

namespace platform::testing {
namespace {

// Pushes the bodies it walks into along the move, at the touch point, unless it stands on them.
class Pusher : public Component {
 public:
  int pushes = 0;
  void OnControllerColliderHit(const ControllerHit& hit) override {
    if (hit.controller->Flags() == CollisionFlags::Below) return;
    if (!hit.rigidbody || hit.rigidbody->IsKinematic()) return;
    hit.rigidbody->AddForceAtPosition(hit.moveDirection * 2, hit.point, ForceMode::Impulse);
    ++pushes;
  }
  static void Describe(ClassBuilder<Pusher>&) {}
};

class ControllerTest : public PhysicsTest {
 protected:
  GameObject* player = nullptr;
  CharacterController* cc = nullptr;
  Listener* heard = nullptr;

  // Radius 0.5, height 2, skin 0.08, step 0.3, slope 45; centre at `at`.
  void MakePlayer(const Vector3& at) {
    player = world.CreateObject("player");
    player->SetTag("Player");
    player->SetPosition(at);
    cc = player->AddComponent<CharacterController>();
    heard = player->AddComponent<Listener>();
  }
  // Moves `times` times by `step`, one fixed step each (so contacts are dispatched).
  void Walk(const Vector3& step, int times) {
    for (int i = 0; i < times; ++i) {
      cc->Move(step);
      Steps(1);
    }
  }
  static constexpr float kRestY = 1 + 0.08f;  // centre height standing on y = 0
};

TEST_F(ControllerTest, FallsOntoTheGroundAndStandsOnItGrounded) {
  Ground();
  MakePlayer({0, 3, 0});
  cc->Move({0, -0.5f, 0});
  EXPECT_FALSE(cc->IsGrounded());
  EXPECT_NEAR(player->Position().y, 2.5f, 1e-4f);
  Walk({0, -0.5f, 0}, 6);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_EQ(cc->Flags(), CollisionFlags::Below);
  EXPECT_NEAR(player->Position().y, kRestY, 2e-3f);
  // Standing still with a small downward push stays grounded and does not sink.
  Walk({0, -0.01f, 0}, 20);
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(player->Position().y, kRestY, 2e-3f);
  ASSERT_FALSE(heard->hits.empty());
  EXPECT_EQ(heard->hits.back().gameObject->Name(), "Ground");
  EXPECT_NEAR(heard->hits.back().normal.y, 1, 1e-3f);
  // Stepping off into the air is no longer grounded.
  cc->Move({0, 0.5f, 0});
  EXPECT_FALSE(cc->IsGrounded());
}

TEST_F(ControllerTest, CeilingStopsARiseAndReportsAbove) {
  Ground();
  Box("ceiling", {0, 3.5f, 0}, {10, 1, 10});  // underside at 3
  MakePlayer({0, kRestY, 0});
  cc->Move({0, -0.1f, 0});
  ASSERT_TRUE(cc->IsGrounded());
  cc->Move({0, 5, 0});
  EXPECT_EQ(cc->Flags(), CollisionFlags::Above);
  EXPECT_NEAR(player->Position().y, 3 - 1 - 0.08f, 2e-3f);
  EXPECT_FALSE(cc->IsGrounded());
}

TEST_F(ControllerTest, WallStopsItAndItSlidesAlong) {
  Ground();
  Box("wall", {3.5f, 2, 0}, {1, 4, 40});  // face at x = 3
  MakePlayer({0, kRestY, 0});
  Walk({0.2f, -0.1f, 0}, 30);
  EXPECT_NEAR(player->Position().x, 3 - 0.5f - 0.08f, 2e-3f);
  EXPECT_TRUE(Any(cc->Flags() & CollisionFlags::Sides));
  EXPECT_TRUE(cc->IsGrounded());
  EXPECT_NEAR(player->Position().y, kRestY, 2e-3f);
  // Into the wall at 45 degrees: blocked across, the along part goes on.
  const float z0 = player->Position().z;
  Walk({0.1f, -0.1f, 0.1f}, 20);
  EXPECT_NEAR(player->Position().x, 3 - 0.5f - 0.08f, 2e-3f);
  EXPECT_NEAR(player->Position().z - z0, 2, 0.05f);
  EXPECT_NEAR(cc->Velocity().z, 0.1f / 0.02f, 0.3f);
}

TEST_F(ControllerTest, ClimbsAStepBelowTheOffsetButNotAHigherOne) {
  Ground();
  Box("lowStep", {3, 0.1f, 0}, {2, 0.2f, 2});     // top at 0.2
  Box("highStep", {3, 0.25f, 10}, {2, 0.5f, 2});  // top at 0.5
  MakePlayer({0, kRestY, 0});
  Walk({0.1f, -0.1f, 0}, 30);
  EXPECT_NEAR(player->Position().y, 0.2f + kRestY, 5e-3f);
  EXPECT_GT(player->Position().x, 2.5f);
  MakePlayer({0, kRestY, 10});
  Walk({0.1f, -0.1f, 0}, 30);
  EXPECT_NEAR(player->Position().y, kRestY, 5e-3f);
  // Held skinWidth from the step's top edge, which the bottom cap (centre 0.58 up) meets.
  EXPECT_NEAR(player->Position().x, 2 - std::sqrt(0.58f * 0.58f - 0.08f * 0.08f), 2e-3f);
}

struct SlopeCase {
  float degrees;
  bool climbs;
};

class Slopes : public ControllerTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(Slopes, AreClimbedOnlyUpToTheSlopeLimit) {
  Ground();
  // A long ramp rising towards +x from x = 2.
  const float a = GetParam().degrees * kDeg2Rad;
  GameObject* ramp = Box("ramp", {0, 0, 0}, {20, 1, 6});
  ramp->SetEulerAngles({0, 0, GetParam().degrees});  // turning about +z lifts the +x end
  const Vector3 lowEnd{2, 0, 0};
  ramp->SetPosition(lowEnd + Vector3{std::cos(a) * 10 + std::sin(a) * 0.5f,
                                     std::sin(a) * 10 - std::cos(a) * 0.5f, 0});
  MakePlayer({0, kRestY, 0});
  Walk({0.1f, -0.2f, 0}, 80);
  if (GetParam().climbs) {
    EXPECT_GT(player->Position().y, kRestY + 1.5f) << "x " << player->Position().x;
    EXPECT_TRUE(cc->IsGrounded());
  } else {
    EXPECT_LT(player->Position().y, kRestY + 0.6f) << "x " << player->Position().x;
    EXPECT_LT(player->Position().x, 3.2f);
  }
}

INSTANTIATE_TEST_SUITE_P(Controller, Slopes,
                         ::testing::Values(SlopeCase{20, true}, SlopeCase{40, true},
                                           SlopeCase{55, false}, SlopeCase{70, false}));

TEST_F(ControllerTest, PushedBodiesAreHitAndMoveAndHearTheContact) {
  Ground();
  GameObject* crate = Box("crate", {2, 0.5f, 0}, {1, 1, 1});
  Body(crate, 1, true);
  auto* onCrate = crate->AddComponent<Listener>();
  Steps(30);
  MakePlayer({0, kRestY, 0});
  ClassRegistry::Register<Pusher>("Pusher");
  auto* pusher = player->AddComponent<Pusher>();
  Walk({0.1f, -0.1f, 0}, 40);
  EXPECT_GT(pusher->pushes, 0);
  EXPECT_GT(crate->Position().x, 2.2f);
  bool hitCrate = false;
  for (const ControllerHit& h : heard->hits) {
    if (h.gameObject->Name() != "crate") continue;
    hitCrate = true;
    EXPECT_EQ(h.rigidbody, crate->GetComponent<Rigidbody>());
    EXPECT_LT(h.normal.x, -0.5f);  // facing back at the capsule
    EXPECT_NEAR(h.moveLength, std::sqrt(0.02f), 1e-4f);
  }
  EXPECT_TRUE(hitCrate);
  // The crate hears of the capsule as of any contact, once.
  int fromPlayer = 0;
  for (const Listener::Contact& c : onCrate->contacts) fromPlayer += c.other == "player";
  EXPECT_EQ(fromPlayer, 1);
}

// A body falling onto the standing capsule's shoulder touches it (a coin dropping onto the
// player is collected); the capsule is not shoved aside by a loose body coming down on it.
TEST_F(ControllerTest, ABodyFallingOntoItsShoulderTouchesItAndDoesNotShoveIt) {
  Ground();
  MakePlayer({0, kRestY, 0});
  Walk({0, -0.05f, 0}, 10);
  GameObject* coin = Sphere("coin", {0, 4, 0.45f}, 0.25f);
  Body(coin, 1, true);
  auto* onCoin = coin->AddComponent<Listener>();
  for (int i = 0; i < 90; ++i) Walk({0, -0.05f, 0}, 1);  // standing still, as the game moves it
  int fromPlayer = 0;
  for (const Listener::Contact& c : onCoin->contacts) fromPlayer += c.other == "player";
  EXPECT_EQ(fromPlayer, 1);
  EXPECT_NEAR(player->Position().z, 0, 0.02f) << "the capsule stays where it stood";
  EXPECT_NEAR(player->Position().x, 0, 0.02f);
}

TEST_F(ControllerTest, StartingInsideGeometryItIsPushedOut) {
  Ground();
  Box("block", {0, 1, 0.5f + 0.5f - 0.3f}, {4, 2, 1});  // reaches 0.3 into the capsule
  MakePlayer({0, kRestY, 0});
  cc->Move({0, -0.05f, 0});
  // The block's near face is at z = 0.2: the capsule (radius 0.5) ends skinWidth clear of it.
  EXPECT_NEAR(player->Position().z, 0.2f - 0.5f - 0.08f, 2e-3f);
  EXPECT_NEAR(player->Position().y, kRestY, 0.02f);
  EXPECT_NEAR(player->Position().x, 0, 1e-3f);
}

TEST_F(ControllerTest, MovingTheTransformTeleportsTheCapsule) {
  Ground();
  Box("wall", {10.5f, 2, 0}, {1, 4, 40});
  MakePlayer({0, kRestY, 0});
  Walk({0, -0.1f, 0}, 2);
  player->SetPosition({8, kRestY, 0});
  Walk({0.5f, -0.1f, 0}, 10);
  EXPECT_NEAR(player->Position().x, 10 - 0.5f - 0.08f, 2e-3f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({9.4f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject.Get(), player);
}

TEST_F(ControllerTest, WalkingIntoATriggerReportsItAndPassesThrough) {
  Ground();
  GameObject* volume = Box("pickupZone", {3, 1, 0}, {1, 2, 1});
  volume->GetComponent<BoxCollider>()->SetTrigger(true);
  auto* onVolume = volume->AddComponent<Listener>();
  MakePlayer({0, kRestY, 0});
  Walk({0.1f, -0.1f, 0}, 40);
  EXPECT_GT(player->Position().x, 3.9f);
  EXPECT_EQ(onVolume->triggers, (std::vector<std::string>{"player"}));
  EXPECT_EQ(heard->triggers, (std::vector<std::string>{"pickupZone"}));
}

}  // namespace
}  // namespace platform::testing
