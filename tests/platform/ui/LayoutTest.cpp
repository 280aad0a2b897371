// Canvas scaling and anchored layout: where elements land on screens of different sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/automation/Paths.h"

namespace platform {
namespace {

using uitest::ElementSpec;
using uitest::MakeCanvas;
using uitest::MakeElement;

// A match of 0 lets the width decide and 1 the height; values between blend the two ratios.
struct ScaleCase {
  Vector2 reference;
  int width, height;
  float match;
  float factor;
};

TEST(CanvasTest, ScaleFactorFollowsTheScreenFromTheReference) {
  // On 1104x1242 the width ratio is 1104/2208 = 0.5 and the height ratio 1, so match 0 gives 0.5,
  // match 1 gives 1, and 0.5 gives their geometric mean, sqrt(0.5 * 1). On 3000x1000 the ratios
  // are 3 and 2, hence sqrt(6).
  const std::vector<ScaleCase> cases = {
      {{2208, 1242}, 2208, 1242, 0, 1.0f},
      {{2208, 1242}, 1104, 1242, 0, 0.5f},
      {{2208, 1242}, 1104, 1242, 1, 1.0f},
      {{2208, 1242}, 1104, 1242, 0.5f, std::sqrt(0.5f)},
      {{1000, 500}, 3000, 1000, 0.5f, std::sqrt(6.0f)},
      {{1000, 500}, 500, 1000, 1, 2.0f},
  };
  for (const ScaleCase& c : cases) {
    World world;
    world.SetScreenSize(c.width, c.height);
    GameObject* canvas = MakeCanvas(world, "UI", c.reference, c.match);
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->ScaleFactor(), c.factor, 1e-5f)
        << c.width << "x" << c.height << " match " << c.match;
  }
}

TEST(CanvasTest, FixedScaleFactorWhenNotScalingWithTheScreen) {
  World world;
  world.SetScreenSize(800, 600);
  GameObject* canvas = MakeCanvas(world, "UI");
  Canvas* c = canvas->GetComponent<Canvas>();
  c->scaleWithScreen = false;
  c->scaleFactor = 2;
  // With a fixed factor of 2, the 10x10 box at 5,5 becomes 20x20 pixels at 10,10. The 800x600
  // screen has no say in it.
  GameObject* e = MakeElement(canvas, "Box", {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {5, 5}});
  EXPECT_EQ(*ScreenRectOf(*e), (Rect{10, 10, 20, 20}));
}

// One layout shown on three screens. The canvas's reference is 1000x500 with the width deciding,
// so the 2000x1000 screen doubles everything and the 1000x1000 one only adds height.
class AnchoredLayoutTest : public ::testing::Test {
 protected:
  World world;
  GameObject* canvas = nullptr;

  void SetUp() override {
    world.SetScreenSize(1000, 500);
    canvas = MakeCanvas(world, "UI");
    // The element spec lists lower anchor, upper anchor, pivot, size and offset. Here the pivot
    // sits 10 in from the top right corner: x = 1000 - 10 - 100 = 890, y = 500 - 10 - 50 = 440.
    MakeElement(canvas, "TopRight", {{1, 1}, {1, 1}, {1, 1}, {100, 50}, {-10, -10}});
    // Between spread anchors the size is added to the distance between them: 1000 - 20 = 980 wide,
    // leaving 10 free on either side.
    MakeElement(canvas, "BottomBar", {{0, 0}, {1, 0}, {0.5f, 0}, {-20, 40}, {0, 5}});
    GameObject* middle = MakeElement(
        canvas, "Middle", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
    // Anchored to the left edge of Middle rather than of the canvas: x = 400 + 5 = 405, and
    // centred vertically at 250, so y = 240.
    MakeElement(middle, "LeftEdge", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {20, 20}, {5, 0}});
    GameObject* scaled =
        MakeElement(canvas, "Scaled", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100}});
    // The scale applies to children too. Scaled then reaches from 100 to 300, and Inner shows as
    // 20x20 with its corner there, starting at 280.
    scaled->SetLocalScale({2, 2, 1});
    MakeElement(scaled, "Inner", {{1, 1}, {1, 1}, {1, 1}, {10, 10}, {0, 0}});
  }

  // Reports a missing object or rectangle and goes on with an empty Rect, so one bad path does not
  // hide the results of later cases.
  Rect RectOf(const std::string& path) {
    GameObject* o = FindPath(world, path);
    EXPECT_NE(o, nullptr) << path;
    const auto r = o ? ScreenRectOf(*o) : std::nullopt;
    EXPECT_TRUE(r.has_value()) << path;
    return r.value_or(Rect{});
  }
};

struct LayoutCase {
  int width, height;
  const char* path;
  Rect rect;
};

