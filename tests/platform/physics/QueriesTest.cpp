// Queries: ray casts with masks and lengths, sphere overlaps in creation order, sphere casts.
#include <algorithm>

#include "PhysicsFixture.h"
#include "platform/render/Mesh.h"

namespace platform::testing {
namespace {

// Bitwise this is ~1040, and 1040 = (1 << 4) + (1 << 10), so just those two bits are clear. Unlike
// the default ray mask it keeps layer 2.
constexpr int32_t kWeaponMask = -1041;  // every layer but 4 and 10

// Keeps order and repeats, so comparing the result with a literal list checks the order of an
// overlap result and that no collider is listed twice.
std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
  std::vector<std::string> out;
  for (Collider* c : colliders) out.push_back(c->gameObject()->Name());
  return out;
}

// The near faces lie at 9.5, 19.5 and 29.5, so the name and the distance both show which box was
// met. The final ray meets the trigger, which proves that its layer hid it before, not its trigger
// flag.
TEST_F(PhysicsTest, WeaponRayPassesLayers4And10AndHitsWhatLiesBehind) {
  Box("beamVolume", {0, 0, 10}, {4, 4, 1}, 4)->GetComponent<BoxCollider>()->SetTrigger(true);
  Box("passThrough", {0, 0, 20}, {4, 4, 1}, 10);
  Box("target", {0, 0, 30}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 5000, kWeaponMask));
  EXPECT_EQ(hit.gameObject->Name(), "target");
  EXPECT_NEAR(hit.distance, 29.5f, 1e-4f);
  // With every layer the first volume is what the ray meets.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 5000, Physics::kAllLayers));
  EXPECT_EQ(hit.gameObject->Name(), "beamVolume");
}

TEST_F(PhysicsTest, DefaultRayMaskSkipsLayer2) {
  Box("ignoreRaycast", {0, 0, 5}, {2, 2, 1}, 2);
  Box("wall", {0, 0, 9}, {2, 2, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "wall");
  // The length has to be spelled out here only to reach the mask argument behind it.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, Physics::kInfinity, Physics::kAllLayers));
  EXPECT_EQ(hit.gameObject->Name(), "ignoreRaycast");
}

struct DistanceCase {
  const char* name;
  Collider::Shape shape;
  // The values sit on and just below 200, the threshold the test compares against.
  float nearFace;  // distance of the surface from the origin along +z
};

class RayDistance : public PhysicsTest, public ::testing::WithParamInterface<DistanceCase> {};

// Each shape is placed so that its surface, not its centre, is at nearFace. EXPECT_FLOAT_EQ allows
// a few units of rounding, but the comparison with 200 does not: a hit reported even slightly
// short of 200 would fail the 200 cases.
TEST_P(RayDistance, IsExactAtTheImpactThreshold) {
  const DistanceCase& c = GetParam();
  GameObject* o = world.CreateObject("target");
  switch (c.shape) {
    case Collider::Shape::Box:
      // The offset is the half depth of the shape: 1 for a box 2 deep, 1.5 for the sphere, and 2
      // for the capsule, whose height of 4 includes its round caps.
      o->SetPosition({0, 0, c.nearFace + 1});
      o->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
      break;
    case Collider::Shape::Sphere:
      o->SetPosition({0, 0, c.nearFace + 1.5f});
      o->AddComponent<SphereCollider>()->SetRadius(1.5f);
      break;
    default: {
      o->SetPosition({0, 0, c.nearFace + 2});
      auto* cap = o->AddComponent<CapsuleCollider>();
      // Laid along z, so the ray meets the tip of a cap instead of the side.
      cap->SetDirection(CapsuleDirection::Z);
      cap->SetRadius(0.5f);
      cap->SetHeight(4);
    }
  }
  RaycastHit hit;
  // The direction has length 3 on purpose. The distance must still come out in world units: a
  // surface at 200 reports 200, not 200 / 3.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 3}, hit, 5000, kWeaponMask));
  EXPECT_FLOAT_EQ(hit.distance, c.nearFace);
  EXPECT_FLOAT_EQ(hit.point.z, c.nearFace);
  EXPECT_NEAR(hit.normal.z, -1, 1e-5f);
  EXPECT_EQ(hit.distance < 200, c.nearFace < 200);
  // Too short a ray misses it.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, c.nearFace - 0.01f));
}

// The names use an underscore for the decimal point because gtest allows no dots in parameter
// names.
INSTANTIATE_TEST_SUITE_P(
    Queries, RayDistance,
    ::testing::Values(DistanceCase{"Box199_9", Collider::Shape::Box, 199.9f},
                      DistanceCase{"Box200", Collider::Shape::Box, 200},
                      DistanceCase{"Sphere199_9", Collider::Shape::Sphere, 199.9f},
                      DistanceCase{"Sphere200", Collider::Shape::Sphere, 200},
                      DistanceCase{"Capsule199_9", Collider::Shape::Capsule, 199.9f},
                      DistanceCase{"Capsule200", Collider::Shape::Capsule, 200}),
    [](const auto& info) { return std::string(info.param.name); });

// The near face is at 20000 - 0.5 = 19999.5. The tolerance is wider than elsewhere since
// neighbouring floats of this size are already about 0.002 apart.
TEST_F(PhysicsTest, UnlimitedRayReachesFarBeyond5000) {
  Box("far", {0, 0, 20000}, {10, 10, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 19999.5f, 0.01f);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 5000));
  // Even without a length limit a ray does not look behind its origin.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
}

