// Cars and the tractor: the ease-in, the drive on the ground and in the air, the wheels, the
// crash into loose objects, the coast and the stop, the tractor's one resume.
#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "support/GameScene.h"
#include "support/Reflection.h"
#include "targets/AIs.h"
#include "targets/Cars.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;
using test::GameScene;

constexpr double kFrame = 1.0 / 60;
// A stretch of ground far from the level, where nothing but the test's objects stands.
const Vector3 kLane{500, 0, 300};

class CarTest : public testing::Test {
 protected:
  void SetUp() override {
    game.Load();
    game.RunUntil(0.1);
    // The level's own ground does not reach this far: a strip of it under the lane.
    GameObject* ground = game.World().CreateObject("Ground");
    ground->SetTag("Ground");
    ground->SetPosition(kLane + Vector3(0, -0.5f, 0));
    ground->SetLocalScale({800, 1, 800});
    ground->AddComponent<platform::BoxCollider>();
  }
  // A vehicle on the lane facing `yaw`, with a wheel; with a body it meets what stands in its way.
  Cars* Vehicle(const std::string& name, float yaw = 0, float height = 0.6f,
                bool withBody = false) {
    GameObject* o = game.World().CreateObject(name);
    o->SetPosition(kLane + Vector3(0, height, 0));
    o->SetRotation(Quaternion::Euler({0, yaw, 0}));
    if (withBody) {
      o->AddComponent<platform::BoxCollider>()->SetSize({2, 1, 4});
      auto* body = o->AddComponent<platform::Rigidbody>();
      body->SetMass(40);
      body->SetConstraints(platform::RigidbodyConstraints::FreezeRotation);
    }
    o->AddComponent<platform::AudioSource>();
    auto* drive = o->AddComponent<Cars>();
    wheel = game.World().CreateObject("Wheel", o);
    wheel->SetLocalRotation(Quaternion::Euler({0, 180, 0}));
    drive->wheels = {wheel};
    game.Frame();
    startedAt = game.Now();
    return drive;
  }
  // Skips the ease-in: the vehicle drives at full speed from now on.
  static void AtFullSpeed(Cars* drive) {
    drive->isStarting = false;
    drive->speed = Cars::kFullSpeed;
  }
  // Something in the vehicle's way, `ahead` units along its path (its negative forward axis).
  GameObject* Obstacle(const Cars* drive, float ahead, const std::string& tag = "Dynamics") {
    GameObject* o = game.World().CreateObject("Obstacle");
    o->SetTag(tag);
    const GameObject* v = drive->gameObject();
    o->SetPosition(v->Position() - v->Forward() * ahead);
    o->AddComponent<platform::BoxCollider>();
    o->AddComponent<platform::Rigidbody>();
    return o;
  }
  // Runs frames until the condition holds or `seconds` have gone by; returns whether it held.
  template <class F>
  bool RunUntilTrue(F condition, double seconds) {
    const double end = game.Now() + seconds;
    while (game.Now() < end) {
      game.Frame();
      if (condition()) return true;
    }
    return false;
  }
  float Pitch(const Cars* drive) const {
    return drive->gameObject()->GetComponent<platform::AudioSource>()->pitch;
  }

  GameScene game;
  GameObject* wheel = nullptr;
  double startedAt = 0;
};

TEST(CarsFieldsTest, EveryFieldUnderItsNameInOrderWithItsStartValue) {
  const platform::ClassInfo& info = platform::ClassRegistry::Of<Cars>();
  EXPECT_EQ(testsupport::FieldNames(info),
            (std::vector<std::string>{"inertia", "minSpeed", "wheels", "isStarting", "isRun",
                                      "speed", "isSet"}));
  const Cars fresh;
  const testsupport::NoNames names;
  const struct {
    const char* field;
    platform::Json value;
  } starts[] = {{"inertia", 2.6f}, {"minSpeed", 0.0}, {"isStarting", true},
                {"isRun", true},   {"speed", -1.0},   {"isSet", false}};
  for (const auto& s : starts) {
    SCOPED_TRACE(s.field);
    EXPECT_EQ(info.FindField(s.field)->dump(fresh, names), s.value);
  }
  for (const char* content : {"inertia", "minSpeed", "wheels"})
    EXPECT_TRUE(info.FindField(content)->content) << content << " is scene data";
  EXPECT_NE(info.FindOperation("pitchSet"), nullptr) << "reached as a delayed call by name";
}

