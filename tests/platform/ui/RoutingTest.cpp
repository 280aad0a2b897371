// Pointer routing: the topmost element that takes presses, bubbling to a handler, drag capture,
// several fingers, clicks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"

namespace platform {
namespace {

using uitest::Down;
using uitest::Journal;
using uitest::MakeCanvas;
using uitest::MakeElement;
using uitest::MakePanel;
using uitest::Move;
using uitest::Recorder;
using uitest::Up;

// A 1000x500 screen: Back covers 200..800 x 50..450; Group (no picture, records) holds Front,
// 400..600 x 150..350, drawn over Back.
class RoutingTest : public ::testing::Test {
 public:  // the case tables change the screen through these
  World world;
  GameObject* canvas = nullptr;
  GameObject* back = nullptr;
  GameObject* group = nullptr;
  GameObject* front = nullptr;

  // Also called by hand from the case loops. The journal lives outside the fixture and would
  // otherwise carry lines over from an earlier scene or test.
  void SetUp() override {
    Journal().clear();
    world.SetScreenSize(1000, 500);
    canvas = MakeCanvas(world, "UI");
    back = MakePanel(canvas, "Back", {0, 0}, {600, 400});
    // Group has no size and no picture to hit, so a press can reach its recorder just by bubbling
    // up from Front.
    group =
        MakeElement(canvas, "Group", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    uitest::AddRecorder(group);
    front = MakePanel(group, "Front", {0, 0}, {200, 200});
  }

  // Empties the world so that SetUp can build the same names again without leftovers.
  void TearDown() override { world.ClearScene(); }
  void Frame() { world.RunFrame(1.0 / 60); }
};

// The change is applied to a freshly built scene, before the press at the given point.
struct TopmostCase {
  const char* what;
  std::function<void(RoutingTest&)> change;
  Vector2 at;
  const char* receiver;  // the journal line of the down, or "" for none
};

TEST_F(RoutingTest, DownGoesToTheTopmostElementThatTakesPresses) {
  // A journal line reads as element, event, pointer id and position: "Front:down#0@500,250".
  // Unless a case says otherwise, the press lands at 500,250, where Front lies over Back.
  const std::vector<TopmostCase> cases = {
      {"front over back", [](RoutingTest&) {}, {500, 250}, "Front:down#0@500,250"},
      {"outside front", [](RoutingTest&) {}, {250, 250}, "Back:down#0@250,250"},
      {"outside everything", [](RoutingTest&) {}, {50, 50}, ""},
      {"front takes no presses",
       [](RoutingTest& t) { t.front->GetComponent<Image>()->raycastTarget = false; },
       {500, 250},
       "Back:down#0@500,250"},
      {"front hidden",
       [](RoutingTest& t) { t.front->SetActive(false); },
       {500, 250},
       "Back:down#0@500,250"},
      {"front's group hidden",
       [](RoutingTest& t) { t.group->SetActive(false); },
       {500, 250},
       "Back:down#0@500,250"},
      {"front's image switched off",
       [](RoutingTest& t) { t.front->GetComponent<Image>()->SetEnabled(false); },
       {500, 250},
       "Back:down#0@500,250"},
      {"back drawn last",
       [](RoutingTest& t) { t.back->SetSiblingIndex(1); },
       {500, 250},
       "Back:down#0@500,250"},
      {"front without a handler bubbles to its group",
       [](RoutingTest& t) { t.world.Destroy(t.front->GetComponent<Recorder>()); },
       {500, 250},
       "Group:down#0@500,250"},
      {"front's handler switched off bubbles too",
       [](RoutingTest& t) { t.front->GetComponent<Recorder>()->SetEnabled(false); },
       {500, 250},
       "Group:down#0@500,250"},
      {"a canvas later in the scene but sorted below",
       [](RoutingTest& t) {
         GameObject* under = MakeCanvas(t.world, "Under");
         // Sorting order comes before scene order: this canvas would be on top by its place in the
         // scene, yet the press still goes to Front.
         under->GetComponent<Canvas>()->sortingOrder = -1;
         MakePanel(under, "Cover", {0, 0}, {100, 100});
       },
       {500, 250},
       "Front:down#0@500,250"},
      {"an equal canvas later in the scene is on top",
       [](RoutingTest& t) {
         MakePanel(MakeCanvas(t.world, "Later"), "Late", {0, 0}, {100, 100});
       },
       {500, 250},
       "Late:down#0@500,250"},
      {"a hidden canvas takes nothing",
       [](RoutingTest& t) {
         GameObject* later = MakeCanvas(t.world, "Later");
         MakePanel(later, "Late", {0, 0}, {100, 100});
         // The panel itself stays active; hiding the canvas above it is enough to take it out of
         // the search.
         later->SetActive(false);
       },
       {500, 250},
       "Front:down#0@500,250"},
      {"an element turned a quarter, hit in its turned shape",
       [](RoutingTest& t) {
         // Turned by 90 degrees around its centre, the 300x40 element covers 480..520 x 100..400.
         // The point 500,390 lies inside that, but outside the unturned shape, which ends at y
         // 270, and outside Front's first 200x200 shape, which ends at 350.
         t.front->GetComponent<RectTransform>()->SetSizeDelta({300, 40});
         t.front->SetLocalEulerAngles({0, 0, 90});
       },
       {500, 390},
       "Front:down#0@500,390"},
  };
  for (const TopmostCase& c : cases) {
    // The test framework calls these once per test, not per case. Without the rebuild, changes
    // such as a hidden Front would pile up from one case to the next.
    TearDown();
    SetUp();
    c.change(*this);
    Frame();  // removals and layout take effect
    Journal().clear();
    Down(world, c.at.x, c.at.y);
    Frame();
    // An empty receiver has to become an empty list; a list holding one empty string would not
    // equal an empty journal.
    const std::vector<std::string> expected =
        *c.receiver ? std::vector<std::string>{c.receiver} : std::vector<std::string>{};
    EXPECT_EQ(Journal(), expected) << c.what;
    // Holds for the press outside everything too: the pointer counts as down even when no element
    // took it.
    EXPECT_TRUE(world.GetSystem<UiSystem>()->IsPointerDown(0)) << c.what;
  }
}

TEST_F(RoutingTest, DragAndUpStayWithTheElementThePointerWentDownOn) {
  Down(world, 500, 250);
  Frame();
  Move(world, 520, 260);
  Frame();
  Move(world, 250, 100);  // over Back now
  Frame();
  Move(world, 250, 100);  // no movement: no drag
  Up(world, 250, 100);
  Frame();
  // Back gets nothing although the pointer ends over it. The second move to 250,100 adds no drag,
  // and there is no click line because the lift is off Front.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Front:down#0@500,250", "Front:drag#0@520,260",
                                                 "Front:drag#0@250,100", "Front:up#0@250,100"}));
  EXPECT_EQ(world.GetSystem<UiSystem>()->PointersDown(), 0u);
}