// The origin is inside the box, the ball and the capsule at once. None may be reported, neither at
// the start nor where the ray leaves it, so the first hit is the box beyond them.
TEST_F(PhysicsTest, RayStartingInsideAColliderIgnoresIt) {
  Box("around", {0, 0, 0}, {4, 4, 4});
  Sphere("ball", {0, 0, 0}, 3);
  GameObject* capsule = world.CreateObject("capsule");
  capsule->AddComponent<CapsuleCollider>()->SetHeight(10);
  Box("behind", {0, 0, 10}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "behind");
  // Seen from outside, each of them is hit.
  ASSERT_TRUE(Physics::Raycast({0, 0, -20}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "ball");
  // From above, the capsule is met first: its top is at 5, the ball's at 3 and the box's at 2.
  ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "capsule");
}

TEST_F(PhysicsTest, QueriesSeeTriggersUnlessToldNot) {
  Box("volume", {0, 0, 5}, {4, 4, 1})->GetComponent<BoxCollider>()->SetTrigger(true);
  Box("wall", {0, 0, 9}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "volume");
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::kDefaultRaycastLayers,
                               QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject->Name(), "wall");
  // The sphere spans z from 4 to 10 and so reaches both boxes, which occupy 4.5 to 5.5 and 8.5 to
  // 9.5.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 7}, 3)),
            (std::vector<std::string>{"volume", "wall"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 7}, 3, Physics::kAllLayers, QueryTriggers::Ignore)),
            (std::vector<std::string>{"wall"}));
}

// Neither child has a body of its own. The hit must name the collider's own object, yet find the
// body by going up to the parent.
TEST_F(PhysicsTest, HitOnAChildColliderNamesTheChildAndTheAncestorsBody) {
  GameObject* vehicle = world.CreateObject("vehicle");
  GameObject* hull = world.CreateObject("hull", vehicle);
  hull->SetLocalPosition({0, 0, 10});
  hull->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
  GameObject* tail = world.CreateObject("tail", vehicle);
  tail->SetLocalPosition({0, 0, 20});
  tail->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
  Rigidbody* rb = Body(vehicle);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject.Get(), hull);
  EXPECT_EQ(hit.rigidbody.Get(), rb);
  EXPECT_EQ(hit.collider.Get(), hull->GetComponent<BoxCollider>());
  // Starts beyond the hull, which ends at z = 11, so the tail is the next thing in the way.
  ASSERT_TRUE(Physics::Raycast({0, 0, 15}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject.Get(), tail);
  EXPECT_EQ(hit.rigidbody.Get(), rb);
}

// Disabling and deactivating act on the next query, with no step between. Destroy waits for the
// end of the frame, so the doomed box still blocks the ray until one frame has run.
TEST_F(PhysicsTest, SwitchedOffAndInactiveCollidersAreNotFoundRemovedOnesUntilTheFrameEnds) {
  GameObject* off = Box("off", {0, 0, 3}, {2, 2, 1});
  GameObject* hidden = Box("hidden", {0, 0, 5}, {2, 2, 1});
  GameObject* doomed = Box("doomed", {0, 0, 7}, {2, 2, 1});
  Box("last", {0, 0, 9}, {2, 2, 1});
  off->GetComponent<BoxCollider>()->SetEnabled(false);
  hidden->SetActive(false);
  world.Destroy(doomed);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "doomed");
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "last");
  off->GetComponent<BoxCollider>()->SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "off");
}