TEST_F(CarTest, EasesInForTwoSecondsThenDrivesAtFullSpeedAlongItsNegativeForwardAxis) {
  Cars* drive = Vehicle("Car", 90);  // forward is +x, so it drives towards -x
  EXPECT_FLOAT_EQ(drive->speed, -1 + (-100 + 1) * 2.6f * static_cast<float>(kFrame))
      << "the first step eases at the fixed rate 2.6";
  drive->inertia = 50;  // the ease-in does not use it
  game.RunUntil(startedAt + 1.95);
  EXPECT_TRUE(drive->isStarting);
  EXPECT_LT(drive->speed, -99.0f);
  EXPECT_GT(drive->speed, -100.0f);
  game.RunUntil(startedAt + 2.05);
  EXPECT_FALSE(drive->isStarting);
  EXPECT_EQ(drive->speed, -100) << "exactly full speed once running on the ground";

  const Vector3 before = drive->gameObject()->Position();
  game.Frame();
  const Vector3 moved = drive->gameObject()->Position() - before;
  EXPECT_NEAR(moved.x, -100 * kFrame, 1e-3);
  EXPECT_NEAR(moved.y, 0, 1e-5);
  EXPECT_NEAR(moved.z, 0, 1e-5);
}

TEST_F(CarTest, WheelsTurnAboutTheirOwnRightAxisWithTheSpeed) {
  Cars* drive = Vehicle("Car");
  AtFullSpeed(drive);
  const Quaternion before = wheel->LocalRotation();
  game.Frame();
  const float turn = -100 * static_cast<float>(kFrame) * 10;
  const Quaternion expected = before * Quaternion::Euler({turn, 0, 0});
  EXPECT_LT(Quaternion::Angle(wheel->LocalRotation(), expected), 0.01f);
  EXPECT_NEAR(Quaternion::Angle(wheel->LocalRotation(), before), std::abs(turn), 0.01f);
}

TEST_F(CarTest, RunningInTheAirSlowsTowardsMinSpeedAndLandingGivesFullSpeedAtOnce) {
  struct Case {
    float minSpeed, inertia;
  };
  for (const Case c : {Case{0, 2.6f}, Case{-30, 2.6f}, Case{0, 6}}) {
    SCOPED_TRACE(testing::Message() << c.minSpeed << " " << c.inertia);
    Cars* drive = Vehicle("Car", 0, 10);
    AtFullSpeed(drive);
    drive->minSpeed = c.minSpeed;
    drive->inertia = c.inertia;
    game.Frame();
    const float t = static_cast<float>(kFrame) * c.inertia;
    EXPECT_NEAR(drive->speed, -100 + (c.minSpeed + 100) * t, 1e-3);
    game.RunFrames(30);
    EXPECT_GT(drive->speed, -90.0f);
    EXPECT_TRUE(drive->isRun);
    drive->gameObject()->SetPosition(kLane + Vector3(0, 3.9f, 0));
    game.Frame();
    EXPECT_EQ(drive->speed, -100);
    platform::Destroy(drive->gameObject());
  }
}

TEST_F(CarTest, CrashIntoALooseObjectEndsTheRunAndOtherContactsDoNot) {
  Cars* drive = Vehicle("Car", 0, 0.6f, true);
  AtFullSpeed(drive);
  Obstacle(drive, 8, "Untagged");
  GameObject* crate = Obstacle(drive, 25);
  const Vector3 crateAt = crate->Position();
  ASSERT_TRUE(RunUntilTrue([&] { return !drive->isRun; }, 1.0)) << "never crashed";
  const float travelled = Vector3::Distance(drive->gameObject()->Position(), kLane);
  EXPECT_GT(travelled, 20) << "the untagged obstacle and the ground did not end the run";
  EXPECT_GT(Vector3::Distance(crate->Position(), crateAt), 0.1f) << "the crate is shoved";
  EXPECT_EQ(Pitch(drive), 1) << "only the tractor's engine changes";
  EXPECT_FALSE(drive->IsInvoking("pitchSet"));

  // Coasting towards minSpeed 0 for good: no resume.
  game.RunUntil(game.Now() + 20);
  EXPECT_FALSE(drive->isRun);
  EXPECT_GT(drive->speed, -0.01f);
  EXPECT_NEAR(Vector3::Distance(drive->gameObject()->Position(), kLane) - travelled, 100 / 2.6f, 5)
      << "coasting covers about speed / inertia";
}

TEST_F(CarTest, CrashWhileStartingKeepsSpeedingUpThenCoasts) {
  Cars* drive = Vehicle("Car", 0, 0.6f, true);
  Obstacle(drive, 3);
  ASSERT_TRUE(RunUntilTrue([&] { return !drive->isRun; }, 1.0));
  EXPECT_TRUE(drive->isStarting);
  const float atCrash = drive->speed;
  game.RunUntil(startedAt + 1.9);
  EXPECT_LT(drive->speed, atCrash);
  EXPECT_LT(drive->speed, -99.0f);
  game.RunUntil(startedAt + 2.5);
  EXPECT_GT(drive->speed, -40.0f) << "coasting once the start is over";
}

