// The layer collision table, the "physics" settings and the content codecs of physics fields.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "PhysicsFixture.h"
#include "platform/content/Content.h"

namespace platform::testing {
namespace {

// Checks how physics settings and physics field values are read from JSON, and that accepted
// values then act on the simulation. Table-driven cases feed one JSON text each to a reader and
// compare the whole error message, so its wording and JSON path are part of the contract.
// ContentFolder takes the longer route through files on disk, Content::Load and a scene load,
// while other tests apply settings or call Physics directly. The ignored layer pairs are reached
// through static Physics functions, so what one load leaves behind can reach later tests.
struct BadSettings {
  const char* json;
  const char* error;  // empty: accepted
};

class PhysicsSettingsFile : public ::testing::TestWithParam<BadSettings> {};

TEST_P(PhysicsSettingsFile, AreCheckedWithFilePathAndFault) {
  LoadContext ctx("settings.json");
  platform::PhysicsSettings settings;
  const bool ok = Physics::ReadSettings(Json::parse(GetParam().json), settings, ctx);
  EXPECT_EQ(ok, std::string(GetParam().error).empty());
  EXPECT_EQ(ctx.Error(), GetParam().error);
}

// The first row has no physics key and is accepted, so the block is optional; [2, 2] shows that a
// layer may be paired with itself. In ignore[1][1] the first index picks the pair and the second
// the side within it: 32, one past the highest layer.
INSTANTIATE_TEST_SUITE_P(
    Settings, PhysicsSettingsFile,
    ::testing::Values(
        BadSettings{R"({"scenes": []})", ""},
        BadSettings{R"({"physics": {"gravity": [0, -20, 0], "ignore": [[4, 10], [2, 2]]}})", ""},
        BadSettings{R"({"physics": 3})",
                    "settings.json: $.physics: expected an object with gravity and ignore, found "
                    "an integer"},
        BadSettings{
            R"({"physics": {"gravity": [0, -9.81]}})",
            "settings.json: $.physics.gravity: expected three numbers [x, y, z], found [0,-9.81]"},
        BadSettings{
            R"({"physics": {"gravity": "down"}})",
            "settings.json: $.physics.gravity: expected three numbers [x, y, z], found a string"},
        BadSettings{R"({"physics": {"ignore": [[4, 10], [4, 32]]}})",
                    "settings.json: $.physics.ignore[1][1]: a layer is an integer 0..31, found 32"},
        BadSettings{R"({"physics": {"ignore": [4, 10]}})",
                    "settings.json: $.physics.ignore[0]: expected a pair of layers [a, b], found "
                    "an integer"},
        BadSettings{
            R"({"physics": {"ignore": {"4": 10}}})",
            "settings.json: $.physics.ignore: expected an array of layer pairs, found an object"},
        BadSettings{
            R"({"physics": {"drag": 1}})",
            "settings.json: $.physics.drag: unknown key (physics settings have gravity, ignore)"}));

// A content folder of its own with the given settings and one empty scene "S".
class ContentFolder {
 public:
  // The process id keeps test processes running side by side apart, and the counter does so for
  // folders within one process. Each ofstream is a temporary that closes at the end of its
  // statement, so the files are complete before a Content reads them.
  explicit ContentFolder(const std::string& settings)
      : root_(std::filesystem::temp_directory_path() /
              ("barrage-physics-" + std::to_string(::getpid()) + "-" + std::to_string(next_++))) {
    std::filesystem::create_directories(root_ / "scenes");
    std::ofstream(root_ / "settings.json") << settings;
    std::ofstream(root_ / "scenes" / "S.json") << R"({"objects": []})";
  }
  ~ContentFolder() { std::filesystem::remove_all(root_); }
  std::string Root() const { return root_.string(); }