// No step runs between moving the box and casting, so a query answered from the poses of the last
// step would report 9 instead of 39.
TEST_F(PhysicsTest, QueriesSeeTransformsMovedSinceTheLastStep) {
  GameObject* box = Box("box", {0, 0, 10}, {2, 2, 2});
  GameObject* falling = Box("falling", {30, 0, 0}, {2, 2, 2});
  Body(falling, 1, true);
  Steps(1);
  box->SetPosition({0, 0, 40});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 39, 1e-4f);
  // A body that just moved in a step is found where it now is.
  Steps(30);
  // Half the box's height of 2 above its centre. It is taken from the transform after the steps,
  // so the test needs no exact fall distance.
  const float top = falling->Position().y + 1;
  ASSERT_TRUE(Physics::Raycast({30, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, top, 1e-4f);
}

TEST_F(PhysicsTest, OverlapSphereListsCollidersInCreationOrderOnce) {
  // Created in the order c, a, b, far; a compound body with two parts last.
  Box("c", {4, 0, 0}, {1, 1, 1});
  Sphere("a", {-2, 0, 0}, 0.5f);
  Box("b", {0, 0, 1}, {1, 1, 1}, 7);
  Box("far", {30, 0, 0}, {1, 1, 1});
  GameObject* body = world.CreateObject("body");
  body->SetPosition({0, 3, 0});
  body->AddComponent<BoxCollider>();
  GameObject* part = world.CreateObject("part", body);
  part->SetLocalPosition({0, 1, 0});
  part->AddComponent<SphereCollider>();
  Body(body);
  // The body and its part share one Rigidbody but are two colliders, so both are listed, in the
  // order their colliders were made.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 5)),
            (std::vector<std::string>{"c", "a", "b", "body", "part"}));
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 5, ~(1 << 7))),
            (std::vector<std::string>{"c", "a", "body", "part"}));
  // A surface exactly at the radius counts; just past it does not.
  EXPECT_EQ(Names(Physics::OverlapSphere({-5, 0, 0}, 2.5f)), (std::vector<std::string>{"a"}));
  EXPECT_TRUE(Physics::OverlapSphere({-5, 0, 0}, 2.49f).empty());
  // Order stays the creation order after things move.
  world.FindByName("c")->SetPosition({-1, 0, 0});
  // Now c is nearer than a and b, yet its place in the list is unchanged. The body and its part
  // are too high for this radius.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 2.2f)),
            (std::vector<std::string>{"c", "a", "b"}));
}

// Queries read what they need of each collider from a record kept beside it; every change made
// after a first query must reach the next one.
TEST_F(PhysicsTest, QueriesSeeEveryChangeMadeAfterAnEarlierQuery) {
  // The three boxes stay in place through the whole test, and each change builds on the ones
  // before it, so the order of the steps matters. The mover starts at y from 5 to 7, above the
  // ray.
  GameObject* wall = Box("wall", {0, 0, 5}, {2, 2, 1});
  GameObject* back = Box("back", {0, 0, 20}, {2, 2, 1});
  GameObject* mover = Box("mover", {0, 6, 10}, {2, 2, 1});
  Body(mover, 1, false);
  RaycastHit hit;
  // Leaves its result in the shared hit, so a distance checked afterwards belongs to the latest
  // call. On a miss it returns a word instead of reading the hit's object.
  auto firstHit = [&](QueryTriggers triggers = QueryTriggers::Collide) {
    return Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, kWeaponMask, triggers)
               ? hit.gameObject->Name()
               : std::string("nothing");
  };
  ASSERT_EQ(firstHit(), "wall");
  wall->SetLayer(4);  // a layer the weapon mask passes
  EXPECT_EQ(firstHit(), "back");
  wall->SetLayer(0);
  wall->GetComponent<BoxCollider>()->SetTrigger(true);
  EXPECT_EQ(firstHit(QueryTriggers::Ignore), "back");
  EXPECT_EQ(firstHit(), "wall");
  wall->GetComponent<BoxCollider>()->SetTrigger(false);
  // Growing the depth from 1 to 6 keeps the centre at 5, so the near face moves from 4.5 to 5 - 3
  // = 2.
  wall->GetComponent<BoxCollider>()->SetSize({2, 2, 6});
  EXPECT_EQ(firstHit(), "wall");
  EXPECT_NEAR(hit.distance, 2, 1e-4f);
  // A body's collider set off its centre: the ray meets it where the offset puts it.
  mover->GetComponent<BoxCollider>()->SetCenter({0, -6, 0});
  Steps(1);
  // The mover is now on the ray, but at 9.5 it is still behind the wall. It shows up once the wall
  // is gone.
  EXPECT_EQ(firstHit(), "wall");
  world.Destroy(wall);
  Steps(1);
  EXPECT_EQ(firstHit(), "mover");
  EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
  // A collider made after one was removed is found with its own size and layer.
  GameObject* late = Box("late", {0, 0, 3}, {4, 4, 2}, 10);
  // Layer 10 is outside the weapon mask, so the new box is passed although it is the nearest.
  EXPECT_EQ(firstHit(), "mover");
  late->SetLayer(0);
  EXPECT_EQ(firstHit(), "late");
  EXPECT_NEAR(hit.distance, 2, 1e-4f);
  // The sphere starts at z = 10.2 and the mover ends at 10.5. It is found only if the centre
  // offset is applied.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 11.2f}, 1)), (std::vector<std::string>{"mover"}));
  world.Destroy(back);
  Steps(1);
  // The sphere spans z from 9 to 21 and would touch the back box, at 19.5 to 20.5, had it not been
  // removed.
  EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 15}, 6)), (std::vector<std::string>{"mover"}));
}

