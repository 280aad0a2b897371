// The automation verbs that point at screen elements, played through normal routing, and the
// effect of a tapped button's operation in the dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/automation/Dump.h"
#include "platform/automation/Paths.h"
#include "platform/automation/Script.h"
#include "platform/input/Input.h"

namespace platform {
namespace {

using uitest::BuildFromJson;

// A purse the store screen's buttons fill; its total is run-time state the dump shows.
class Purse : public Component, public DragHandler {
 public:
  int total = 0;
  float dragged = 0;
  void Deposit(int amount) { total += amount; }
  // Adds up the horizontal movement and ignores the vertical.
  void OnDrag(const PointerEventData& e) override { dragged += e.delta.x; }
  static void Describe(ClassBuilder<Purse>& c) {
    // The names given here are the ones the screen's JSON and the dump use: "Deposit" is what a
    // button's onClick calls, and the two states are what the tests read back.
    c.State("total", &Purse::total)
        .State("dragged", &Purse::dragged)
        .Operation("Deposit", &Purse::Deposit);
  }
};

// Buy hangs from the bottom right corner and Pad fills the left half, so the two do not overlap.
// Pad carries a Purse of its own, which keeps its drags apart from the deposits made to Bank.
const char* kScreen = R"([{"name": "Bank", "components": [{"type": "Purse"}]},
  {"name": "UI", "components": [{"type": "RectTransform"},
     {"type": "Canvas", "fields": {"referenceResolution": [2208, 1242]}}],
   "children": [
     {"name": "Buy", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [1, 0], "anchorMax": [1, 0],
          "sizeDelta": [200, 100], "anchoredPosition": [-150, 100]}},
        {"type": "Image"},
        {"type": "Button", "fields": {"onClick": [{"target": "Bank", "method": "Deposit", "arg": 950}]}}]},
     {"name": "Pad", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "pivot": [0, 0],
          "sizeDelta": [0, 0]}},
        {"type": "Image"}, {"type": "Purse"}]}]}])";

class ScriptedScreenTest : public ::testing::Test {
 protected:
  World world;
  ScriptHooks hooks;

  // Purse has to be registered before the screen is built, because the JSON refers to it by name.
  // The hook gives scripts the screen position of an element.
  void SetUp() override {
    ClassRegistry::Register<Purse>("Purse");
    world.SetScreenSize(1104, 621);  // half the reference: every element at half size
    ASSERT_EQ(BuildFromJson(world, kScreen), "");
    hooks.elementCenter = [](const GameObject& o) { return ScreenCenterOf(o); };
  }

  // Plays the script to its end and returns the dump.
  Json Play(const std::string& text) {
    Script script;
    std::string error;
    EXPECT_TRUE(Script::Parse(text, "test.script", hooks, script, error)) << error;
    ScriptRunner runner(world, std::move(script), hooks);
    // Steps the clock at 60 frames a second from 0, with a cap of 600 frames, about ten seconds,
    // so a script that does not finish cannot hang the test.
    for (int frame = 0; frame < 600 && !runner.Finished(); ++frame) world.RunFrameAt(frame / 60.0);
    // One more frame gives the script's last action time to take effect before the dump.
    world.RunFrameAt(world.ClockTime() + 1 / 60.0);
    EXPECT_FALSE(runner.Failed()) << runner.Error();
    return DumpWorld(world);
  }

  // Returns a copy of the Purse fields of the object at that exact path. If there is none, it
  // records a failure and returns null JSON, so the caller's comparison fails as well instead of
  // crashing.
  static Json Fields(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path)
        for (const Json& c : o["components"])
          if (c["type"] == "Purse") return c["fields"];
    ADD_FAILURE() << "no Purse at " << path;
    return Json();
  }
};

TEST_F(ScriptedScreenTest, TappingAButtonShowsItsOperationsEffectInTheDump) {
  const auto center = ScreenCenterOf(*FindPath(world, "UI/Buy"));
  ASSERT_TRUE(center);
  // The canvas is at half scale, so the offset of (-150, 100) from the bottom right corner becomes
  // (-75, 50), which puts the centre at (1029, 50).
  EXPECT_NEAR(center->x, 1104 - 75, 1e-3f);
  EXPECT_NEAR(center->y, 50, 1e-3f);
  // The tap and the press with its release are two clicks of 950 each, 1900 in total. The button
  // is found both by its bare name after "//" and by its full path.
  const Json dump = Play("0.1 tap //Buy\n0.2 press UI/Buy 1\n0.3 release UI/Buy 1\n");
  EXPECT_EQ(Fields(dump, "Bank")["total"], 1900);
}

// The two drags add up to 120 - 30 = 90, so deltas arrive in screen pixels, not in canvas units,
// and sum to the whole travel. Bank stays at 0 because the drags do not touch the button.
TEST_F(ScriptedScreenTest, DragMovesThroughTheElementUnderTheFinger) {
  const Json dump = Play("0 drag UI/Pad 120 -40 4\n0.5 drag UI/Pad -30 0 3 2\n");
  EXPECT_EQ(Fields(dump, "UI/Pad")["dragged"], 90.0);
  EXPECT_EQ(Fields(dump, "Bank")["total"], 0);
}

// Play still expects the script to succeed: tapping an inactive element is no script error, it
// just has no effect.
TEST_F(ScriptedScreenTest, ATapOnAHiddenButtonReachesNothing) {
  FindPath(world, "UI/Buy")->SetActive(false);
  const Json dump = Play("0.1 tap UI/Buy\n");
  EXPECT_EQ(Fields(dump, "Bank")["total"], 0);
}

// Key names match regardless of case: "UP" goes down and "Up" releases it, so the vertical axis is
// back at 0. The keys "d" and space are not released, so their axis and button still read as held
// after the script ends.
TEST_F(ScriptedScreenTest, TheKeyVerbFeedsTheKeyboardAxesAndButtons) {
  Play("0 key down d\n0.1 key down UP\n0.2 key down space\n0.3 key up Up\n");
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1);
  EXPECT_EQ(Input::GetAxis("Vertical"), 0);
  EXPECT_TRUE(Input::GetButton("Jump"));
}

}  // namespace
}  // namespace platform