void ExpectRectNear(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

TEST_F(AnchoredLayoutTest, ElementsFollowTheirAnchorsOnEveryScreen) {
  // On the 1000x1000 screen the factor stays 1 and the canvas is 1000 high, so Middle moves up to
  // y = 500 - 50 = 450 while BottomBar stays put.
  const std::vector<LayoutCase> cases = {
      {1000, 500, "UI/TopRight", {890, 440, 100, 50}},
      {1000, 500, "UI/BottomBar", {10, 5, 980, 40}},
      {1000, 500, "UI/Middle", {400, 200, 200, 100}},
      {1000, 500, "UI/Middle/LeftEdge", {405, 240, 20, 20}},
      {1000, 500, "UI/Scaled", {100, 100, 200, 200}},
      {1000, 500, "UI/Scaled/Inner", {280, 280, 20, 20}},
      {2000, 1000, "UI/TopRight", {1780, 880, 200, 100}},
      {2000, 1000, "UI/BottomBar", {20, 10, 1960, 80}},
      {2000, 1000, "UI/Middle", {800, 400, 400, 200}},
      {2000, 1000, "UI/Middle/LeftEdge", {810, 480, 40, 40}},
      {2000, 1000, "UI/Scaled", {200, 200, 400, 400}},
      {2000, 1000, "UI/Scaled/Inner", {560, 560, 40, 40}},
      {1000, 1000, "UI/TopRight", {890, 940, 100, 50}},
      {1000, 1000, "UI/BottomBar", {10, 5, 980, 40}},
      {1000, 1000, "UI/Middle", {400, 450, 200, 100}},
      {1000, 1000, "UI/Middle/LeftEdge", {405, 490, 20, 20}},
  };
  for (const LayoutCase& c : cases) {
    // The scene is not rebuilt between screens, so the existing elements have to follow each
    // resize within one frame.
    world.SetScreenSize(c.width, c.height);
    world.RunFrame(1.0 / 60);
    ExpectRectNear(
        RectOf(c.path), c.rect,
        std::string(c.path) + " on " + std::to_string(c.width) + "x" + std::to_string(c.height));
  }
}

TEST_F(AnchoredLayoutTest, AnElementsWorldPositionIsItsPivotInPixels) {
  world.SetScreenSize(2000, 1000);
  world.RunFrame(1.0 / 60);
  const Vector3 p = FindPath(world, "UI/TopRight")->Position();
  // TopRight has its pivot in its own top right corner. At factor 2 the offset of 10 is 20 pixels,
  // giving 2000 - 20 and 1000 - 20.
  EXPECT_NEAR(p.x, 1980, 1e-3f);
  EXPECT_NEAR(p.y, 980, 1e-3f);
  const auto center = ScreenCenterOf(*FindPath(world, "UI/BottomBar"));
  ASSERT_TRUE(center);
  EXPECT_NEAR(center->x, 1000, 1e-3f);
  EXPECT_NEAR(center->y, 50, 1e-3f);
}

TEST_F(AnchoredLayoutTest, ATransformMovedByGameCodeIsTakenOverAndKeptOnResize) {
  GameObject* middle = FindPath(world, "UI/Middle");
  middle->SetPosition({300, 200, 0});  // a joystick base moved to a touch point
  world.RunFrame(1.0 / 60);
  RectTransform* rt = middle->GetComponent<RectTransform>();
  // Middle is anchored to the canvas centre, 500,250, so the new position 300,200 is read back as
  // an offset of -200,-50.
  EXPECT_NEAR(rt->AnchoredPosition().x, -200, 1e-3f);
  EXPECT_NEAR(rt->AnchoredPosition().y, -50, 1e-3f);
  ExpectRectNear(RectOf("UI/Middle"), {200, 150, 200, 100}, "moved");

  world.SetScreenSize(2000, 1000);
  world.RunFrame(1.0 / 60);
  // The offset doubles with the screen: the centre is 1000 - 400 = 600 across and 500 - 100 = 400
  // up, and half of the 400x200 size takes the corner to 400,300.
  ExpectRectNear(RectOf("UI/Middle"), {400, 300, 400, 200}, "moved, then a bigger screen");
  // The offset is kept in canvas units, so the resize must leave its value alone.
  EXPECT_NEAR(rt->AnchoredPosition().x, -200, 1e-3f);
}

TEST_F(AnchoredLayoutTest, SettersPlaceTheElementAtOnce) {
  RectTransform* rt = FindPath(world, "UI/Middle")->GetComponent<RectTransform>();
  // No frame is run in this test: position, size and screen rectangle have to be right as soon as
  // a setter returns.
  rt->SetAnchoredPosition({100, 0});
  EXPECT_NEAR(FindPath(world, "UI/Middle")->Position().x, 600, 1e-3f);
  // Axis 0 is the width. It grows around the pivot in the middle, at x 600, so the left edge lands
  // on 600 - 150 = 450.
  rt->SetSizeWithCurrentAnchors(0, 300);
  EXPECT_NEAR(rt->Size().x, 300, 1e-3f);
  ExpectRectNear(RectOf("UI/Middle"), {450, 200, 300, 100}, "after the setters");
}

TEST(ScreenTest, ObjectsThatAreNoScreenElementsHaveNoCentre) {
  World world;
  GameObject* plain = world.CreateObject("Crate");
  EXPECT_FALSE(ScreenCenterOf(*plain));
  GameObject* loose = world.CreateObject("Loose");
  loose->AddComponent<RectTransform>();  // a rect with no canvas above it
  EXPECT_FALSE(ScreenCenterOf(*loose));
  GameObject* canvas = MakeCanvas(world, "UI");
  GameObject* hidden = MakeElement(canvas, "Hidden", {});
  hidden->SetActive(false);
  // Being inactive does not take away an element's place; having no canvas above it does.
  EXPECT_TRUE(ScreenCenterOf(*hidden));
}

}  // namespace
}  // namespace platform
