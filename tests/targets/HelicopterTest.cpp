// Helicopters: drops over anything, rockets at the player over nothing, and the loop's end with
// the level.
#include <cmath>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "targets/AIs.h"
#include "targets/AirScene.h"
#include "targets/Helicopters.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

// Each test builds a helicopter by hand from plain objects, lets game time run and judges the
// outcome mainly by counting clones by name. SetUp makes the originals that get cloned,
// Helicopter() wires one machine to its ray and launcher children, and Appearances() turns a
// growing clone count into a list of game times. Position decides whether there is ground below to
// drop on; heading decides whether a rocket leaves. The base scene must be set up first, since the
// objects here are created through it.
class HelicopterTest : public test::AirScene {
 protected:
  void SetUp() override {
    AirScene::SetUp();
    // Plain originals far below the world: what a helicopter clones is all these tests look at.
    crate = Object("Crate", Vector3(5000, -900, 5000));
    // The crate is yawed by 45 degrees and the drum pitched by 90, so a test can tell from a
    // clone's rotation which original it was taken from.
    crate->SetRotation(Quaternion::Euler(0, 45, 0));
    drum = Object("Drum", Vector3(5000, -900, 5000));
    drum->SetRotation(Quaternion::Euler(90, 0, 0));
    missile = Object("Missile", Vector3(5000, -900, 5000));
    auto* body = missile->AddComponent<platform::Rigidbody>();
    // With gravity off, the missile's velocity after launch comes from the push alone and can be
    // compared with an exact figure.
    body->SetUseGravity(false);
    body->SetMass(kMissileMass);
  }
  Helicopters* Helicopter(const Vector3& at, const Quaternion& heading, bool drums = false) {
    GameObject* o = Object("Helicopters", at);
    o->SetTag("GameController");
    o->SetRotation(heading);
    Object("Ray", at + Vector3(0, -2, 0), o);
    Object("Launcher", at, o);
    o->AddComponent<platform::AudioSource>();
    o->AddComponent<AIs>();
    auto* h = o->AddComponent<Helicopters>();
    h->DrumsBo = drums;
    // The children are read back by index, so Ray has to be created before Launcher; swapping the
    // two would swap rayT and missilePos.
    h->rayT = o->Child(0);
    h->missilePos = o->Child(1);
    // The slots are told apart by position: the tests expect crates from the first, drums from the
    // second when DrumsBo is set, and rockets from the third.
    h->NuclearObj = {crate, drum, missile};
    return h;
  }
  // Game times at which a clone of that name appeared, over `seconds` more of play.
  std::vector<double> Appearances(const std::string& name, double seconds) {
    std::vector<double> times;
    // Clones that exist already are left out. The count should not fall during the run, because
    // seen keeps its peak and a clone replacing a removed one would go unrecorded.
    int seen = Count(name);
    const double end = game.Now() + seconds;
    while (game.Now() < end) {
      game.Frame();
      // Two clones in one frame give the same time twice, so the size of the list is the number of
      // clones.
      for (int n = Count(name); seen < n; ++seen) times.push_back(game.Now());
    }
    return times;
  }
  // A heading from which the launcher, aimed at the player, is turned `degrees` away.
  Quaternion TurnedFromPlayer(const Vector3& at, float degrees) const {
    // The yaw is multiplied on the right, so it turns about the aimed heading's own up axis and
    // the angle to the player is exactly `degrees`, even when the player is far below.
    return Quaternion::LookRotation(player->Position() - at) * Quaternion::Euler(0, degrees, 0);
  }

  static constexpr float kMissileMass = 50;
  GameObject* crate = nullptr;
  GameObject* drum = nullptr;
  GameObject* missile = nullptr;
};

TEST_F(HelicopterTest, OverTheGroundDropsItsLoadEveryFiveToTenSecondsAndNeverFires) {
  Helicopter(Vector3(0, 60, -30), Quaternion::Identity());
  const double start = game.Now();
  // With the longest gaps the drops fall at 5, 15, 25 and so on up to 65 s, which is seven within
  // 70 s and one more than the test demands.
  const std::vector<double> drops = Appearances("Crate(Clone)", 70);
  ASSERT_GE(drops.size(), 6u);
  EXPECT_NEAR(drops[0] - start, 5, 0.02) << "the first look comes after the starting interval";
  for (size_t i = 1; i < drops.size(); ++i) {
    const double gap = drops[i] - drops[i - 1];
    EXPECT_GE(gap, 5 - 0.02);
    EXPECT_LE(gap, 10 + 0.02);
    EXPECT_NEAR(gap, std::round(gap), 0.02) << "whole seconds";
  }
  EXPECT_EQ(Count("Drum(Clone)"), 0);
  EXPECT_EQ(Count("Missile(Clone)"), 0);
  const GameObject* load = First("Crate(Clone)");
  EXPECT_EQ(load->Position(), Vector3(0, 60, -30));
  // Rotations are compared by angle because a quaternion and its negative describe the same
  // rotation.
  EXPECT_LT(Quaternion::Angle(load->Rotation(), crate->Rotation()), 0.01f);
}

