// Contact and trigger notifications: once per entry, landing speeds, and callbacks that remove
// or add objects.
#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

namespace platform::testing {

void Listener::OnCollisionEnter(const Collision& c) {
  Contact k;
  k.other = c.gameObject->Name();
  k.collider = c.collider->gameObject()->Name();
  k.speed = c.relativeVelocity.Magnitude();
  k.points = static_cast<int>(c.contacts.size());
  if (!c.contacts.empty()) k.normal = c.contacts.front().normal;
  contacts.push_back(k);
  if (copyTo) copyTo->push_back(k);
  if (destroyOtherOnContact) Destroy(c.gameObject);
  if (destroySelfOnContact) Destroy(gameObject());
  if (spawnOnContact) {
    spawnOnContact = false;
    GameObject* o = GetWorld().CreateObject("spawned");
    o->SetPosition({100, 10, 0});
    o->AddComponent<BoxCollider>();
    o->AddComponent<Rigidbody>();
  }
}

namespace {

// Remembers the body's velocity at each FixedUpdate, just before the physics step.
class VelocityProbe : public Component {
 public:
  Vector3 last;
  void FixedUpdate() override { last = gameObject()->GetComponent<Rigidbody>()->Velocity(); }
  static void Describe(ClassBuilder<VelocityProbe>&) {}
};

TEST_F(PhysicsTest, TriggerEnterFiresOncePerEntryOnBothSides) {
  GameObject* volume = Box("volume", {0, 0, 0}, {2, 2, 2});
  volume->GetComponent<BoxCollider>()->SetTrigger(true);
  auto* inVolume = volume->AddComponent<Listener>();
  GameObject* ball = Sphere("ball", {-5, 0, 0}, 0.5f);
  auto* onBall = ball->AddComponent<Listener>();
  Rigidbody* rb = Body(ball);
  rb->SetVelocity({10, 0, 0});
  Steps(25);  // x from -5 to 0: inside, and stays inside for a while
  rb->SetVelocity({0, 0, 0});
  Steps(20);
  EXPECT_EQ(inVolume->triggers, (std::vector<std::string>{"ball"}));
  EXPECT_EQ(onBall->triggers, (std::vector<std::string>{"volume"}));
  rb->SetVelocity({10, 0, 0});
  Steps(30);  // out the far side
  rb->SetVelocity({-10, 0, 0});
  Steps(30);  // and back in
  EXPECT_EQ(inVolume->triggers, (std::vector<std::string>{"ball", "ball"}));
  EXPECT_TRUE(inVolume->contacts.empty());
  EXPECT_TRUE(onBall->contacts.empty());
  // A trigger never pushes.
  EXPECT_NEAR(rb->Velocity().x, -10, 1e-4f);
}

TEST_F(PhysicsTest, MovedBodylessTriggerReportsARestingBodyButTwoStillStaticsNothing) {
  Ground();
  GameObject* box = Box("box", {0, 0.5f, 0}, {1, 1, 1});
  Body(box, 1, true);
  Box("rock", {10, 0.5f, 0}, {1, 1, 1});
  GameObject* beam = Box("beam", {10, 0.5f, 0}, {3, 3, 3});
  beam->GetComponent<BoxCollider>()->SetTrigger(true);
  auto* onBeam = beam->AddComponent<Listener>();
  Steps(200);  // the box falls asleep; the beam overlaps the rock all along
  EXPECT_TRUE(onBeam->triggers.empty());
  EXPECT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping());
  beam->SetPosition({0, 0.5f, 0});
  Steps(2);
  // Once it moves it counts as moving: it meets the sleeping box and the ground it reaches into.
  std::sort(onBeam->triggers.begin(), onBeam->triggers.end());
  EXPECT_EQ(onBeam->triggers, (std::vector<std::string>{"Ground", "box"}));
}

TEST_F(PhysicsTest, SwitchingATriggerOnReportsEveryColliderAlreadyInside) {
  GameObject* volume = Box("volume", {0, 0, 0}, {6, 6, 6});
  auto* trigger = volume->GetComponent<BoxCollider>();
  trigger->SetTrigger(true);
  trigger->SetEnabled(false);
  auto* listener = volume->AddComponent<Listener>();
  Body(Sphere("first", {1, 0, 0}, 0.5f));
  Body(Sphere("second", {-1, 1, 0}, 0.5f));
  Steps(3);
  EXPECT_TRUE(listener->triggers.empty());
  trigger->SetEnabled(true);
  Steps(1);
  std::sort(listener->triggers.begin(), listener->triggers.end());
  EXPECT_EQ(listener->triggers, (std::vector<std::string>{"first", "second"}));
  Steps(5);
  EXPECT_EQ(listener->triggers.size(), 2u);
  // Off and on again within one frame: they are reported again.
  trigger->SetEnabled(false);
  trigger->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(listener->triggers.size(), 4u);
}

struct LandingCase {
  const char* name;
  float dropHeight;  // of the crate's bottom above the ground
  bool hard;         // landing speed above 10
};

class CrateLanding : public PhysicsTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(CrateLanding, ReportsTheSpeedItLandedWithOnce) {
  Ground();
  GameObject* crate = Box("crate", {0, GetParam().dropHeight + 1, 0}, {2, 2, 2});
  Body(crate, 5, true);
  ClassRegistry::Register<VelocityProbe>("VelocityProbe");
  auto* probe = crate->AddComponent<VelocityProbe>();
  auto* listener = crate->AddComponent<Listener>();
  for (int i = 0; i < 200 && listener->contacts.empty(); ++i) Steps(1);
  ASSERT_EQ(listener->contacts.size(), 1u);
  const Listener::Contact& c = listener->contacts.front();
  EXPECT_EQ(c.other, "Ground");
  // The velocity the step started with plus that step's gravity: nothing of the landing itself.
  const float expected = std::fabs(probe->last.y - 9.81f * 0.02f);
  EXPECT_NEAR(c.speed, expected, 1e-3f);
  EXPECT_EQ(c.speed > 10, GetParam().hard) << "landing speed " << c.speed;
  EXPECT_NEAR(c.normal.y, 1, 1e-3f);
  EXPECT_GE(c.points, 1);
  Steps(100);
  EXPECT_EQ(listener->contacts.size(), 1u);  // resting on the ground is no new contact
}

// v² = 2gh: 9.5 from 4.6, 10.5 from 5.62 (the fixed steps shift it by less than 0.2).
INSTANTIATE_TEST_SUITE_P(Contacts, CrateLanding,
                         ::testing::Values(LandingCase{"Soft", 4.3f, false},
                                           LandingCase{"Hard", 5.9f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, TwoBodiesMeetingReportTheirClosingSpeedToBoth) {
  GameObject* a = Sphere("a", {-3, 0, 0}, 0.5f);
  GameObject* b = Sphere("b", {3, 0, 0}, 0.5f);
  auto* la = a->AddComponent<Listener>();
  auto* lb = b->AddComponent<Listener>();
  Body(a)->SetVelocity({3, 0, 0});
  Body(b)->SetVelocity({-2, 0, 0});
  Steps(80);
  ASSERT_EQ(la->contacts.size(), 1u);
  ASSERT_EQ(lb->contacts.size(), 1u);
  EXPECT_NEAR(la->contacts[0].speed, 5, 1e-3f);
  EXPECT_NEAR(lb->contacts[0].speed, 5, 1e-3f);
  EXPECT_EQ(la->contacts[0].other, "b");
  EXPECT_NEAR(la->contacts[0].normal.x, -1, 1e-3f);  // from b towards a
  EXPECT_NEAR(lb->contacts[0].normal.x, 1, 1e-3f);
}

TEST_F(PhysicsTest, ContactOnAChildColliderReachesTheChildAndTheBodysObject) {
  Ground();
  GameObject* root = world.CreateObject("vehicle");
  root->SetPosition({0, 3, 0});
  GameObject* wheel = world.CreateObject("wheel", root);
  wheel->AddComponent<SphereCollider>();
  auto* onRoot = root->AddComponent<Listener>();
  auto* onWheel = wheel->AddComponent<Listener>();
  auto* onGround = world.FindByName("Ground")->AddComponent<Listener>();
  Body(root, 1, true);
  Steps(60);
  ASSERT_EQ(onRoot->contacts.size(), 1u);
  ASSERT_EQ(onWheel->contacts.size(), 1u);
  ASSERT_EQ(onGround->contacts.size(), 1u);
  EXPECT_EQ(onRoot->contacts[0].other, "Ground");
  EXPECT_EQ(onGround->contacts[0].other, "vehicle");   // the body's object
  EXPECT_EQ(onGround->contacts[0].collider, "wheel");  // the collider's own object
}

TEST_F(PhysicsTest, CallbacksMayRemoveEitherObjectAndAddBodies) {
  Ground();
  // Three boxes land in the same step: one removes the ground's partner, one removes itself,
  // one spawns a new body.
  std::vector<Listener*> listeners;
  // What each listener heard, kept here since two of them are removed.
  std::vector<std::vector<Listener::Contact>> heard(4);
  for (int i = 0; i < 3; ++i) {
    GameObject* box = Box("box" + std::to_string(i), {i * 3.0f, 2, 0}, {1, 1, 1});
    Body(box, 1, true);
    listeners.push_back(box->AddComponent<Listener>());
  }
  listeners.push_back(world.FindByName("Ground")->AddComponent<Listener>());
  for (size_t i = 0; i < listeners.size(); ++i) listeners[i]->copyTo = &heard[i];
  listeners[0]->destroyOtherOnContact = true;  // removes the ground
  listeners[1]->destroySelfOnContact = true;
  listeners[2]->spawnOnContact = true;
  for (int i = 0; i < 100 && heard[0].empty(); ++i) Steps(1);
  // Every side of every contact of that step still heard of it, the removed ones included.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(heard[i].size(), 1u) << "box" << i;
  EXPECT_EQ(heard[3].size(), 3u) << "the ground";
  EXPECT_EQ(world.FindByName("Ground"), nullptr);
  EXPECT_EQ(world.FindByName("box1"), nullptr);
  GameObject* spawned = world.FindByName("spawned");
  ASSERT_NE(spawned, nullptr);
  Steps(10);
  EXPECT_LT(spawned->Position().y, 10);  // it falls: it joined the simulation
  // With the ground gone the others fall again.
  EXPECT_LT(world.FindByName("box0")->Position().y, 0.3f);
}

}  // namespace
}  // namespace platform::testing