TEST_F(CarTest, PositiveMinSpeedStopsTheVehicleForGood) {
  Cars* drive = Vehicle("Car");
  AtFullSpeed(drive);
  drive->isRun = false;
  drive->minSpeed = 5;
  game.RunUntil(game.Now() + 3);
  ASSERT_GE(drive->speed, 0) << "crossed 0";
  EXPECT_LT(drive->speed, 1.0f) << "and stopped updating right after";
  const float speed = drive->speed;
  const Vector3 at = drive->gameObject()->Position();
  const Quaternion turned = wheel->LocalRotation();
  drive->isRun = true;  // nothing restarts it, not even running on the ground
  game.RunFrames(30);
  EXPECT_EQ(drive->speed, speed);
  EXPECT_EQ(drive->gameObject()->Position(), at);
  EXPECT_EQ(wheel->LocalRotation(), turned);
}

TEST_F(CarTest, DeathRemovesTheDriveAndTheWreckStandsStill) {
  Cars* drive = Vehicle("Car");
  AtFullSpeed(drive);
  GameObject* car = drive->gameObject();
  car->SetTag("GameController");
  auto* health = car->AddComponent<AIs>();
  game.Frame();
  health->Hiting(100);
  game.Frame();
  EXPECT_EQ(car->GetComponent<Cars>(), nullptr);
  const Vector3 at = car->Position();
  game.RunFrames(10);
  EXPECT_EQ(car->Position(), at);
}

// The tractor: crashes lower its engine pitch a little; 15 s after a crash it runs again.
class TractorTest : public CarTest {
 protected:
  Cars* Tractor() {
    Cars* drive = Vehicle("tractor", 0, 0.6f, true);
    AtFullSpeed(drive);
    drive->minSpeed = -1;  // crawls on, so that a resume shows
    return drive;
  }
  // Puts a loose object in the way and runs until the tractor's engine shows the crash; the
  // object then goes, so that it is met only once.
  double CrashInto(Cars* drive, float ahead) {
    GameObject* obstacle = Obstacle(drive, ahead);
    const float before = Pitch(drive);
    EXPECT_TRUE(RunUntilTrue([&] { return Pitch(drive) < before; }, 2.0)) << "never crashed";
    EXPECT_FALSE(drive->isRun);
    platform::Destroy(obstacle);
    return game.Now();
  }
};

TEST_F(TractorTest, ResumesOnceAtFullPitchAndCoastsForGoodAfterTheNextCrash) {
  Cars* drive = Tractor();
  const double crashed = CrashInto(drive, 10);
  EXPECT_FLOAT_EQ(Pitch(drive), 1 + (0.5f - 1) * 0.02f) << "one step of a fixed step towards 0.5";
  EXPECT_FALSE(drive->isSet);
  game.RunUntil(crashed + 14.95);
  EXPECT_FALSE(drive->isRun);
  EXPECT_GT(drive->speed, -2.0f);
  game.RunUntil(crashed + 15.02);
  EXPECT_TRUE(drive->isRun);
  EXPECT_TRUE(drive->isSet);
  EXPECT_EQ(Pitch(drive), 1);
  game.RunUntil(crashed + 15.05);
  EXPECT_EQ(drive->speed, -100) << "full speed at once on the ground";

  const double again = CrashInto(drive, 6);
  EXPECT_FALSE(drive->IsInvoking("pitchSet")) << "no second resume once it has resumed";
  game.RunUntil(again + 20);
  EXPECT_FALSE(drive->isRun);
  EXPECT_NEAR(drive->speed, -1, 0.01f);
  EXPECT_LT(Pitch(drive), 1);
}

TEST_F(TractorTest, TwoCrashesBeforeTheResumeScheduleTwoResumes) {
  Cars* drive = Tractor();
  const double first = CrashInto(drive, 8);
  const double second = CrashInto(drive, 6);
  ASSERT_LT(second - first, 15);
  const float step = 0.02f;
  const float once = 1 + (0.5f - 1) * step;
  EXPECT_FLOAT_EQ(Pitch(drive), once + (0.5f - once) * step) << "each crash lowers it a little";
  game.RunUntil(first + 15.02);
  EXPECT_TRUE(drive->isSet);
  EXPECT_TRUE(drive->isRun);
  // A crash between the two resumes is undone by the second one.
  drive->isRun = false;
  game.RunUntil(second + 15.02);
  EXPECT_TRUE(drive->isRun);
  EXPECT_EQ(Pitch(drive), 1);
}

TEST_F(TractorTest, OnlyTheObjectNamedTractorResumes) {
  for (const char* name : {"Car", "Tractor", "tractor(Clone)"}) {
    SCOPED_TRACE(name);
    Cars* drive = Vehicle(name, 0, 0.6f, true);
    AtFullSpeed(drive);
    drive->minSpeed = -1;
    Obstacle(drive, 8);
    ASSERT_TRUE(RunUntilTrue([&] { return !drive->isRun; }, 1.0));
    EXPECT_EQ(Pitch(drive), 1);
    game.RunUntil(game.Now() + 15.5);
    EXPECT_FALSE(drive->isRun);
    platform::Destroy(drive->gameObject());
    game.Frame();
  }
}

}  // namespace
}  // namespace barrage