 private:
  static inline int next_ = 0;
  std::filesystem::path root_;
};

// The refused and the accepted load share one world, so a failed Load must leave it fit for
// another try.
TEST_F(PhysicsTest, ContentLoadStopsOnBadPhysicsSettingsAndAppliesGoodOnesWithTheScene) {
  {
    const ContentFolder folder(R"({"scenes": ["S"], "physics": {"ignore": [[3, 40]]}})");
    Content content({folder.Root()});
    EXPECT_FALSE(content.Load(world));
    EXPECT_EQ(content.Error(),
              folder.Root() +
                  "/settings.json: $.physics.ignore[0][1]: a layer is an integer 0..31, found 40");
  }
  const ContentFolder folder(R"({"scenes": ["S"], "physics": {"ignore": [[3, 5]]}})");
  Content content({folder.Root()});
  ASSERT_TRUE(content.Load(world)) << content.Error();
  ASSERT_TRUE(world.LoadSceneNow("S"));
  // The file lists the pair as [3, 5] but the question is (5, 3): the order of the two layers must
  // not matter.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(5, 3));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
  // The settings live on in the process: leave empty ones for the tests after this one.
  const ContentFolder empty("{}");
  Content reset({empty.Root()});
  EXPECT_TRUE(reset.Load(world));
}

TEST_F(PhysicsTest, SettingsSetGravityAndLayersThatNeverTouch) {
  physics.ApplySettings(platform::PhysicsSettings{{0, -20, 0}, {{4, 10}}});
  EXPECT_EQ(Physics::Gravity(), (Vector3{0, -20, 0}));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 4));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(4, 4));
  // The floor is 1 thick around y = -0.5, so its top is at 0 and a unit box rests with its centre
  // at 0.5. It spans -5 to 5 in x, so neither box, at 0 and 3, can get below it by missing the
  // edge.
  Box("floor4", {0, -0.5f, 0}, {10, 1, 10}, 4);
  GameObject* on10 = Box("on10", {0, 2, 0}, {1, 1, 1}, 10);
  GameObject* on0 = Box("on0", {3, 2, 0}, {1, 1, 1}, 0);
  Body(on10, 1, true);
  Body(on0, 1, true);
  Steps(60);
  EXPECT_LT(on10->Position().y, -2);  // fell through
  EXPECT_NEAR(on0->Position().y, 0.5f, 0.02f);
  // Changed while resting: the box drops through at once.
  Physics::IgnoreLayerCollision(0, 4);
  Steps(30);
  EXPECT_LT(on0->Position().y, -0.5f);
  // The same settings again leave what game code changed alone.
  physics.ApplySettings(platform::PhysicsSettings{{0, -20, 0}, {{4, 10}}});
  // The pair (0, 4) is not in the settings, so a second apply that rebuilt the table from them
  // would lose it.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 4));
}

TEST_F(PhysicsTest, IgnoredLayersAlsoStopTheCapsuleMover) {
  Box("floor", {0, -0.5f, 0}, {10, 1, 10}, 0);
  Box("ghostWall", {2, 1, 0}, {1, 2, 4}, 9);
  GameObject* player = world.CreateObject("player");
  player->SetLayer(8);
  player->SetPosition({0, 1.08f, 0});
  auto* cc = player->AddComponent<CharacterController>();
  Physics::IgnoreLayerCollision(8, 9);
  // Thirty moves of 0.1 add up to 3 only if nothing blocks them: the wall spans x from 1.5 to 2.5.
  // The downward part presses the capsule onto the floor, whose layer 0 is not ignored, so it must
  // still end grounded.
  for (int i = 0; i < 30; ++i) cc->Move({0.1f, -0.1f, 0});
  EXPECT_NEAR(player->Position().x, 3, 1e-3f);
  EXPECT_TRUE(cc->IsGrounded());
}

struct FieldCase {
  const char* json;
  uint32_t bits;      // when accepted
  const char* error;  // empty: accepted
};

class ConstraintsField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ConstraintsField, ReadsBitsOrNames) {
  LoadContext ctx("templates/crate.json");
  // Kept in a variable for the whole test because it puts .constraints into the reported path; the
  // capsule direction test takes no such step and its error names plain $.
  const auto step = ctx.At("constraints");
  RigidbodyConstraints out = RigidbodyConstraints::None;
  const bool ok = FieldCodec<RigidbodyConstraints>::Load(Json::parse(GetParam().json), out, ctx);
  EXPECT_EQ(ctx.Error(), GetParam().error);
  if (ok) {
    EXPECT_EQ(static_cast<uint32_t>(out), GetParam().bits);
  }
  EXPECT_EQ(ok, std::string(GetParam().error).empty());
}

