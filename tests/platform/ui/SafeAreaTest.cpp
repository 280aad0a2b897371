// Screens on phones whose notch, rounded corners or home indicator cover the edges, canvases that
// fit both ways, rows that stay centred, and what the dump says of each element's place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/automation/Dump.h"
#include "platform/automation/Paths.h"

namespace platform {
namespace {

using uitest::MakeCanvas;
using uitest::MakeElement;
using uitest::MakePanel;

void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

// A missing object is reported here; an object without a screen rectangle yields an empty Rect,
// which then fails the caller's comparison.
Rect At(World& world, const std::string& path) {
  const GameObject* o = FindPath(world, path);
  EXPECT_NE(o, nullptr) << path;
  return o ? ScreenRectOf(*o).value_or(Rect{}) : Rect{};
}

TEST(SafeAreaTest, InsetsAreCutToTheScreen) {
  // Insets are listed as left, bottom, right, top.
  struct Case {
    SafeAreaInsets given, applied;
  };
  // Negative insets become 0. When two opposite ones ask for too much, the left or bottom one is
  // served first: of 1000 pixels, 900 go to the left, one is kept, and 99 remain for the right. A
  // bottom of 9999 is cut to 499, which leaves 0 for the top.
  const std::vector<Case> cases = {
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{-5, -1, 0, 7}, {0, 0, 0, 7}},
      {{900, 0, 900, 0}, {900, 0, 99, 0}},   // together they leave one pixel of the 1000
      {{0, 9999, 0, 9999}, {0, 499, 0, 0}},  // the 500 pixels high
  };
  for (const Case& c : cases) {
    World world;
    world.SetScreenSize(1000, 500);
    world.SetSafeAreaInsets(c.given);
    const SafeAreaInsets s = world.SafeArea();
    EXPECT_EQ(s, c.applied) << s.left << "," << s.bottom << "," << s.right << "," << s.top;
    const Rect safe = SafeScreenRect(world);
    // Checked apart from the insets, because layout needs at least one pixel each way to work
    // with.
    EXPECT_GE(safe.width, 1);
    EXPECT_GE(safe.height, 1);
  }
}

// A 1000x500 screen with a notch on the left (100), rounded corners on the right (50) and a home
// indicator at the bottom (20): the canvas is the 850x480 rest, controls anchored to its corners
// stay in it, and a backdrop that fills the canvas still draws and takes presses to the screen's
// edges while a child of it stays inside.
class NotchedScreenTest : public ::testing::Test {
 protected:
  World world;
  GameObject* canvas = nullptr;