// Remembers what a drag reports.
class DragProbe : public Component, public PointerDownHandler, public DragHandler {
 public:
  std::vector<PointerEventData> events;
  // Events are stored as copies, so their fields can be compared after the frame is over.
  void OnPointerDown(const PointerEventData& e) override { events.push_back(e); }
  void OnDrag(const PointerEventData& e) override { events.push_back(e); }
};

TEST_F(RoutingTest, DragEventsCarryDeltaAndPressPosition) {
  ClassRegistry::Register<DragProbe>("DragProbe");
  // Front already has a recorder that handles the same events; the probe beside it must be told of
  // them as well.
  DragProbe* probe = front->AddComponent<DragProbe>();
  Down(world, 500, 250);
  // Both moves fall into the same frame and must arrive as two drags rather than be merged into
  // one.
  Move(world, 530, 240);
  Move(world, 545, 300);
  Frame();
  ASSERT_EQ(probe->events.size(), 3u);
  EXPECT_EQ(probe->events[0].delta, (Vector2{0, 0}));
  EXPECT_EQ(probe->events[0].pressedElement.Get(), front);
  EXPECT_EQ(probe->events[1].delta, (Vector2{30, -10}));
  // The delta counts from the previous event, not from the press: 545 - 530 = 15 and 300 - 240 =
  // 60. The press position stays at 500,250 throughout.
  EXPECT_EQ(probe->events[2].delta, (Vector2{15, 60}));
  EXPECT_EQ(probe->events[2].position, (Vector2{545, 300}));
  EXPECT_EQ(probe->events[2].pressPosition, (Vector2{500, 250}));
}

