// Labels, images and scroll bars: their content fields, the fill amount's range, the progress
// fill of a scroll bar, and what the dump shows of them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/automation/Dump.h"
#include "platform/automation/Paths.h"

namespace platform {
namespace {

using uitest::BuildFromJson;
using uitest::MakeCanvas;
using uitest::MakeElement;

TEST(ImageTest, FillAmountStaysWithinZeroAndOne) {
  World world;
  Image* image = world.CreateObject("Fill")->AddComponent<Image>();
  // Each pair holds the value to set and the value to read back. NaN has its own case because it
  // compares false with both limits, so a plain clamp would let it through; here it must read as
  // 0.
  const std::vector<std::pair<float, float>> cases = {
      {0.3f, 0.3f},
      {1.2f, 1.0f},
      {-0.5f, 0.0f},
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {1.0f, 1.0f}};
  for (const auto& [set, read] : cases) {
    image->SetFillAmount(set);
    // Exact equality is intended: a value already in range must come back unchanged, and one
    // outside it must land on the limit itself.
    EXPECT_EQ(image->FillAmount(), read) << set;
  }
  // A refill in steps of 0.011 from empty is full at the 91st step and stays at exactly 1.
  image->SetFillAmount(0);
  int steps = 0;
  // Ninety steps add up to about 0.99 and the next would reach about 1.001, which the setter cuts
  // to 1. The cap of 200 ends the loop if the amount never gets there.
  while (image->FillAmount() < 1.0f && steps < 200) {
    image->SetFillAmount(image->FillAmount() + 0.011f);
    ++steps;
  }
  EXPECT_EQ(steps, 91);
  EXPECT_EQ(image->FillAmount(), 1.0f);
}

// `component` is the JSON of one whole component, and `error` is the part of the message that
// follows the path shared by the cases.
struct FieldErrorCase {
  const char* component;
  const char* error;
};

// Content is held to a stricter rule than the setter: a fill amount of 1.5 is refused here with an
// error, while SetFillAmount turns 1.2 into 1.
TEST(WidgetContentTest, BadWidgetFieldsAreLoadErrors) {
  // BuildFromJson names its source "test.json" and steps into "objects" itself, so the path has
  // that part although the JSON passed in is a bare array. Both indexes are 0 because each case
  // builds one object with one component.
  const std::string at = "test.json: $.objects[0].components[0].fields.";
  const std::vector<FieldErrorCase> cases = {
      {R"({"type": "Image", "fields": {"fillAmount": 1.5}})",
       "fillAmount: expected a number from 0 to 1, found 1.5"},
      {R"({"type": "Image", "fields": {"type": "Round"}})",
       "type: unknown image type 'Round' (known: Simple, Sliced, Filled)"},
      {R"({"type": "Text", "fields": {"alignment": 4}})",
       "alignment: expected one of UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, "
       "MiddleRight, "
       "LowerLeft, LowerCenter, LowerRight (alignment), found an integer"},
      {R"({"type": "Text", "fields": {"font": "NoSuchFont"}})", "font: unknown font 'NoSuchFont'"},
      {R"({"type": "Scrollbar", "fields": {"value": -0.1}})",
       "value: expected a number from 0 to 1, found -0.1"},
      {R"({"type": "Button", "fields": {"interactable": 1}})",
       "interactable: expected true or false, found an integer"},
  };
  for (const FieldErrorCase& c : cases) {
    World world;
    EXPECT_EQ(BuildFromJson(world,
                            std::string(R"([{"name": "E", "components": [)") + c.component + "]}]"),
              at + c.error);
  }
}

TEST(WidgetContentTest, LabelFieldsLoadByName) {
  World world;
  // The font has to be registered before the build, since a font name that is not known is a load
  // error. Add takes over the pointer, so `bold` must not be used after the move.
  auto bold = std::make_unique<Font>();
  bold->name = "OpenSans_Bold";
  Assets<Font>::Add(std::move(bold));
  ASSERT_EQ(BuildFromJson(world, R"([{"name": "Title", "components": [{"type": "Text", "fields": {
      "text": "Level: 3", "color": [1, 0, 0], "fontSize": 40, "font": "OpenSans_Bold",
      "alignment": "MiddleCenter", "raycastTarget": false}}]}])"),
            "");
  const Text* t = FindPath(world, "Title")->GetComponent<Text>();
  EXPECT_EQ(t->text, "Level: 3");
  // The content gives three colour numbers; the alpha left out becomes 1.
  EXPECT_EQ(t->color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(t->fontSize, 40);
  EXPECT_EQ(t->FontName(), "OpenSans_Bold");
  EXPECT_EQ(t->alignment, TextAlignment::MiddleCenter);
  EXPECT_FALSE(t->raycastTarget);
}