  void SetUp() override {
    world.SetScreenSize(1000, 500);
    // Left 100, bottom 20, right 50, top 0. That leaves 1000 - 150 = 850 by 480, the same as the
    // canvas's reference, so the scale is 1 and the numbers below are plain pixels.
    world.SetSafeAreaInsets({100, 20, 50, 0});
    canvas = MakeCanvas(world, "UI", {850, 480});
    // Sits in the top right corner of the remaining area, which is at 950,500, so its own corner
    // is at 870,460.
    MakeElement(canvas, "Corner", {{1, 1}, {1, 1}, {1, 1}, {80, 40}, {0, 0}});
    GameObject* backdrop =
        MakeElement(canvas, "Backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    backdrop->AddComponent<Image>();
    MakeElement(backdrop, "Close", {{0, 0}, {0, 0}, {0, 0}, {30, 30}, {0, 0}});
    world.RunFrame(1.0 / 60);
  }
};

TEST_F(NotchedScreenTest, ControlsStayInsideAndBackdropsReachTheEdges) {
  ExpectRect(SafeScreenRect(world), {100, 20, 850, 480}, "safe area");
  ExpectRect(At(world, "UI/Corner"), {870, 460, 80, 40}, "corner");
  // The layout rectangle stays within the insets. What reaches further is the drawn rectangle and
  // the hit test, checked separately below.
  ExpectRect(At(world, "UI/Backdrop"), {100, 20, 850, 480}, "backdrop's layout");
  ExpectRect(At(world, "UI/Backdrop/Close"), {100, 20, 30, 30}, "close");

  const RectTransform* backdrop = FindPath(world, "UI/Backdrop")->GetComponent<RectTransform>();
  const Rect drawn = backdrop->DrawnLocalRect();
  // The drawn rectangle is 150 wider and 20 higher than the layout one, which is exactly what the
  // insets took away.
  EXPECT_NEAR(drawn.width, 1000, 1e-3f);
  EXPECT_NEAR(drawn.height, 500, 1e-3f);
  EXPECT_TRUE(backdrop->ContainsScreenPoint({10, 5}));     // under the notch's corner
  EXPECT_TRUE(backdrop->ContainsScreenPoint({990, 250}));  // under the rounded corner
  const RectTransform* close = FindPath(world, "UI/Backdrop/Close")->GetComponent<RectTransform>();
  EXPECT_FALSE(close->ContainsScreenPoint({10, 5}))
      << "a control in the corner does not reach under the notch";
  // Close covers 100..130 x 20..50, so this point checks that it still takes presses in its own
  // place.
  EXPECT_TRUE(close->ContainsScreenPoint({105, 25}));
}

TEST_F(NotchedScreenTest, TheLayoutFollowsAChangeOfInsets) {
  world.SetSafeAreaInsets({});
  world.RunFrame(1.0 / 60);
  ExpectRect(SafeScreenRect(world), {0, 0, 1000, 500}, "safe area");
  // 1000 wide on an 850 reference (the width decides): everything grows by 1000/850.
  const float s = 1000.0f / 850;
  // Worked out, s is about 1.176: the corner element is about 94.1x47.1 pixels and starts at about
  // 905.9,452.9.
  ExpectRect(At(world, "UI/Corner"), {1000 - 80 * s, 500 - 40 * s, 80 * s, 40 * s}, "corner");
}

TEST(CanvasTest, ExpandAndShrinkFitTheReferenceBothWays) {
  struct Case {
    ScreenMatchMode mode;
    int width, height;
    float factor;
  };
  // Expand takes the smaller of the two ratios, so the whole reference fits, and Shrink the
  // larger. On 2000x1500 the ratios are 2 and 3, so Expand gives 2; on 500x2000 they are 0.5 and
  // 4, so Shrink gives 4. The last case shows the width deciding by default.
  const std::vector<Case> cases = {
      {ScreenMatchMode::Expand, 2000, 500, 1.0f},
      {ScreenMatchMode::Expand, 1000, 2000, 1.0f},
      {ScreenMatchMode::Expand, 2000, 1500, 2.0f},
      {ScreenMatchMode::Shrink, 2000, 500, 2.0f},
      {ScreenMatchMode::Shrink, 500, 2000, 4.0f},
      {ScreenMatchMode::MatchWidthOrHeight, 2000, 500, 2.0f},
  };
  for (const Case& c : cases) {
    World world;
    world.SetScreenSize(c.width, c.height);
    GameObject* canvas = MakeCanvas(world, "UI", {1000, 500});
    canvas->GetComponent<Canvas>()->screenMatchMode = c.mode;
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->ScaleFactor(), c.factor, 1e-5f)
        << static_cast<int>(c.mode) << " on " << c.width << "x" << c.height;
  }
}

TEST(CanvasTest, TheMatchModeIsReadByName) {
  World world;
  const std::string error = uitest::BuildFromJson(world, R"([{"name": "UI", "components": [
      {"type": "RectTransform"}, {"type": "Canvas", "fields": {"screenMatchMode": "Sideways"}}]}])");
  // Looks for the setting and the bad value rather than the full text, so the wording of the
  // message may change.
  EXPECT_NE(error.find("screen match mode"), std::string::npos) << error;
  EXPECT_NE(error.find("Sideways"), std::string::npos) << error;
  // Loaded into the same world, after the failed attempt above.
  const std::string good = uitest::BuildFromJson(world, R"([{"name": "UI", "components": [
      {"type": "RectTransform"}, {"type": "Canvas", "fields": {"screenMatchMode": "Expand"}}]}])");
  EXPECT_EQ(good, "");
  EXPECT_EQ(FindPath(world, "UI")->GetComponent<Canvas>()->screenMatchMode,
            ScreenMatchMode::Expand);
}

// Three 100-wide buttons, 20 apart, in a row centred on a 1000x500 canvas.
class RowTest : public ::testing::Test {
 protected:
  World world;
  GameObject* canvas = nullptr;
  std::vector<GameObject*> buttons;