TEST_F(HelicopterTest, DrumCarrierDropsEitherLoadEveryTwoToSevenSeconds) {
  Helicopter(Vector3(0, 60, -30), Quaternion::Identity(), true);
  std::vector<double> all;
  int seen = 0;
  // Both names feed one list, since the limits apply to the gap between any two loads, whichever
  // kind they are.
  for (double end = game.Now() + 90; game.Now() < end;) {
    game.Frame();
    for (int n = Count("Crate(Clone)") + Count("Drum(Clone)"); seen < n; ++seen)
      all.push_back(game.Now());
  }
  ASSERT_GE(all.size(), 14u);
  for (size_t i = 1; i < all.size(); ++i) {
    EXPECT_GE(all[i] - all[i - 1], 2 - 0.02);
    EXPECT_LE(all[i] - all[i - 1], 7 + 0.02);
  }
  EXPECT_GT(Count("Crate(Clone)"), 2);
  EXPECT_GT(Count("Drum(Clone)"), 2);
  const GameObject* second = First("Drum(Clone)");
  EXPECT_LT(Quaternion::Angle(second->Rotation(), crate->Rotation()), 0.01f)
      << "every load falls with the first load's rotation";
}

TEST_F(HelicopterTest, OverNothingFiresOnlyWhenTheLauncherIsTurnedFarEnough) {
  struct Case {
    float degrees;
    bool fires;
  };
  // The two angles lie on either side of the firing limit; the test places it between 100 and 120
  // degrees and no closer.
  for (const Case c : {Case{120, true}, Case{100, false}}) {
    SCOPED_TRACE(c.degrees);
    // Past the ground's edge: the downward ray finds nothing within 3000.
    const Vector3 at(0, 50, 1500);
    Helicopters* h = Helicopter(at, TurnedFromPlayer(at, c.degrees));
    // Rockets from the previous case may still be flying, so the count is taken relative to this
    // one.
    const int before = Count("Missile(Clone)");
    // The interval leaving its starting value of 5 is the sign that the first look has happened;
    // the extra 0.1 s is slack.
    RunUntilTrue(5.1, [&] { return h->interval != 5; });
    EXPECT_EQ(h->interval, 2) << "the aiming ray met something";
    EXPECT_EQ(h->hit.gameObject.Get(), player);
    EXPECT_EQ(Count("Missile(Clone)") - before, c.fires ? 1 : 0);
    // This holds in both cases: the launcher turns to the player even when it does not fire.
    const GameObject* launcher = h->missilePos.Get();
    const Vector3 aim = (player->Position() - launcher->Position()).Normalized();
    EXPECT_GT(Vector3::Dot(launcher->Forward(), aim), 0.9999f) << "the launcher aims at the player";
    if (c.fires) {
      game.RunFrames(3);
      const GameObject* shot = First("Missile(Clone)");
      const Vector3 v = shot->GetComponent<platform::Rigidbody>()->Velocity();
      // A force of 10000 over one 0.02 s step on a mass of 50 gives a speed of 4; a push repeated
      // on a second step would show as 8.
      EXPECT_NEAR(v.Magnitude(), 10000 * 0.02f / kMissileMass, 1e-3f);
      EXPECT_GT(Vector3::Dot(v.Normalized(), aim), 0.9999f);
    }
    // The window holds one further look, which decides as the first did although the launcher
    // already faces the player by then.
    const std::vector<double> later = Appearances("Missile(Clone)", 2.05);
    EXPECT_EQ(later.size(), c.fires ? 1u : 0u) << "the next look comes 2 s later";
    platform::Destroy(h->gameObject());
    game.Frame();
  }
}

TEST_F(HelicopterTest, AtTheLevelsEndTheNextStepDropsItsSoundHealthAndLoop) {
  Helicopters* h = Helicopter(Vector3(0, 60, -30), Quaternion::Identity());
  GameObject* heli = h->gameObject();
  game.RunUntil(game.Now() + 1);
  game.Get<FinishPlane>("LevelController")->ResultV(false);
  // This is 4.5 s after the start, still short of the first look at 5 s, so the loop has not yet
  // noticed the end.
  game.RunUntil(game.Now() + 3.5);
  EXPECT_NE(heli->GetComponent<Helicopters>(), nullptr) << "nothing happens before the step";
  const std::vector<double> drops = Appearances("Crate(Clone)", 20);
  EXPECT_EQ(drops.size(), 1u) << "the last step still looks down and drops";
  EXPECT_EQ(heli->GetComponent<Helicopters>(), nullptr);
  EXPECT_EQ(heli->GetComponent<AIs>(), nullptr);
  EXPECT_EQ(heli->GetComponent<platform::AudioSource>(), nullptr);
  EXPECT_FALSE(platform::SendMessage(heli, "Hiting", platform::Value{int32_t{500}}))
      << "it can no longer be damaged";
}

}  // namespace
}  // namespace barrage
