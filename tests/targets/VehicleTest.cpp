// The death of every kind of vehicle, chosen by its object's name, and the blast of a dying car.
//
// Vehicles here are built far from the level (high above the ground, out of the level's blast
// reach) so that only what a test places takes part.
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "support/GameScene.h"
#include "targets/AIs.h"
#include "targets/AIsChildColl.h"
#include "targets/Cars.h"
#include "targets/Drums.h"
#include "targets/WoodenBox.h"

namespace barrage {
namespace {

using platform::GameObject;
using platform::Handle;
using platform::Material;
using platform::Quaternion;
using platform::Renderer;
using platform::Rigidbody;
using platform::Vector3;
using test::GameScene;

// Offsets passed to Thing and Vehicle are added to this point. For a car built with no offset, the
// length of another object's offset is therefore its distance from the blast.
const Vector3 kAway{400, 100, 400};

// The tests share one pattern: build a vehicle, let a frame start it, take diedAt from the game
// clock, call Hiting, then check what changed at once and what changes after a delay. Delays are
// bracketed by two RunFor calls measured from diedAt, such as 0.95 and 1.02 for one second, so
// both an early and a late removal fail.
class VehicleTest : public testing::Test {
 protected:
  // The short run lets the loaded scene start before anything is looked up. Both materials must
  // exist because the tests compare material pointers, and a null glow could otherwise match an
  // empty slot.
  void SetUp() override {
    game.Load();
    game.RunUntil(0.1);
    bar = game.Find("Canvas/BooldBar");
    glow = platform::FindSharedMaterial("LaserGlow");
    paint = platform::FindSharedMaterial("CarPaint");
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(paint, nullptr);
  }

  // A loose thing with a box collider, and a body of its own unless told otherwise; it floats
  // (no gravity) so that a push shows in its velocity alone.
  GameObject* Thing(const std::string& name, const std::string& tag, const Vector3& offset,
                    bool withBody = true) {
    GameObject* o = game.World().CreateObject(name);
    o->SetTag(tag);
    o->SetPosition(kAway + offset);
    o->AddComponent<platform::BoxCollider>();
    if (withBody) o->AddComponent<Rigidbody>()->SetUseGravity(false);
    return o;
  }
  // A vehicle of that name with a body, tagged "GameController", started.
  AIs* Vehicle(const std::string& name, const Vector3& offset = {}, bool withBody = true) {
    // Adding AIs last and running a frame lets it start before a test hits it. The game clock
    // moves on here, so diedAt has to be read after this call. Whatever a test attaches to the
    // returned vehicle arrives after that first frame.
    AIs* ais = Thing(name, "GameController", offset, withBody)->AddComponent<AIs>();
    game.Frame();
    return ais;
  }
  // Two slots with the same paint let a test tell two kinds of death apart: one leaves a single
  // glowing slot, the other changes the first slot and keeps both.
  Renderer* PaintedPart(GameObject* parent, const std::string& name) {
    GameObject* o = game.World().CreateObject(name, parent);
    auto* r = o->AddComponent<platform::MeshRenderer>();
    r->SetMaterials({paint, paint});
    return r;
  }
  // Runs the frames up to `seconds` after `from`.
  void RunFor(double from, double seconds) { game.RunUntil(from + seconds); }
  // Runs frames until the next fixed step has run.
  void Step() { game.RunFrames(2); }

