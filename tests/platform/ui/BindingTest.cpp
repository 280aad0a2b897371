// Click and pointer bindings from content: every argument kind, load errors, clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/automation/Paths.h"

namespace platform {
namespace {

using uitest::BuildFromJson;
using uitest::Down;
using uitest::Move;
using uitest::Up;

// The operations screens bind to, one per argument kind; every call is written down.
class Console : public Component {
 public:
  // Filled in call order, so a test can check the sequence of calls as well as their arguments.
  std::vector<std::string> calls;

  void Ping() { calls.push_back("Ping"); }
  void SetOn(bool on) { calls.push_back(on ? "SetOn:true" : "SetOn:false"); }
  void Add(int n) { calls.push_back("Add:" + std::to_string(n)); }
  // std::to_string prints a float with six decimals, so 0.25 is written as "Scale:0.250000" and 2
  // as "Scale:2.000000".
  void Scale(float f) { calls.push_back("Scale:" + std::to_string(f)); }
  void Say(std::string s) { calls.push_back("Say:" + s); }

  // The names given here are what a binding's "method" is matched against, and the parameter type
  // of each member function decides which kind of "arg" it accepts. Renaming an operation breaks
  // the JSON and the expected error texts below.
  static void Describe(ClassBuilder<Console>& c) {
    c.Operation("Ping", &Console::Ping)
        .Operation("SetOn", &Console::SetOn)
        .Operation("Add", &Console::Add)
        .Operation("Scale", &Console::Scale)
        .Operation("Say", &Console::Say);
  }
};

// A canvas of 1000x500 with one button per binding, side by side, 100 wide, from x = 0.
std::string ScreenWithButtons(const std::vector<std::pair<std::string, std::string>>& buttons) {
  std::string children;
  for (size_t i = 0; i < buttons.size(); ++i) {
    // The second string of each pair is pasted unquoted into the onClick array. It may therefore
    // hold several bindings separated by commas, or something that is no object at all, as the
    // load error cases need. Anchors and pivot at 0 make anchoredPosition the lower left corner:
    // button 3 covers x 300..400. More than ten buttons would run off the 1000-wide screen.
    children += std::string(i ? "," : "") + R"({"name": ")" + buttons[i].first +
                R"(", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "sizeDelta": [100, 100], "anchoredPosition": [)" +
                std::to_string(i * 100) + R"(, 0]}},
        {"type": "Image"},
        {"type": "Button", "fields": {"onClick": [)" +
                buttons[i].second + R"(]}}]})";
  }
  // Receiver is the first root and UI the second, and each button's third component is its Button.
  // The expected error path in the load error test spells out these indexes, so a change of order
  // here has to be made there too.
  return R"([{"name": "Receiver", "components": [{"type": "Console"}]},
             {"name": "UI", "components": [{"type": "RectTransform"},
               {"type": "Canvas", "fields": {"referenceResolution": [1000, 500]}}],
              "children": [)" +
         children + "]}]";
}

class BindingTest : public ::testing::Test {
 protected:
  World world;
  // Console has to be registered before a test builds its scene, because the JSON refers to the
  // class by name. The screen has the size of the canvas's reference, so layout units and pixels
  // are the same.
  void SetUp() override {
    ClassRegistry::Register<Console>("Console");
    world.SetScreenSize(1000, 500);
  }
  void Frame() { world.RunFrame(1.0 / 60); }
  // Presses and lifts at the element's centre, both before a single frame; button B3 is tapped at
  // 350,50. A failed ASSERT_TRUE leaves just this helper, and the calling test goes on.
  void Tap(const std::string& path, int id = 0) {
    const auto c = ScreenCenterOf(*FindPath(world, path));
    ASSERT_TRUE(c) << path;
    Down(world, c->x, c->y, id);
    Up(world, c->x, c->y, id);
    Frame();
  }
  // Looks the object up afresh on each call. It also finds it while inactive, which the inactive
  // target test relies on, but it must not be called once the object has been removed, since the
  // result of FindPath is dereferenced unchecked.
  Console& Receiver() { return *FindPath(world, "Receiver")->GetComponent<Console>(); }
};

// A binding as JSON, and the line Console writes down when that binding is run.
struct ArgCase {
  const char* binding;
  const char* call;
};

TEST_F(BindingTest, ATapCallsTheBoundOperationWithItsArgument) {
  // The whole number 2 is accepted where Scale takes a float, though the load errors below show
  // that 1.5 is refused where Add takes an integer. The last case names the component explicitly;
  // the others leave it to be found by its operation.
  const std::vector<ArgCase> cases = {
      {R"({"target": "Receiver", "method": "Ping"})", "Ping"},
      {R"({"target": "Receiver", "method": "SetOn", "arg": true})", "SetOn:true"},
      {R"({"target": "Receiver", "method": "SetOn", "arg": false})", "SetOn:false"},
      {R"({"target": "Receiver", "method": "Add", "arg": -3})", "Add:-3"},
      {R"({"target": "Receiver", "method": "Scale", "arg": 0.25})", "Scale:0.250000"},
      {R"({"target": "Receiver", "method": "Scale", "arg": 2})", "Scale:2.000000"},
      {R"({"target": "Receiver", "method": "Say", "arg": "two words"})", "Say:two words"},
      {R"({"target": "Receiver", "component": "Console", "method": "Add", "arg": 7})", "Add:7"},
  };
  std::vector<std::pair<std::string, std::string>> buttons;
  // The cases share one screen as B0, B1 and so on, and the loop below finds each button again by
  // the same index.
  for (size_t i = 0; i < cases.size(); ++i)
    buttons.push_back({"B" + std::to_string(i), cases[i].binding});
  // BuildFromJson returns the error text, so an empty string means the scene was loaded.
  ASSERT_EQ(BuildFromJson(world, ScreenWithButtons(buttons)), "");
  Frame();
  for (size_t i = 0; i < cases.size(); ++i) {
    // Cleared before each tap, so that a binding which also set off a neighbour's call would show
    // up as an extra line.
    Receiver().calls.clear();
    Tap("UI/B" + std::to_string(i));
    EXPECT_EQ(Receiver().calls, std::vector<std::string>{cases[i].call}) << cases[i].binding;
  }
}

TEST_F(BindingTest, BindingsRunInOrderThenListeners) {
  ASSERT_EQ(BuildFromJson(world, ScreenWithButtons(
                                     {{"B", R"({"target": "Receiver", "method": "Add", "arg": 1},
                                                           {"target": "Receiver", "method": "Add", "arg": 2})"}})),
            "");
  // The listener writes into the same list as the bound operations, which makes their relative
  // order visible. Added after loading, it still has to come after both bindings.
  FindPath(world, "UI/B")->GetComponent<Button>()->onClick.AddListener([this] {
    Receiver().calls.push_back("listener");
  });
  Frame();
  Tap("UI/B");
  EXPECT_EQ(Receiver().calls, (std::vector<std::string>{"Add:1", "Add:2", "listener"}));
}

TEST_F(BindingTest, TheBoundOperationRunsOnAnInactiveTargetButNotOnARemovedOne) {
  ASSERT_EQ(BuildFromJson(
                world, ScreenWithButtons({{"B", R"({"target": "Receiver", "method": "Ping"})"}})),
            "");
  Frame();
  FindPath(world, "Receiver")->SetActive(false);
  Tap("UI/B");
  EXPECT_EQ(Receiver().calls, std::vector<std::string>{"Ping"});
  // The removal takes effect during the frame that follows, so the second tap meets a binding
  // whose target is gone.
  world.Destroy(FindPath(world, "Receiver"));
  Frame();
  Tap("UI/B");  // nothing to call: no crash, nothing happens
  EXPECT_EQ(FindPath(world, "Receiver"), nullptr);
}

// The error holds just the part after the binding's own path. It starts with ":" when the binding
// as a whole is at fault, and with a key such as ".arg" when one field is.
struct LoadErrorCase {
  const char* binding;
  const char* error;
};

TEST_F(BindingTest, BadBindingsAreLoadErrorsNamingThePlace) {
  // Follows the scene from ScreenWithButtons: objects[1] is UI, children[0] its single button,
  // components[2] the Button after RectTransform and Image, and onClick[0] the binding itself.
  const std::string at = "test.json: $.objects[1].children[0].components[2].fields.onClick[0]";
  const std::vector<LoadErrorCase> cases = {
      {R"({"target": "Receiver", "method": "Nope"})",
       ": object 'Receiver' has no component with an operation 'Nope'"},
      {R"({"target": "Receiver", "method": "Add", "arg": "x"})",
       ": operation 'Add' takes an integer, the binding gives a text"},
      {R"({"target": "Receiver", "method": "Add", "arg": 1.5})",
       ": operation 'Add' takes an integer, the binding gives a float"},
      {R"({"target": "Receiver", "method": "Ping", "arg": 1})",
       ": operation 'Ping' takes no argument, the binding gives an integer"},
      {R"({"target": "Receiver", "method": "SetOn"})",
       ": operation 'SetOn' takes a bool, the binding gives no argument"},
      {R"({"target": "Receiver", "method": "Say", "arg": [1]})",
       ".arg: expected a bool, a number or a string, found an array"},
      {R"({"target": "Receiver", "component": "Nothing", "method": "Add", "arg": 1})",
       ".component: unknown class 'Nothing'"},
      {R"({"target": "Receiver", "component": "Image", "method": "Add", "arg": 1})",
       ": object 'Receiver' has no Image"},
      {R"({"target": "Missing", "method": "Add", "arg": 1})",
       ": no object at path 'Missing' in this file"},
      {R"({"target": "Receiver", "method": "Add", "args": 1})",
       ".args: unknown key (a binding has target, component, method, arg)"},
      {R"({"method": "Add", "arg": 1})", ": a binding needs a \"target\" object"},
      {R"({"target": "Receiver"})", ": a binding needs a \"method\" name"},
      {R"({"target": 3, "method": "Ping"})",
       ".target: expected an object path or {\"template\": name}, found an integer"},
      {R"("Receiver.Ping")",
       ": expected a binding {\"target\": PATH, \"method\": NAME, \"arg\": VALUE}, found a string"},
  };
  for (const LoadErrorCase& c : cases) {
    // The same world serves each case in turn. That works because a failed load leaves nothing
    // behind, which the next check confirms: even Receiver, which is valid and comes first in the
    // file, must not remain.
    EXPECT_EQ(BuildFromJson(world, ScreenWithButtons({{"B", c.binding}})), at + c.error)
        << c.binding;
    EXPECT_TRUE(world.Roots().empty()) << c.binding;
  }
}

TEST_F(BindingTest, PointerDownAndUpBindingsFireOnPressAndOnReleaseAnywhere) {
  ASSERT_EQ(BuildFromJson(world, R"([{"name": "Receiver", "components": [{"type": "Console"}]},
    {"name": "UI", "components": [{"type": "RectTransform"},
      {"type": "Canvas", "fields": {"referenceResolution": [1000, 500]}}],
     "children": [{"name": "FireButton", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "EventTrigger", "fields": {
         "onPointerDown": [{"target": "Receiver", "method": "SetOn", "arg": true}],
         "onPointerUp": [{"target": "Receiver", "method": "SetOn", "arg": false}]}}]}]}])"),
            "");
  Frame();
  // FireButton has no layout fields of its own; the press at the middle of the 1000x500 canvas
  // hits it.
  Down(world, 500, 250);
  Frame();
  EXPECT_EQ(Receiver().calls, std::vector<std::string>{"SetOn:true"});
  Move(world, 900, 450);
  // The release binding must run although 900,450 is off the element: the up goes to whatever took
  // the down. Otherwise a held control would stay on after the finger slid away.
  Up(world, 900, 450);  // the finger slid off the button before lifting
  Frame();
  EXPECT_EQ(Receiver().calls, (std::vector<std::string>{"SetOn:true", "SetOn:false"}));
}

TEST_F(BindingTest, AClonedDialogsButtonCallsIntoTheCloneAndDropsListeners) {
  // The binding's target is the dialog itself, an ancestor of the button. The reference thus
  // points inside the part of the scene that is cloned, which is the case where it has to be
  // redirected.
  ASSERT_EQ(BuildFromJson(world, R"([{"name": "UI", "components": [{"type": "RectTransform"},
      {"type": "Canvas", "fields": {"referenceResolution": [1000, 500]}}],
     "children": [{"name": "Dialog", "components": [{"type": "RectTransform"}, {"type": "Console"}],
       "children": [{"name": "Close", "components": [{"type": "RectTransform"}, {"type": "Image"},
         {"type": "Button", "fields": {"onClick": [{"target": "UI/Dialog", "method": "Ping"}]}}]}]}]}])"),
            "");
  GameObject* dialog = FindPath(world, "UI/Dialog");
  int originalListener = 0;
  dialog->Find("Close")->GetComponent<Button>()->onClick.AddListener([&] { ++originalListener; });
  // The copy becomes a later child of UI under the name "Dialog(Clone)", in the same place as the
  // original.
  GameObject* copy = world.Instantiate(dialog, FindPath(world, "UI"));
  Frame();
  const Button* copied = copy->Find("Close")->GetComponent<Button>();
  // Stops the test when the binding was not copied, since the next line indexes into the list.
  ASSERT_EQ(copied->onClick.bindings.size(), 1u);
  // A binding is content and is carried over, now pointing at the copy; a listener added by code
  // is not carried over.
  EXPECT_EQ(copied->onClick.bindings[0].target.Get(), copy);
  EXPECT_EQ(copied->onClick.ListenerCount(), 0u);

  Tap("UI/Dialog(Clone)/Close");  // the copy is drawn over the original
  EXPECT_EQ(copy->GetComponent<Console>()->calls, std::vector<std::string>{"Ping"});
  EXPECT_TRUE(dialog->GetComponent<Console>()->calls.empty());
  // Together with the empty call list of the original, this shows that the tap reached nothing of
  // the original dialog.
  EXPECT_EQ(originalListener, 0);
}

}  // namespace
}  // namespace platform
