// The player's body on the real game scene: drag-to-aim with its clamp and the laser's slow-down,
// the recoil pushes, the hundred hits and the fall out of the world.
#include <gtest/gtest.h>

#include "level/FinishPlane.h"
#include "player/PlayerScene.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Vector3;
using test::PlayerScene;

// A point on the aiming panel clear of the joystick, the buttons and the weapon list.
constexpr float kAimX = 1300;
constexpr float kAimY = 700;

class AimingTest : public testing::Test {
 protected:
  void SetUp() override { scene.Start(); }

  // One finger drag over the aiming panel by (dx, dy) pixels in `steps` moves.
  void Drag(float dx, float dy, int steps = 4) {
    scene.Down(kAimX, kAimY, 3);
    scene.game.Frame();
    for (int k = 1; k <= steps; ++k) {
      scene.Move(kAimX + dx * k / steps, kAimY + dy * k / steps, 3);
      scene.game.Frame();
    }
    scene.Up(kAimX + dx, kAimY + dy, 3);
    scene.game.Frame();
  }
  float Pitch() { return -scene.Body()->FirstPersonCharacterT->LocalRotation().EulerSigned().x; }
  float Heading() { return scene.Player()->Rotation().EulerAngles().y; }

  PlayerScene scene;
};

TEST_F(AimingTest, DragsTurnTheViewAtThirtyTwoHundredthsOfADegreePerPixelWithinTheClamp) {
  struct Case {
    float dx, dy;
    float pitch;    // up positive
    float heading;  // 180 plus the horizontal drag
  };
  for (const Case& c : {Case{0, 100, 32, 180}, Case{100, 0, 0, 212}, Case{0, 1000, 90, 180},
                        Case{0, -1000, -80, 180}, Case{-50, -50, -16, 164}}) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    scene.Aim()->moveX = 0;
    scene.Aim()->moveY = 0;
    Drag(c.dx, c.dy);
    EXPECT_NEAR(scene.Aim()->moveX, c.pitch, 1e-3);
    EXPECT_NEAR(Pitch(), c.pitch, 1e-2);
    EXPECT_NEAR(Heading(), c.heading, 1e-2);
  }
}

TEST_F(AimingTest, ClampHoldsWhileTheFingerKeepsGoingAndComesBackAtOnce) {
  Drag(0, 400);  // 128 degrees asked, 90 kept
  EXPECT_FLOAT_EQ(scene.Aim()->moveX, 90);
  Drag(0, -10);
  EXPECT_NEAR(scene.Aim()->moveX, 86.8f, 1e-3) << "no slack above the clamp";
}

TEST_F(AimingTest, WhileTheLaserFiresTheSameDragTurnsAFifthAsFar) {
  scene.Aim()->LaserFire(true);
  Drag(0, 100);
  EXPECT_NEAR(scene.Aim()->moveX, 6.4f, 1e-3);
  scene.Aim()->LaserFire(false);
  Drag(0, 100);
  EXPECT_NEAR(scene.Aim()->moveX, 38.4f, 1e-3);
}

TEST_F(AimingTest,
       RecoilPushesAlongTheBodysForwardAxisAndOnlyBackwardPushesTripleWithAPendingJump) {
  struct Case {
    float s;
    bool jumpPending;
    float firstStep;
  };
  // Speeds are units per second, moved in steps of 0.02 s.
  for (const Case& c : {Case{-3, false, -0.06f}, Case{-3, true, -0.18f}, Case{0.5f, true, 0.01f},
                        Case{-2, true, -0.12f}}) {
    SCOPED_TRACE(testing::Message() << c.s << (c.jumpPending ? " with a pending jump" : ""));
    GameObject* body = scene.Player();
    body->SetPositionAndRotation({0, 1, 0}, platform::Quaternion::Euler(0, 90, 0));
    scene.game.RunFrames(2);
    scene.Mover()->m_Jump = c.jumpPending;
    const Vector3 before = body->Position();
    // A weapon starts the push on itself: it ends with the weapon.
    auto* gun = scene.Controller()->BarrelG->Components().front().get();
    gun->StartCoroutine(scene.Body()->Thrusting(c.s));
    const Vector3 moved = body->Position() - before;
    EXPECT_NEAR(Vector3::Dot(moved, body->Forward()), c.firstStep, 1e-4)
        << "the first step runs at once";
    EXPECT_NEAR(moved.y, 0, 1e-5);
    scene.Mover()->m_Jump = false;
    scene.game.RunUntil(scene.game.Now() + 0.5);
    const float total = Vector3::Dot(body->Position() - before, body->Forward());
    EXPECT_GT(std::abs(total), std::abs(c.firstStep) * 5)
        << "the push dies down over several steps";
    EXPECT_LT(std::abs(total), std::abs(c.firstStep) * 30)
        << "a kick, not a flight across the level";
    gun->StopAllCoroutines();
  }
}

TEST_F(AimingTest, TheHundredthHitLosesTheLevel) {
  FPSPlayer* body = scene.Body();
  ASSERT_TRUE(FinishPlane::isRuning);
  for (int i = 0; i < 99; ++i) body->hiting(1);
  scene.game.Frame();
  EXPECT_EQ(body->left, 1);
  EXPECT_TRUE(FinishPlane::isRuning);
  body->hiting(1);
  EXPECT_EQ(body->left, 0);
  EXPECT_FALSE(FinishPlane::isRuning) << "lost";
  body->hiting(1);
  EXPECT_EQ(body->left, -1) << "later hits still count, the level result stays";
}

TEST_F(AimingTest, FallingBelowHeightOneLosesTheLevelAtTheNextSecondsCheck) {
  // Standing on the ground keeps the level going.
  scene.game.RunUntil(scene.game.Now() + 2.5);
  ASSERT_TRUE(FinishPlane::isRuning);
  EXPECT_GT(scene.Player()->Position().y, 1.0f);
  // Off the edge of the ground the body drops below 1 and the next check loses the level.
  scene.Player()->SetPosition({1500, 1.2f, 1500});
  scene.game.RunUntil(scene.game.Now() + 1.05);
  EXPECT_LT(scene.Player()->Position().y, 1.0f);
  EXPECT_FALSE(FinishPlane::isRuning);
}

TEST_F(AimingTest, FallCheckComesOnceASecondFromTheBodysStart) {
  // The body started with the scene at time 0: checks at 1, 2, 3 ... seconds. The controller
  // is switched off so the body stays where it is put.
  scene.game.RunUntil(2.01);
  scene.Mover()->SetEnabled(false);
  scene.Player()->SetPosition({0, 0.99f, 0});
  scene.game.RunUntil(2.99);
  EXPECT_TRUE(FinishPlane::isRuning) << "no check between 2 and 3 s";
  scene.game.RunUntil(3.01);
  EXPECT_FALSE(FinishPlane::isRuning) << "at 0.99 the check at 3 s loses the level";
}

}  // namespace
}  // namespace barrage
