// Rigid bodies: force modes, the explosion push, drag, freezes, and transforms kept in step.
#include <cmath>

#include "PhysicsFixture.h"

namespace platform::testing {
namespace {

// Checks rigid bodies against values worked out by hand: velocities from forces and explosions,
// drag, constraints, and objects and bodies following each other. A test places boxes, gives them
// bodies, acts on them and advances steps of 0.02 s, then compares positions or velocities within
// a tolerance. Impulses and velocity changes show at once, while forces and accelerations show
// after the next step, which decides where a test may read. Bodies are free of gravity unless it
// is switched on, so a velocity otherwise stays as it was set.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  Vector3 atOnce;     // velocity right after the call
  Vector3 afterStep;  // velocity after the next step, and every step after it
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

// Reads the velocity three times: at once, after one step and after three more. The last read
// catches a force that isn't cleared after its step, which would keep adding 0.1 a step in the
// Force case.
TEST_P(ForceModes, ChangeVelocityOnceByTheirRule) {
  const ForceCase& c = GetParam();
  Rigidbody* rb = Body(Box("b", {0, 10, 0}, {1, 1, 1}), 2);
  Steps(1);
  rb->AddForce({10, 0, -4}, c.mode);
  ExpectNear(rb->Velocity(), c.atOnce);
  Steps(1);
  ExpectNear(rb->Velocity(), c.afterStep);
  Steps(3);
  ExpectNear(rb->Velocity(), c.afterStep);
}

// Mass 2, force (10, 0, -4), one step of 0.02 s.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ForceModes,
    ::testing::Values(
        ForceCase{"Force", ForceMode::Force, {0, 0, 0}, {0.1f, 0, -0.04f}},
        ForceCase{"Acceleration", ForceMode::Acceleration, {0, 0, 0}, {0.2f, 0, -0.08f}},
        ForceCase{"Impulse", ForceMode::Impulse, {5, 0, -2}, {5, 0, -2}},
        ForceCase{"VelocityChange", ForceMode::VelocityChange, {10, 0, -4}, {10, 0, -4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RelativeForceActsAlongTheObjectsOwnAxes) {
  GameObject* o = Box("b", {0, 0, 0}, {1, 1, 1});
  o->SetEulerAngles({0, 90, 0});  // its forward is world +x
  Rigidbody* rb = Body(o);
  // VelocityChange keeps mass and step length out of the result, leaving just the turn from local
  // +z to world +x.
  rb->AddRelativeForce({0, 0, 3}, ForceMode::VelocityChange);
  ExpectNear(rb->Velocity(), {3, 0, 0});
}

TEST_F(PhysicsTest, GravityFollowsTheWorldSettingAndTheBodysSwitch) {
  Rigidbody* falling = Body(Box("a", {0, 50, 0}, {1, 1, 1}), 1, true);
  Rigidbody* floating = Body(Box("b", {10, 50, 0}, {1, 1, 1}), 1, false);
  Steps(10);
  EXPECT_NEAR(falling->Velocity().y, -9.81f * 0.2f, 1e-3f);
  EXPECT_EQ(floating->Velocity().y, 0);
  // The new gravity applies from the next step and the speed already gained stays: -1.962 after
  // ten steps, then -0.4 more.
  Physics::SetGravity({0, -20, 0});
  Steps(1);
  EXPECT_NEAR(falling->Velocity().y, -9.81f * 0.2f - 20 * 0.02f, 1e-3f);
}

struct ExplosionCase {
  const char* name;
  Vector3 bodyAt;
  // Shifts the centre the push points away from by minus this amount in y: -1 raises it to y = 1.
  // The fall-off is still measured from the real centre.
  float upwardsModifier;
  ForceMode mode;
  Vector3 velocity;  // after one step (force modes) or at once (impulse)
};

class ExplosionPush : public PhysicsTest, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionPush, FallsOffLinearlyAndStopsAtTheRadius) {
  const ExplosionCase& c = GetParam();
  Rigidbody* rb = Body(Box("b", c.bodyAt, {1, 1, 1}), 1);
  Steps(1);
  rb->AddExplosionForce(100, {0, 0, 0}, 10, c.upwardsModifier, c.mode);
  // A force shows in the velocity only after a step, whereas an impulse can be read straight away.
  if (c.mode == ForceMode::Force) Steps(1);
  ExpectNear(rb->Velocity(), c.velocity);
}

// Strength 100, centre at the origin, radius 10, mass 1: a force gives 100·(1 − d/10)·0.02.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ExplosionPush,
    ::testing::Values(
        ExplosionCase{"AtCentreNoModifier", {0, 0, 0}, 0, ForceMode::Force, {0, 0, 0}},
        ExplosionCase{"AtCentreModifierDown", {0, 0, 0}, -1, ForceMode::Force, {0, -2, 0}},
        ExplosionCase{"HalfRadius", {5, 0, 0}, 0, ForceMode::Force, {1, 0, 0}},
        ExplosionCase{
            "HalfRadiusModifier", {5, 0, 0}, -1, ForceMode::Force, {0.98058f, -0.19612f, 0}},
        ExplosionCase{"AboveRaisedCentre", {0, 2.5f, 0}, -1, ForceMode::Force, {0, 1.5f, 0}},
        ExplosionCase{"HalfRadiusImpulse", {0, 0, -5}, 0, ForceMode::Impulse, {0, 0, -50}},
        ExplosionCase{"AtRadius", {10, 0, 0}, 0, ForceMode::Force, {0, 0, 0}},
        ExplosionCase{"Beyond", {0, 10.5f, 0}, -1, ForceMode::Impulse, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ExplosionPushAimsAtTheCentreOfMassOfACompoundBody) {
  // Two equal boxes at x = 4 and x = 6 under one body: its centre of mass is at x = 5.
  GameObject* root = world.CreateObject("root");
  for (const float x : {4.0f, 6.0f}) {
    GameObject* part = world.CreateObject("part", root);
    part->SetLocalPosition({x, 0, 0});
    part->AddComponent<BoxCollider>();
  }
  Rigidbody* rb = Body(root);
  ExpectNear(rb->WorldCenterOfMass(), {5, 0, 0});
  // The root's origin lies on the explosion's centre, where there would be no direction to push
  // in. From the centre of mass the distance is 5, so 100 · (1 − 5/10) = 50 along +x.
  rb->AddExplosionForce(100, {0, 0, 0}, 10, 0, ForceMode::Impulse);
  ExpectNear(rb->Velocity(), {50, 0, 0});
}

struct DragCase {
  float drag;
  float speedAfterTenSteps;  // 5·max(0, 1 − drag·0.02)^10
};

class Drag : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

// The factor per step is 1 − drag · 0.02, so drag 10 leaves 0.8 each step and drag 50 stops the
// body in one. At 80 it would be −0.6 without the lower limit of 0, leaving about 0.03 after ten
// steps, more than the tolerance.
TEST_P(Drag, ScalesVelocityEveryStep) {
  Rigidbody* rb = Body(Box("b", {0, 0, 0}, {1, 1, 1}));
  rb->SetDrag(GetParam().drag);
  rb->SetVelocity({5, 0, 0});
  Steps(10);
  EXPECT_NEAR(rb->Velocity().x, GetParam().speedAfterTenSteps, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, Drag,
                         ::testing::Values(DragCase{0, 5}, DragCase{1, 5 * 0.8170728f},
                                           DragCase{10, 5 * 0.1073742f}, DragCase{50, 0},
                                           DragCase{80, 0}));

TEST_F(PhysicsTest, DragOf50StopsABodySlidingOnTheGround) {
  Ground();
  GameObject* coin = Box("coin", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
  Rigidbody* rb = Body(coin, 1, true);
  // Lets the coin settle on the ground before it is set sliding.
  Steps(20);
  rb->SetVelocity({8, 0, 0});
  Steps(2);
  const float slidingAt = coin->Position().x;
  EXPECT_GT(slidingAt, 0.2f);  // still sliding with the usual drag
  rb->SetDrag(50);
  // One step at 8 units a second would cover 0.16; the 0.01 limit below demands that drag cancels
  // the speed before the body moves.
  Steps(1);
  const float stoppedAt = coin->Position().x;
  EXPECT_LT(stoppedAt - slidingAt, 0.01f);
  // The longer run shows that the coin neither creeps on nor sinks into the ground while drag
  // holds it.
  Steps(25);
  EXPECT_NEAR(coin->Position().x, stoppedAt, 1e-3f);
  EXPECT_NEAR(coin->Position().y, 0.25f, 0.02f);
  EXPECT_LT(rb->Velocity().Magnitude(), 1e-3f);
}

TEST_F(PhysicsTest, FrozenPositionHoldsAgainstGravityForcesAndPushes) {
  Rigidbody* rb = Body(Box("burnt", {3, 20, 0}, {1, 1, 1}), 1, true);
  Steps(5);
  rb->SetConstraints(RigidbodyConstraints::FreezePosition);
  // Read after the fall and the freeze, so it is the place where the body was caught, not where it
  // started.
  const Vector3 held = rb->gameObject()->Position();
  rb->AddForce({0, 0, 500});
  rb->AddForce({100, 0, 0}, ForceMode::Impulse);
  rb->AddExplosionForce(10000, held + Vector3{0, -1, 0}, 70, -1);
  rb->SetVelocity({3, 3, 3});
  // The one push here that may have an effect, since the freeze covers position only. At 5 radians
  // a second for 0.6 s the turn is far above the 10 degrees asked for.
  rb->AddTorque({0, 5, 0}, ForceMode::VelocityChange);
  Steps(30);
  ExpectNear(rb->gameObject()->Position(), held);
  ExpectNear(rb->Velocity(), {0, 0, 0});
  // Rotation stays free.
  EXPECT_GT(Quaternion::Angle(rb->gameObject()->Rotation(), Quaternion::Identity()), 10.0f);
}

TEST_F(PhysicsTest, OneFrozenAxisLeavesTheOthersFree) {
  Rigidbody* rb = Body(Box("b", {0, 20, 0}, {1, 1, 1}), 1, true);
  rb->SetConstraints(RigidbodyConstraints::FreezePositionY);
  rb->AddForce({2, 7, 0}, ForceMode::VelocityChange);
  Steps(10);
  // Neither gravity nor the upward 7 may move y, while x runs on at 2 units a second for 0.2 s.
  EXPECT_NEAR(rb->gameObject()->Position().y, 20, 1e-4f);
  EXPECT_NEAR(rb->gameObject()->Position().x, 2 * 0.2f, 1e-3f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
  GameObject* o = Box("b", {0, 0, 0}, {1, 1, 1});
  Rigidbody* rb = Body(o);
  rb->SetVelocity({0, 0, 10});
  Steps(2);
  o->SetPosition({100, 5, 0});
  // The body follows the transform before any step has run.
  ExpectNear(rb->WorldCenterOfMass(), {100, 5, 0});
  Steps(1);
  // The new position replaces the old one whole, including the z gained in the first two steps;
  // the kept velocity then adds 10 · 0.02 = 0.2.
  ExpectNear(o->Position(), {100, 5, 0.2f});
  ExpectNear(rb->Velocity(), {0, 0, 10});
}

// A heavy body that game code slides along by its transform, the way a car drives, shoves a light
// box it runs into: the box keeps sliding after the mover stops, instead of only being squeezed
// aside. A mover stopped by a wall does not spring back from it.
TEST_F(PhysicsTest, ABodySlidByItsTransformShovesWhatItRunsInto) {
  // The faces start 1 unit apart (0.5 and 1.5), so the first half of the ten moves only closes the
  // gap. There is no ground or gravity, so nothing slows the crate after the shove.
  GameObject* mover = Box("mover", {0, 0.5f, 0}, {1, 1, 1});
  Rigidbody* heavy = Body(mover, 40);
  GameObject* crate = Box("crate", {2, 0.5f, 0}, {1, 1, 1});
  Body(crate, 1);
  for (int i = 0; i < 10; ++i) {  // 10 units a second for 0.2 s, into the crate
    // Starts from the position the last step left, so any push back by a contact is kept.
    mover->SetPosition(mover->Position() + Vector3{0.2f, 0, 0});
    Steps(1);
  }
  const float stoppedAt = mover->Position().x;
  // Stops the mover, so the crate's further way can only come from speed it was given during the
  // contact.
  heavy->SetVelocity({0, 0, 0});
  Steps(25);
  EXPECT_GT(crate->Position().x - stoppedAt, 3.0f)
      << "the crate was shoved on, not just pushed aside";
  EXPECT_GT(crate->GetComponent<Rigidbody>()->Velocity().x, 5.0f);

  // Its near face is at x = 9.5 and the mover's front starts at 8.5, so ten moves of 0.2 try to go
  // 1 unit into it. Placed at z = 5, it is clear of the crate's path.
  GameObject* wall = Box("wall", {10, 0.5f, 5}, {1, 4, 4});  // no body: it does not move
  mover->SetPosition({8, 0.5f, 5});
  Steps(1);
  for (int i = 0; i < 10; ++i) {
    mover->SetPosition(mover->Position() + Vector3{0.2f, 0, 0});
    Steps(1);
  }
  EXPECT_GE(heavy->Velocity().x, -0.01f) << "no spring back from the wall";
  EXPECT_LT(mover->Position().x, wall->Position().x) << "the mover is not through the wall";
}

TEST_F(PhysicsTest, BodyMotionMovesTheObjectAndItsChildren) {
  GameObject* o = Box("b", {0, 0, 0}, {1, 1, 1});
  GameObject* child = world.CreateObject("child", o);
  child->SetLocalPosition({0, 2, 0});
  Rigidbody* rb = Body(o);
  rb->SetVelocity({5, 0, 0});
  rb->SetAngularVelocity({0, 0, 0});
  Steps(10);
  // 5 units a second for 0.2 s is 1 unit; the child has no body and moves purely as part of the
  // object.
  ExpectNear(o->Position(), {1, 0, 0});
  ExpectNear(child->Position(), {1, 2, 0});
}

TEST_F(PhysicsTest, ABodyWhoseColliderIsOffCentreTurnsAboutThatCentre) {
  // The collider sits 2 units to the side: spinning about it moves the object's origin.
  GameObject* o = world.CreateObject("b");
  o->AddComponent<BoxCollider>()->SetCenter({2, 0, 0});
  Rigidbody* rb = Body(o);
  ExpectNear(rb->WorldCenterOfMass(), {2, 0, 0});
  rb->SetAngularVelocity({0, kPi / 2, 0});  // a quarter turn a second about +y
  Steps(50);
  // The centre of mass must stay put while the origin circles it at distance 2. A quarter turn
  // takes the origin from (0, 0, 0) to about (2, 0, 2), some 2.83 away, so the check for more than
  // 2 leaves room.
  ExpectNear(rb->WorldCenterOfMass(), {2, 0, 0}, 1e-3f);
  EXPECT_NEAR(Vector3::Distance(o->Position(), {2, 0, 0}), 2, 1e-3f);
  EXPECT_GT(Vector3::Distance(o->Position(), {0, 0, 0}), 2);
}

TEST_F(PhysicsTest, KinematicBodyIgnoresGravityAndForcesButFollowsItsTransform) {
  GameObject* o = Box("platform", {0, 5, 0}, {4, 1, 4});
  Rigidbody* rb = Body(o, 1, true);
  rb->SetKinematic(true);
  // Gravity is switched on as well, so both must be ignored for the position to hold.
  rb->AddForce({0, 100, 0}, ForceMode::Impulse);
  Steps(10);
  ExpectNear(o->Position(), {0, 5, 0});
  // The move has to survive the step: the body takes the transform's place and doesn't write its
  // old one back.
  o->SetPosition({0, 8, 0});
  Steps(1);
  ExpectNear(o->Position(), {0, 8, 0});
  ExpectNear(rb->WorldCenterOfMass(), {0, 8, 0});
}

TEST_F(PhysicsTest, CompoundBodyLosesAPartThenItsBodyAndTheRestCarriesOn) {
  GameObject* root = world.CreateObject("root");
  root->SetPosition({0, 10, 0});
  GameObject* left = world.CreateObject("left", root);
  left->SetLocalPosition({-2, 0, 0});
  auto* leftBox = left->AddComponent<BoxCollider>();
  GameObject* right = world.CreateObject("right", root);
  right->SetLocalPosition({2, 0, 0});
  right->AddComponent<BoxCollider>();
  Rigidbody* rb = Body(root);
  rb->SetVelocity({0, -5, 0});
  Steps(2);
  // Switching the collider off takes it out of raycasts at once, with no step between. The body
  // keeps its velocity while its shape and centre of mass change.
  leftBox->SetEnabled(false);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({-2, 20, 0}, {0, -1, 0}, hit));
  ASSERT_TRUE(Physics::Raycast({2, 20, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.rigidbody.Get(), rb);
  EXPECT_NEAR(rb->WorldCenterOfMass().x, 2, 1e-4f);  // the centre of mass moved to the part left
  Steps(2);
  // Four steps have run in all, so 0.08 s at 5 units a second.
  EXPECT_NEAR(root->Position().y, 10 - 5 * 0.08f, 1e-3f);
  EXPECT_NEAR(rb->Velocity().y, -5, 1e-3f);
  // Without its body the remaining collider stays where it is, as a static one.
  world.Destroy(rb);
  Steps(1);
  // Read one step after the removal was asked for, so it has taken effect; from here on the height
  // must stay exactly the same.
  const float y = root->Position().y;
  Steps(5);
  EXPECT_EQ(root->Position().y, y);
  ASSERT_TRUE(Physics::Raycast({2, 20, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject.Get(), right);
  EXPECT_FALSE(hit.rigidbody);
}

TEST_F(PhysicsTest, DynamicBoxComesToRestOnTheGround) {
  Ground();
  GameObject* box = Box("box", {0, 3, 0}, {1, 1, 1});
  Body(box, 1, true);
  // Three seconds: the fall of 2.5 units takes about 0.7 s, and the rest is for settling. The
  // centre of a unit box on the ground is at 0.5.
  Steps(150);
  EXPECT_NEAR(box->Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(box->Position().x, 0, 0.01f);
}

TEST_F(PhysicsTest, InactiveObjectsLeaveTheSimulationAndComeBack) {
  GameObject* o = Box("b", {0, 10, 0}, {1, 1, 1});
  Rigidbody* rb = Body(o, 1, true);
  EXPECT_EQ(physics.BodyCount(), 1);
  // The body leaves the simulation at once, as the count shows, and steps run while it is away
  // must not make it fall.
  o->SetActive(false);
  EXPECT_EQ(physics.BodyCount(), 0);
  Steps(10);
  ExpectNear(o->Position(), {0, 10, 0});
  o->SetActive(true);
  EXPECT_EQ(physics.BodyCount(), 1);
  // Gravity acts again after the return, so the same component is back in the simulation, not just
  // counted.
  Steps(10);
  EXPECT_LT(o->Position().y, 10);
  EXPECT_LT(rb->Velocity().y, 0);
}

}  // namespace
}  // namespace platform::testing