  GameScene game;
  GameObject* bar = nullptr;
  Material* glow = nullptr;
  Material* paint = nullptr;
};

// The vehicle is built by hand because Thing would give it a box collider.
TEST_F(VehicleTest, HelicopterFallsAsItsWreckAndGoesAtOnce) {
  GameObject* wreckTemplate = game.World().CreateObject("HelicopterWreck");
  wreckTemplate->SetPosition({-400, 50, -400});
  // The 30 degree yaw differs from the helicopter's -70, so the rotation check can tell which of
  // the two the clone took.
  wreckTemplate->SetRotation(Quaternion::Euler({0, 30, 0}));
  auto* wreckBody = wreckTemplate->AddComponent<Rigidbody>();
  wreckBody->SetMass(10);
  // Without gravity, the wreck's velocity comes from the death's push alone.
  wreckBody->SetUseGravity(false);
  wreckTemplate->AddComponent<platform::BoxCollider>();

  // Its only collider is the mesh collider, so nothing of it is in the falling wreck's way.
  GameObject* self = game.World().CreateObject("Helicopters");
  self->SetTag("GameController");
  self->SetPosition(kAway);
  self->SetRotation(Quaternion::Euler({0, -70, 0}));
  auto* mesh = self->AddComponent<platform::MeshCollider>();
  auto* heli = self->AddComponent<AIs>();
  heli->explosionEff = wreckTemplate;
  game.Frame();
  // A handle turns false once its object is gone, so it can still be tested after the removal,
  // when the raw pointer must not be used.
  const Handle<GameObject> vehicle(self);
  heli->Hiting(100);

  // These checks run before any further frame: the collider is already off and the helicopter is
  // marked, but the object still exists and can be read.
  EXPECT_FALSE(mesh->Enabled());
  EXPECT_TRUE(self->IsMarkedForRemoval());
  GameObject* wreck = game.World().FindByName("HelicopterWreck(Clone)");
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(wreck->Position(), kAway);
  EXPECT_LT(Quaternion::Angle(wreck->Rotation(), wreckTemplate->Rotation()), 0.01f)
      << "the template's own rotation, not the helicopter's";
  Step();
  EXPECT_FALSE(vehicle);
  const Vector3 v = wreck->GetComponent<Rigidbody>()->Velocity();
  // With a mass of 10 this is 50000 * 0.02 / 10 = 100 units per second downwards after one fixed
  // step.
  EXPECT_NEAR(v.y, -50000 * 0.02f / 10, 0.01f) << "50000 straight down, once, as a force";
  EXPECT_NEAR(v.x, 0, 1e-4);
  Step();
  // A push repeated on every step would have reached about -200 by now.
  EXPECT_NEAR(wreck->GetComponent<Rigidbody>()->Velocity().y, v.y, 0.01f) << "applied once";
}

TEST_F(VehicleTest, SmallUfoGlowsAndItsGroupGoesAfterOneSecond) {
  GameObject* group = game.World().CreateObject("Ufos");
  AIs* ufo = Vehicle("ufo_1");
  GameObject* self = ufo->gameObject();
  self->SetParent(group);
  self->AddComponent<platform::Animator>();
  // The handle shows that this component is removed by the death, while the AIs component on the
  // same object stays.
  const Handle<platform::Component> hunt(self->AddComponentByClass("ufo_1"));
  ASSERT_TRUE(hunt);
  Renderer* dome = PaintedPart(self, "Dome");
  Renderer* ring = PaintedPart(self, "Ring");
  ufo->Self_lumMat = glow;
  ufo->DieRenGs = {dome, ring};
  const Handle<GameObject> groupHandle(group);
  const double diedAt = game.Now();
  ufo->Hiting(100);
  // The components are checked after a frame, since removals take effect as the frame ends.
  game.Frame();

  EXPECT_EQ(self->GetComponent<platform::BoxCollider>(), nullptr);
  EXPECT_EQ(self->GetComponent<platform::Animator>(), nullptr);
  EXPECT_FALSE(hunt) << "the hunt ends";
  EXPECT_NE(self->GetComponent<AIs>(), nullptr);
  for (Renderer* r : {dome, ring}) {
    ASSERT_EQ(r->MaterialCount(), 1) << "one slot left of two";
    EXPECT_EQ(r->sharedMaterial(), glow);
  }
  RunFor(diedAt, 0.95);
  EXPECT_TRUE(groupHandle);
  RunFor(diedAt, 1.02);
  EXPECT_FALSE(groupHandle) << "the parent goes, and the ufo with it";
}

// The name carries the "(Clone)" suffix because the death is chosen by the exact name; plain
// "SpaceShip" is among the unknown names tested further down.
TEST_F(VehicleTest, SpaceShipGlowsBurstsAndGoes) {
  GameObject* burst = game.World().CreateObject("ShipBurst");
  burst->SetPosition({-400, 50, -400});
  AIs* ship = Vehicle("SpaceShip(Clone)");
  GameObject* self = ship->gameObject();
  self->SetRotation(Quaternion::Euler({10, 45, 0}));
  Renderer* hull = PaintedPart(self, "Hull");
  ship->Self_lumMat = glow;
  ship->DieRenGs = {hull};
  ship->explosionEff = burst;
  const Handle<platform::Component> flight(self->AddComponentByClass("SpaceShips"));
  ASSERT_TRUE(flight);
  const Handle<GameObject> vehicle(self);
  const double diedAt = game.Now();
  ship->Hiting(250);

  // The burst is looked up before the next frame, so it must have been created inside the Hiting
  // call itself.
  const Handle<GameObject> clone(game.World().FindByName("ShipBurst(Clone)"));
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->Position(), self->Position());
  EXPECT_LT(Quaternion::Angle(clone->Rotation(), self->Rotation()), 0.01f);
  game.Frame();
  EXPECT_EQ(self->GetComponent<platform::BoxCollider>(), nullptr);
  EXPECT_FALSE(flight) << "the flight ends";
  EXPECT_EQ(hull->MaterialCount(), 1);
  EXPECT_EQ(hull->sharedMaterial(), glow);
  RunFor(diedAt, 0.95);
  EXPECT_TRUE(vehicle);
  RunFor(diedAt, 1.02);
  EXPECT_FALSE(vehicle);
  // The burst outlives the ship by about four seconds, so it must not be parented to the ship, or
  // it would go with it.
  RunFor(diedAt, 4.95);
  EXPECT_TRUE(clone);
  RunFor(diedAt, 5.02);
  EXPECT_FALSE(clone);
}

TEST_F(VehicleTest, MotherShipGlowsAndTakesItsShipsWithIt) {
  GameObject* ships = game.World().CreateObject("SpaceShips");
  AIs* ufo = Vehicle("UFO");
  GameObject* self = ufo->gameObject();
  // Hull has to be created before Beacon: that makes it the vehicle's first child, and only
  // renderers below the first child change.
  GameObject* hull = game.World().CreateObject("Hull", self);
  Renderer* upper = PaintedPart(hull, "Upper");
  Renderer* lower = PaintedPart(hull, "Lower");
  Renderer* beacon = PaintedPart(self, "Beacon");  // not under the first child: stays painted
  ufo->Self_lumMat = glow;
  ufo->SpaceShipParG = ships;
  const Handle<GameObject> vehicle(self), shipsHandle(ships);
  const double diedAt = game.Now();
  ufo->Hiting(100);
  game.Frame();

  EXPECT_FALSE(shipsHandle) << "the ships go at once";
  for (Renderer* r : {upper, lower}) {
    EXPECT_EQ(r->sharedMaterial(), glow);
    EXPECT_EQ(r->MaterialCount(), 2) << "only the first slot changes";
  }
  EXPECT_EQ(beacon->sharedMaterial(), paint);
  RunFor(diedAt, 4.95);
  EXPECT_TRUE(vehicle);
  RunFor(diedAt, 5.02);
  EXPECT_FALSE(vehicle);
}

TEST_F(VehicleTest, CarLeavesItsWreckAndTractorStaysWhole) {
  for (const char* name : {"Car", "tractor"}) {
    SCOPED_TRACE(name);
    // Thing is used instead of Vehicle so that the child objects and the Cars component are in
    // place before AIs is added and started.
    GameObject* self = Thing(name, "GameController", {0, 0, 0});
    GameObject* body = game.World().CreateObject("Body", self);
    GameObject* wreck = game.World().CreateObject("Wreck", self);
    wreck->SetActive(false);
    GameObject* fire = game.World().CreateObject("Explosion", self);
    fire->SetActive(false);
    auto* drive = self->AddComponent<Cars>();
    auto* ais = self->AddComponent<AIs>();
    ais->explosionEff = fire;
    game.Frame();
    const Handle<GameObject> vehicle(self), intact(body);
    const Handle<Cars> driveHandle(drive);
    const double diedAt = game.Now();
    ais->Hiting(100);
    EXPECT_TRUE(fire->ActiveSelf()) << "the blast's effect switches on";
    RunFor(diedAt, 0.1);
    EXPECT_FALSE(driveHandle) << "the drive is removed";
    EXPECT_TRUE(vehicle) << "the wreck stays in the scene";
    const bool isCar = std::string(name) == "Car";
    // The handle converts to false when the body is gone, so this expects a missing body for "Car"
    // and a surviving one for "tractor".
    EXPECT_EQ(!intact, isCar) << "only the car loses its intact body";
    EXPECT_EQ(wreck->ActiveSelf(), isCar);
    // Both rounds use the same spot, so the first vehicle must be gone before the second is built.
    // The extra frame carries out the removal.
    platform::Destroy(self);
    game.Frame();
  }
}

TEST_F(VehicleTest, UnknownNamesOnlyHideTheBar) {
  // Each name is a near miss of a handled one: a missing or added "(Clone)", a lower-case letter,
  // a trailing space. Matching by prefix or ignoring case would fail here.
  for (const char* name : {"SpaceShip", "car", "Helicopters(Clone)", "ufo_1 "}) {
    SCOPED_TRACE(name);
    GameObject* fire = game.World().CreateObject("Explosion");
    fire->SetActive(false);
    AIs* ais = Vehicle(name);
    ais->explosionEff = fire;
    // At 3 units the box is far inside a car's blast radius of 50, so its unchanged life of 5
    // shows that no blast went off.
    Thing("Box", "WoodenBox", {3, 0, 0})->AddComponent<WoodenBox>();
    ais->Hiting(100);
    game.Frame();
    EXPECT_TRUE(ais->isDie);
    EXPECT_FALSE(bar->ActiveSelf());
    EXPECT_FALSE(fire->ActiveSelf()) << "no blast";
    EXPECT_NE(ais->gameObject()->GetComponent<platform::BoxCollider>(), nullptr);
    // Six seconds is longer than the longest delayed removal tested above, which is five.
    RunFor(game.Now(), 6);
    EXPECT_FALSE(ais->gameObject()->IsMarkedForRemoval());
    EXPECT_EQ(game.World().FindByName("Box")->GetComponent<WoodenBox>()->life, 5);
    // Cleaning up each round keeps FindByName from returning the previous round's box in the next
    // one.
    for (GameObject* o : {ais->gameObject(), fire, game.World().FindByName("Box")})
      platform::Destroy(o);
    game.Frame();
  }
}

// Around a dying car: what the blast pushes, hits and removes.
class CarBlastTest : public VehicleTest {
 protected:
  // The effect object is a child of the car and starts inactive, so a test can read from its
  // active flag whether the blast went off.
  AIs* DyingCar(const Vector3& offset = {}) {
    AIs* car = Vehicle("Car", offset);
    GameObject* fire = game.World().CreateObject("Explosion", car->gameObject());
    fire->SetActive(false);
    car->explosionEff = fire;
    return car;
  }
};

TEST_F(CarBlastTest, HitsBoxesAndVehiclesInReachWithOneHundred) {
  AIs* car = DyingCar();
  auto* box = Thing("WoodenBox", "WoodenBox", {10, 0, 0})->AddComponent<WoodenBox>();
  AIs* tank = Vehicle("Tank", {0, 30, 0});
  // A life of 250 lets the tank survive a hit of 100, so the test sees the damage without a second
  // death.
  tank->life = 250;
  auto* farBox = Thing("WoodenBox", "WoodenBox", {0, 0, 52})->AddComponent<WoodenBox>();
  auto* boxNoBody = Thing("WoodenBox", "WoodenBox", {-5, 0, 0}, false)->AddComponent<WoodenBox>();
  game.Frame();
  car->Hiting(100);
  // Life is not clamped at zero: 5 - 100 leaves -95.
  EXPECT_EQ(box->life, 5 - 100);
  EXPECT_EQ(tank->life, 150);
  EXPECT_FALSE(tank->isDie);
  EXPECT_EQ(farBox->life, 5) << "beyond the radius of 50";
  EXPECT_EQ(boxNoBody->life, 5) << "a collider without a body of its own is skipped";
  EXPECT_TRUE(car->isDie);
  // The killing hit takes 100 - 100 = 0. If the car's own blast counted as well, this would read
  // -100.
  EXPECT_EQ(car->life, 0) << "its own hit in its blast is ignored";
}

TEST_F(CarBlastTest, DrumNextToTheCarTakesOneHundred) {
  AIs* car = DyingCar();
  auto* drum = Thing("Drums", "Drums", {0, 0, -20})->AddComponent<Drums>();
  game.Frame();
  car->Hiting(100);
  EXPECT_EQ(drum->life, 10 - 100);
}

// The bodies stand on different sides of the car so that none is pushed into another. The expected
// speeds are 500 * 0.8 * 0.02 = 8 at 10 units, 2 at 40 units, and 8 / 4 = 2 for the body of mass
// 4.
TEST_F(CarBlastTest, PushesFromJustAboveTheCarWeakerWithDistance) {
  AIs* car = DyingCar();
  GameObject* near = Thing("Near", "Untagged", {10, 0, 0});
  GameObject* far = Thing("Far", "Untagged", {0, 0, -40});
  GameObject* heavy = Thing("Heavy", "Untagged", {-10, 0, 0});
  heavy->GetComponent<Rigidbody>()->SetMass(4);
  GameObject* outside = Thing("Outside", "Untagged", {0, 0, 50.4f});  // its box reaches in
  game.Frame();
  car->Hiting(100);
  Step();
  // 500 (1 - d/50) as a force for one step of 0.02 s, over the mass; aimed from 1 unit above.
  const Vector3 vNear = near->GetComponent<Rigidbody>()->Velocity();
  EXPECT_NEAR(vNear.Magnitude(), 500 * 0.8f * 0.02f, 0.05f);
  // From a point 1 unit above the car to a body 10 units away, the direction drops 1 for every 10
  // across, hence the ratio of -0.1.
  EXPECT_NEAR(vNear.y / vNear.x, -1.0f / 10, 0.01f) << "the centre is taken 1 unit higher";
  EXPECT_NEAR(far->GetComponent<Rigidbody>()->Velocity().z, -500 * 0.2f * 0.02f, 0.05f);
  EXPECT_NEAR(heavy->GetComponent<Rigidbody>()->Velocity().x, -500 * 0.8f * 0.02f / 4, 0.05f);
  // The collider touches the sphere but its centre is 50.4 away, where 1 - d/50 is slightly
  // negative. Without a lower limit of zero the body would be pulled inwards at about 0.08, well
  // above this tolerance.
  EXPECT_NEAR(outside->GetComponent<Rigidbody>()->Velocity().Magnitude(), 0, 1e-4);
}

TEST_F(CarBlastTest, LooseThingsWithABodyGoAfterATenthOfASecond) {
  AIs* car = DyingCar();
  const Handle<GameObject> loose(Thing("Crate", "Dynamics", {5, 0, 5}));
  // Same tag and distance as the crate but no body, so only the missing body can explain why it
  // stays.
  const Handle<GameObject> fixed(Thing("Cone", "Dynamics", {-5, 0, 5}, false));
  game.Frame();
  const double diedAt = game.Now();
  car->Hiting(100);
  RunFor(diedAt, 0.09);
  EXPECT_TRUE(loose);
  // The removal is delayed, so the push is still visible on the body before the object goes.
  EXPECT_GT(loose->GetComponent<Rigidbody>()->Velocity().Magnitude(), 1) << "pushed first";
  RunFor(diedAt, 0.12);
  EXPECT_FALSE(loose);
  EXPECT_TRUE(fixed);
  EXPECT_FALSE(fixed->IsMarkedForRemoval());
}

TEST_F(CarBlastTest, VehicleColliderWithoutItsOwnHealthOrBodyReceivesNothing) {
  AIs* car = DyingCar();
  // A truck whose only collider is a child's: the child has no body of its own, so it is skipped.
  GameObject* truck = game.World().CreateObject("Truck");
  truck->SetTag("GameController");
  truck->SetPosition(kAway + Vector3(8, 0, 0));
  truck->AddComponent<Rigidbody>()->SetUseGravity(false);
  auto* truckHealth = truck->AddComponent<AIs>();
  GameObject* cab = game.World().CreateObject("Cab", truck);
  cab->SetTag("GameController");
  cab->AddComponent<platform::BoxCollider>();
  // The cab links to the truck's health, so an unchanged life shows that the blast does not follow
  // this link for a collider without its own body.
  cab->AddComponent<AIsChildColl>()->aisScr = truckHealth;
  // A body tagged as a vehicle but without health: pushed only.
  GameObject* hulk = Thing("Hulk", "GameController", {-8, 0, 0});
  game.Frame();
  car->Hiting(100);
  Step();
  EXPECT_EQ(truckHealth->life, 100);
  // The truck's own body stays still too: the push is not passed from the child's collider up to
  // the parent's body.
  EXPECT_NEAR(truck->GetComponent<Rigidbody>()->Velocity().Magnitude(), 0, 1e-4);
  EXPECT_GT(hulk->GetComponent<Rigidbody>()->Velocity().Magnitude(), 1);
}

// No frame runs between the hit on the first car and the checks, so the second car's death and
// blast must finish inside that one Hiting call.
TEST_F(CarBlastTest, CarsDyingInTheBlastSetOffTheirOwnWithinTheFrame) {
  AIs* first = DyingCar();
  AIs* second = DyingCar({40, 0, 0});
  // 85 from the first car, 45 from the second: only the second blast reaches it.
  auto* box = Thing("WoodenBox", "WoodenBox", {85, 0, 0})->AddComponent<WoodenBox>();
  // The tank stands 20 units from each car, so it takes 100 twice, and 300 leaves it alive with
  // 100.
  AIs* tank = Vehicle("Tank", {20, 0, 0});
  tank->life = 300;
  first->Hiting(100);
  EXPECT_TRUE(second->isDie);
  EXPECT_EQ(second->life, 0) << "hit once by the first blast, its own hit ignored";
  EXPECT_EQ(box->life, 5 - 100);
  EXPECT_EQ(tank->life, 100) << "inside both blasts";
  EXPECT_TRUE(second->explosionEff->ActiveSelf());
  // A death hides the bar and a hit on a surviving vehicle shows it, so an active bar means the
  // tank's last hit came after both cars had died.
  EXPECT_TRUE(bar->ActiveSelf()) << "the tank was hit after both deaths";
}

}  // namespace
}  // namespace barrage