TEST_F(PhysicsTest, SphereCastFindsTheGroundAndIgnoresWhatItStartsIn) {
  Ground();
  GameObject* player = world.CreateObject("player");
  player->SetPosition({0, 1.5f, 0});
  player->AddComponent<CapsuleCollider>();  // radius 0.5, height 2: bottom at 0.5
  RaycastHit hit;
  // The distance is how far the sphere's centre travels, not how far away the touch point is: from
  // 1.5 down to 0.5 is 1.0. That is also why a limit of 0.9 finds nothing below.
  ASSERT_TRUE(Physics::SphereCast({0, 1.5f, 0}, 0.5f, {0, -1, 0}, hit, 1.5f, Physics::kAllLayers,
                                  QueryTriggers::Ignore));
  EXPECT_EQ(hit.gameObject->Name(), "Ground");
  EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
  EXPECT_FALSE(Physics::SphereCast({0, 1.5f, 0}, 0.5f, {0, -1, 0}, hit, 0.9f));
  // A thin box across the way is met with the sphere's edge first.
  Box("shelf", {3, 5, 0}, {2, 0.2f, 2});
  ASSERT_TRUE(Physics::SphereCast({3, 10, 0}, 1, {0, -1, 0}, hit));
  EXPECT_EQ(hit.gameObject->Name(), "shelf");
  // The shelf's top is at 5 + 0.1, and the sphere stops with its centre one radius above that,
  // after 3.9.
  EXPECT_NEAR(hit.distance, 10 - 5.1f - 1, 1e-3f);
}

TEST_F(PhysicsTest, MeshGroundIsHitFromAboveAndPassedFromBelow) {
  auto mesh = std::make_unique<Mesh>();
  mesh->name = "test/quad";
  mesh->vertices = {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}};
  // Both triangles are wound so that their normals point to +y. Reversing the order would turn the
  // ground over, and the rays from above and below would swap results.
  mesh->indices = {0, 1, 2, 0, 2, 3};
  const Mesh* quad = Assets<Mesh>::Add(std::move(mesh));
  GameObject* ground = world.CreateObject("meshGround");
  ground->SetPosition({0, 2, 0});
  ground->SetLocalScale({2, 1, 2});
  ground->AddComponent<MeshCollider>()->SetSharedMesh(quad);
  RaycastHit hit;
  // The point lies outside the unscaled quad, which ends at 5, but inside the scaled one, which
  // ends at 10. It is also on the diagonal shared by the two triangles, where a gap would let the
  // ray through.
  ASSERT_TRUE(Physics::Raycast({8, 10, 8}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.distance, 8, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({0, -10, 0}, {0, 1, 0}));
  EXPECT_FALSE(Physics::Raycast({12, 10, 0}, {0, -1, 0}));  // outside the scaled quad
  // The centre is 1 above the surface at y = 2, so a radius of 1.5 reaches it and 0.9 does not.
  EXPECT_EQ(Names(Physics::OverlapSphere({9, 3, 9}, 1.5f)),
            (std::vector<std::string>{"meshGround"}));
  EXPECT_TRUE(Physics::OverlapSphere({9, 3, 9}, 0.9f).empty());
  // A body falls onto it and rests there.
  GameObject* box = Box("box", {0, 5, 0}, {1, 1, 1});
  Body(box, 1, true);
  // The box has 2.5 to fall, which takes about 0.7 s. These steps cover 2.4 s and leave time to
  // settle at 2 + 0.5.
  Steps(120);
  EXPECT_NEAR(box->Position().y, 2.5f, 0.03f);
}

}  // namespace
}  // namespace platform::testing