TEST_F(RoutingTest, TwoFingersAtOnceEachKeepTheirOwnElement) {
  Down(world, 500, 250, 0);  // Front
  Down(world, 250, 250, 1);  // Back
  Frame();
  Move(world, 260, 250, 1);
  Move(world, 510, 250, 0);
  Frame();
  // The lift is at 270 while the last move was to 260. No extra drag is reported for the
  // difference; the up and the click carry the new position.
  Up(world, 270, 250, 1);
  Move(world, 520, 250, 0);
  Frame();
  EXPECT_TRUE(world.GetSystem<UiSystem>()->IsPointerDown(0));
  EXPECT_FALSE(world.GetSystem<UiSystem>()->IsPointerDown(1));
  Up(world, 520, 250, 0);
  Frame();
  // Lines come in the order the events were sent, not by pointer id, and each click directly
  // follows its up.
  EXPECT_EQ(Journal(), (std::vector<std::string>{
                           "Front:down#0@500,250", "Back:down#1@250,250", "Back:drag#1@260,250",
                           "Front:drag#0@510,250", "Back:up#1@270,250", "Back:click#1@270,250",
                           "Front:drag#0@520,250", "Front:up#0@520,250", "Front:click#0@520,250"}));
}

TEST_F(RoutingTest, StrayEventsAndARepeatedDownAreHandled) {
  Move(world, 500, 250, 3);  // a hovering mouse: no press, no drag
  Up(world, 500, 250, 3);    // an up without a down
  Frame();
  EXPECT_TRUE(Journal().empty());
  Down(world, 500, 250, 2);
  // The second down with the same id first ends the old press, with an up at its last known
  // position, 500,250, and without a click. Only then does Back get its down.
  Down(world, 250, 250, 2);  // the earlier press never saw its up
  Frame();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Front:down#2@500,250", "Front:up#2@500,250",
                                                 "Back:down#2@250,250"}));
}

TEST_F(RoutingTest, AnElementRemovedWhileHeldGetsNothingMore) {
  Down(world, 500, 250);
  Frame();
  // Front is gone after the next frame. The later move and up are dropped rather than handed to
  // Back, which now lies uncovered at 510,250.
  world.Destroy(front);
  Frame();
  Move(world, 510, 250);
  Up(world, 510, 250);
  Frame();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"Front:down#0@500,250"}));
  // The pointer itself must still be released, even though no element was left to receive the up.
  EXPECT_FALSE(world.GetSystem<UiSystem>()->IsPointerDown(0));
}

// A button over Back at 450..550 x 225..275; `clicks` counts its listener's calls.
class ButtonTest : public RoutingTest {
 protected:
  Button* button = nullptr;
  int clicks = 0;