  void SetUp() override {
    world.SetScreenSize(1000, 500);
    canvas = MakeCanvas(world, "UI");
    // The bar spans the canvas's width and is 100 high, so its middle is at y 50 and the 50-high
    // buttons start at 25.
    GameObject* bar = MakeElement(canvas, "Bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 100}, {0, 0}});
    RowLayout* row = bar->AddComponent<RowLayout>();
    row->spacing = 20;
    for (const char* name : {"A", "B", "C"}) {
      // The buttons are made with the same offset, on top of each other. Spreading them out is
      // left to the row.
      buttons.push_back(
          MakeElement(bar, name, {{0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {100, 50}, {0, 0}}));
      // The row works from this list, and the order of its items is the order from left to right.
      row->items.push_back(Handle<GameObject>(buttons.back()));
    }
    world.RunFrame(1.0 / 60);
  }
};

TEST_F(RowTest, TheShownItemsStayCentredSideBySide) {
  // Three buttons and two gaps take 3 * 100 + 2 * 20 = 340, so the row starts at (1000 - 340) / 2
  // = 330, and each next one is 120 further on.
  ExpectRect(At(world, "UI/Bar/A"), {330, 25, 100, 50}, "A");
  ExpectRect(At(world, "UI/Bar/B"), {450, 25, 100, 50}, "B");
  ExpectRect(At(world, "UI/Bar/C"), {570, 25, 100, 50}, "C");
  buttons[1]->SetActive(false);  // the row closes up at once
  world.RunFrame(1.0 / 60);
  // A hidden item gives up its gap as well as its width: 220 remain, starting at 390.
  ExpectRect(At(world, "UI/Bar/A"), {390, 25, 100, 50}, "A without B");
  ExpectRect(At(world, "UI/Bar/C"), {510, 25, 100, 50}, "C without B");
  buttons[0]->SetActive(false);
  world.RunFrame(1.0 / 60);
  ExpectRect(At(world, "UI/Bar/C"), {450, 25, 100, 50}, "C alone");
  world.SetScreenSize(2000, 1000);  // twice the reference: twice the row
  world.RunFrame(1.0 / 60);
  // At factor 2 the button is 200 wide, so it starts at (2000 - 200) / 2 = 900.
  ExpectRect(At(world, "UI/Bar/C"), {900, 50, 200, 100}, "C alone on a bigger screen");
}

TEST(CanvasAnchorsTest, AnElementAnchoredToItsCanvasReachesTheScreensCorner) {
  World world;
  world.SetScreenSize(1000, 500);
  GameObject* canvas = MakeCanvas(world, "UI");
  GameObject* card =
      MakeElement(canvas, "Card", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
  GameObject* arrow = MakeElement(card, "Arrow", {{1, 1}, {1, 1}, {1, 1}, {40, 40}, {0, 0}});
  // Without this component the arrow would sit in the card's corner, at 560,260. With it, the same
  // anchors are taken against the canvas, which gives 960,460.
  arrow->AddComponent<CanvasAnchors>();
  world.RunFrame(1.0 / 60);
  ExpectRect(At(world, "UI/Card/Arrow"), {960, 460, 40, 40}, "arrow");
  // The arrow is placed by layout alone and stays a child of the card, so its path does not
  // change.
  EXPECT_EQ(arrow->Parent(), card);
}

// What the dump says of each screen element: its place in pixels and whether it is drawn.
TEST(ScreenDumpTest, ScreenRectAndVisibleForEveryScreenElement) {
  World world;
  world.SetScreenSize(1000, 500);
  // Takes 40 off the top. The reference of 1000x460 matches what is left, which keeps the scale at
  // 1.
  world.SetSafeAreaInsets({0, 0, 0, 40});
  GameObject* canvas = MakeCanvas(world, "UI", {1000, 460});
  MakePanel(canvas, "Shown", {0, 0}, {100, 50}, false);
  MakePanel(canvas, "Hidden", {0, 0}, {100, 50}, false)->SetActive(false);
  // The panel's centre is 900 right of the canvas's, so it starts at 500 + 900 - 50 = 1350, beyond
  // the 1000 pixels of the screen.
  MakePanel(canvas, "Away", {900, 0}, {100, 50}, false);  // wholly right of the screen
  GameObject* inner = MakeElement(canvas, "Inner", {});
  // A nested canvas that is switched off stops what is below it from being drawn, though UnderOff
  // keeps its rectangle.
  inner->AddComponent<Canvas>()->SetEnabled(false);
  MakePanel(inner, "UnderOff", {0, 0}, {10, 10}, false);
  world.CreateObject("Plain");  // no screen element: neither field
  world.RunFrame(1.0 / 60);

  const Json dump = DumpWorld(world);
  EXPECT_EQ(dump.at("screen"), Json::array({1000, 500}));
  EXPECT_EQ(dump.at("safeArea"), Json::array({0, 0, 1000, 460}));
  // The expected rectangle is left null where hasRect is false, and is not read in that case.
  struct Want {
    const char* path;
    bool hasRect;
    Json rect;
    bool visible;
  };
  const std::vector<Want> wants = {
      {"UI", true, Json::array({0, 0, 1000, 460}), true},
      {"UI/Shown", true, Json::array({450, 205, 100, 50}), true},
      {"UI/Hidden", true, Json::array({450, 205, 100, 50}), false},
      {"UI/Away", true, Json::array({1350, 205, 100, 50}), false},
      {"UI/Inner/UnderOff", true, Json::array({495, 225, 10, 10}), false},
      {"Plain", false, nullptr, false},
  };
  for (const Want& w : wants) {
    const Json* entry = nullptr;
    // The entry points into the dump, which therefore has to stay alive and unchanged while it is
    // used.
    for (const Json& o : dump.at("objects"))
      if (o.at("path") == w.path) entry = &o;
    ASSERT_NE(entry, nullptr) << w.path;
    // The rectangle and the visible flag come together: an object has both fields or neither.
    EXPECT_EQ(entry->contains("screenRect"), w.hasRect) << w.path;
    EXPECT_EQ(entry->contains("visible"), w.hasRect) << w.path;
    // Has to come before the reads below, since a plain object has no such fields to read.
    if (!w.hasRect) continue;
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(entry->at("screenRect")[i].get<float>(), w.rect[i].get<float>(), 1e-3f)
          << w.path << " " << i;
    EXPECT_EQ(entry->at("visible"), w.visible) << w.path;
  }
}

}  // namespace
}  // namespace platform