// `fill` is the expected screen rectangle as x, y, width and height, with y growing upwards.
struct ProgressCase {
  ScrollDirection direction;
  float value;
  Rect fill;
};

// A bar of 400x20 centred on a 1000x500 screen: 300..700 x 240..260.
TEST(ScrollbarTest, TheValueIsTheFilledPartOfTheBar) {
  // The fill starts at the edge the direction names first. At 0.25 it is 400 * 0.25 = 100 wide, so
  // from the right it begins at 700 - 100 = 600. Vertical directions keep the full width and share
  // out the height: 0.5 of 20 is 10, from 240 upwards or from 250 to the top.
  const std::vector<ProgressCase> cases = {
      {ScrollDirection::LeftToRight, 0.25f, {300, 240, 100, 20}},
      {ScrollDirection::LeftToRight, 1.5f, {300, 240, 400, 20}},
      {ScrollDirection::LeftToRight, 0, {300, 240, 0, 20}},
      {ScrollDirection::RightToLeft, 0.25f, {600, 240, 100, 20}},
      {ScrollDirection::BottomToTop, 0.5f, {300, 240, 400, 10}},
      {ScrollDirection::TopToBottom, 0.5f, {300, 250, 400, 10}},
  };
  for (const ProgressCase& c : cases) {
    World world;
    // The same size as MakeCanvas's default reference resolution, so one canvas unit is one pixel
    // and the expected rectangles can be read straight off the bar's size.
    world.SetScreenSize(1000, 500);
    GameObject* canvas = MakeCanvas(world, "UI");
    GameObject* bar =
        MakeElement(canvas, "Bar", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 20}, {0, 0}});
    // With a zero size delta the handle is exactly as large as the span between its anchors, which
    // at first is the whole bar.
    GameObject* handle = MakeElement(bar, "Handle", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    Scrollbar* s = bar->AddComponent<Scrollbar>();
    s->direction = c.direction;
    s->handleRect = Handle<GameObject>(handle);
    // Set last, when the direction and the handle are already in place.
    s->SetValue(c.value);
    EXPECT_EQ(s->Value(), std::clamp(c.value, 0.0f, 1.0f));
    // No frame runs after SetValue, so the handle's rectangle must be right as soon as the value
    // is set.
    EXPECT_EQ(*ScreenRectOf(*handle), c.fill) << static_cast<int>(c.direction) << " " << c.value;
  }
}

TEST(WidgetDumpTest, TheDumpShowsLabelsImagesAndButtonsOnTheirObjects) {
  World world;
  ASSERT_EQ(
      BuildFromJson(
          world, R"([{"name": "UI", "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [
        {"name": "Gold", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "$ 05"}}]},
        {"name": "Refill", "components": [{"type": "RectTransform"},
          {"type": "Image", "fields": {"color": [1, 1, 0, 0.5], "fillAmount": 0.25, "sprite": "fire"}}]},
        {"name": "Next", "components": [{"type": "RectTransform"}, {"type": "Image"},
          {"type": "Button", "fields": {"interactable": false}}]}]}])"),
      "");
  world.RunFrame(1.0 / 60);
  const Json dump = DumpWorld(world);
  // Finds an object's entry by its full path and returns a copy. ADD_FAILURE does not leave the
  // lambda, so a missing path still needs a return value; the empty Json lets the test go on to
  // the other checks.
  auto entry = [&](const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path) return o;
    ADD_FAILURE() << "no " << path << " in the dump";
    return Json();
  };
  EXPECT_EQ(entry("UI/Gold")["text"], "$ 05");
  EXPECT_EQ(entry("UI/Refill")["color"], Json::parse("[1, 1, 0, 0.5]"));
  // 0.25 is exact in binary, so the float in the image and the number in the dump can be compared
  // without a tolerance.
  EXPECT_EQ(entry("UI/Refill")["fill"], 0.25);
  EXPECT_EQ(entry("UI/Next")["interactable"], false);
  // Index 1 because the RectTransform comes first in the object's component list.
  const Json refill = entry("UI/Refill")["components"][1];
  EXPECT_EQ(refill["type"], "Image");
  EXPECT_EQ(refill["fields"]["sprite"], "fire");
  // The content sets no image type, so this is the default. It is the image's own field, apart
  // from the component's "type" checked above.
  EXPECT_EQ(refill["fields"]["type"], "Simple");
}

}  // namespace
}  // namespace platform