// Names are combined by or: 2 | 112 gives 114. FreezeAll is 126, which leaves bit 0 unused, so the
// number 1 is refused. An empty array is valid and means no constraint, while a lone string is
// refused even when it is a known name.
INSTANTIATE_TEST_SUITE_P(
    Settings, ConstraintsField,
    ::testing::Values(
        FieldCase{"14", 14, ""}, FieldCase{R"(["FreezePositionX", "FreezeRotation"])", 2 | 112, ""},
        FieldCase{"[]", 0, ""},
        FieldCase{
            "1", 0,
            "templates/crate.json: $.constraints: constraints 1 has bits outside FreezeAll (126)"},
        FieldCase{
            R"(["FreezePositionY", "Freeze"])", 0,
            "templates/crate.json: $.constraints[1]: unknown constraint 'Freeze' (known: None, "
            "FreezePositionX, FreezePositionY, FreezePositionZ, FreezeRotationX, FreezeRotationY, "
            "FreezeRotationZ, FreezePosition, FreezeRotation, FreezeAll)"},
        FieldCase{
            R"("FreezeAll")", 0,
            "templates/crate.json: $.constraints: expected an integer or an array of constraint "
            "names, found a string"}));

TEST(CapsuleDirectionField, AcceptsAnAxisNumberOrLetter) {
  for (const auto& [json, expected] :
       {std::pair{"0", CapsuleDirection::X}, std::pair{"\"Y\"", CapsuleDirection::Y},
        std::pair{"2", CapsuleDirection::Z}}) {
    LoadContext ctx("t.json");
    // Starting from Y, the rows for X and Z pass only if the codec writes its result.
    CapsuleDirection d = CapsuleDirection::Y;
    EXPECT_TRUE(FieldCodec<CapsuleDirection>::Load(Json::parse(json), d, ctx)) << json;
    EXPECT_EQ(d, expected) << json;
  }
  LoadContext ctx("t.json");
  CapsuleDirection d = CapsuleDirection::Y;
  EXPECT_FALSE(FieldCodec<CapsuleDirection>::Load(Json::parse("3"), d, ctx));
  EXPECT_EQ(ctx.Error(),
            "t.json: $: expected one of X, Y, Z, or 0..2 (capsule direction), found 3");
}

TEST_F(PhysicsTest, ContentFieldsReachTheComponents) {
  GameObject* o = world.CreateObject("crate");
  auto* rb = o->AddComponent<Rigidbody>();
  const ClassInfo& info = ClassRegistry::Of<Rigidbody>();
  LoadContext ctx("templates/crate.json");
  // Values go in through the class's field table by key and are read back through the component's
  // getters, which proves that each key is tied to the right property.
  ASSERT_TRUE(info.FindField("mass")->load(*rb, Json(4.5), ctx));
  ASSERT_TRUE(info.FindField("drag")->load(*rb, Json(2), ctx));
  ASSERT_TRUE(info.FindField("isKinematic")->load(*rb, Json(true), ctx));
  ASSERT_TRUE(info.FindField("constraints")->load(*rb, Json::parse(R"(["FreezeRotation"])"), ctx));
  EXPECT_EQ(rb->Mass(), 4.5f);
  EXPECT_EQ(rb->Drag(), 2);
  EXPECT_TRUE(rb->IsKinematic());
  EXPECT_EQ(rb->Constraints(), RigidbodyConstraints::FreezeRotation);
  const ClassInfo& capsule = *ClassRegistry::Find("CapsuleCollider");
  for (const char* field : {"isTrigger", "center", "radius", "height", "direction"})
    EXPECT_NE(capsule.FindField(field), nullptr) << field;
  const ClassInfo& mover = *ClassRegistry::Find("CharacterController");
  for (const char* field :
       {"center", "radius", "height", "slopeLimit", "stepOffset", "skinWidth", "minMoveDistance"})
    EXPECT_NE(mover.FindField(field), nullptr) << field;
}

}  // namespace
}  // namespace platform::testing