  // The base has to run first, since it makes the canvas. Front is hidden so that it does not
  // matter here, and the count is reset because the case loop calls this repeatedly.
  void SetUp() override {
    RoutingTest::SetUp();
    clicks = 0;
    front->SetActive(false);
    // The final false keeps the button out of the journal; a tap on it is expected to leave the
    // journal empty.
    GameObject* buy = MakePanel(canvas, "Buy", {0, 0}, {100, 50}, false);
    button = buy->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
};

// The position matters for 'd', 'm' and 'u'; the other kinds change the button and leave x and y
// at 0.
struct PointerStep {
  char kind;  // 'd' down, 'm' move, 'u' up, 'x' the button's object hidden, 'o' not interactable
  float x = 0, y = 0;
};

// Since the button writes no journal lines, anything listed in backJournal reached Back below it.
struct ClickCase {
  const char* what;
  std::vector<PointerStep> steps;  // one frame each
  int clicks;
  std::vector<std::string> backJournal;
};

TEST_F(ButtonTest, ClicksOnUpOverItselfWhileInteractable) {
  // A click needs both the down and the up on the button, whatever happens between: 540,260 is
  // still inside 450..550 x 225..275, so sliding off and back counts. A button that is not
  // interactable still takes the press, which is why Back's journal stays empty there.
  const std::vector<ClickCase> cases = {
      {"tap", {{'d', 500, 250}, {'u', 500, 250}}, 1, {}},
      {"two taps", {{'d', 500, 250}, {'u', 500, 250}, {'d', 510, 240}, {'u', 510, 240}}, 2, {}},
      {"slid off and lifted elsewhere", {{'d', 500, 250}, {'m', 300, 250}, {'u', 300, 250}}, 0, {}},
      {"slid off and back",
       {{'d', 500, 250}, {'m', 300, 250}, {'m', 540, 260}, {'u', 540, 260}},
       1,
       {}},
      {"went down elsewhere, lifted on it",
       {{'d', 300, 250}, {'m', 500, 250}, {'u', 500, 250}},
       0,
       {"Back:down#0@300,250", "Back:drag#0@500,250", "Back:up#0@500,250"}},
      {"not interactable: no click, and nothing below reacts",
       {{'o'}, {'d', 500, 250}, {'u', 500, 250}},
       0,
       {}},
      {"made not interactable while held", {{'d', 500, 250}, {'o'}, {'u', 500, 250}}, 0, {}},
      {"hidden while held", {{'d', 500, 250}, {'x'}, {'u', 500, 250}}, 0, {}},
  };
  for (const ClickCase& c : cases) {
    TearDown();
    SetUp();
    Frame();
    Journal().clear();
    for (const PointerStep& s : c.steps) {
      if (s.kind == 'd') Down(world, s.x, s.y);
      if (s.kind == 'm') Move(world, s.x, s.y);
      if (s.kind == 'u') Up(world, s.x, s.y);
      if (s.kind == 'x') button->gameObject()->SetActive(false);
      if (s.kind == 'o') button->interactable = false;
      // One frame per step, so that hiding or switching off takes effect between the press and the
      // lift.
      Frame();
    }
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_EQ(Journal(), c.backJournal) << c.what;
  }
}

TEST_F(ButtonTest, PressedWhileHeldByAPointerThatWentDownOnIt) {
  Down(world, 500, 250);
  Frame();
  EXPECT_TRUE(button->IsPressed());
  // Lifted away from the button, which gives no click but has to end the pressed state all the
  // same.
  Up(world, 100, 100);
  Frame();
  EXPECT_FALSE(button->IsPressed());
  button->interactable = false;
  Down(world, 500, 250);
  Frame();
  EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonTest, ALabelOnTheButtonPassesThePressToIt) {
  // Anchors from 0 to 1 with no extra size stretch the label over the whole button, so the tap
  // cannot miss it.
  GameObject* label =
      MakeElement(button->gameObject(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
  label->AddComponent<Text>()->text = "Buy";
  Down(world, 500, 250);
  Up(world, 500, 250);
  Frame();
  // The label really is the topmost element at that point. It handles no presses, so the press
  // bubbles to its parent, and the click is counted there.
  EXPECT_EQ(ElementAt(world, {500, 250}), label);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace platform
