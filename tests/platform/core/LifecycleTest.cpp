// Lifecycle order, removal at the end of the frame, stale handles and named messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {
namespace {

// Callbacks of all Recorders land here in the order they ran, so a test can compare the order
// across objects and not just the set of calls.
std::vector<std::string> gLog;

// Records every lifecycle callback as "name:Callback".
class Recorder : public Component {
 public:
  // Callbacks that run inside AddComponent, before the caller can assign a name, are logged under
  // this default "r".
  std::string tagName = "r";
  bool spawnInUpdate = false;
  bool destroySelfInUpdate = false;
  int updates = 0;

  void Awake() override { gLog.push_back(tagName + ":Awake"); }
  void OnEnable() override { gLog.push_back(tagName + ":OnEnable"); }
  void Start() override { gLog.push_back(tagName + ":Start"); }
  void Update() override {
    ++updates;
    gLog.push_back(tagName + ":Update");
    if (spawnInUpdate) {
      // Cleared first, so one request spawns one object and later frames log a plain Update.
      spawnInUpdate = false;
      GameObject* o = GetWorld().CreateObject("spawned");
      // AddComponent on an active object runs Awake and OnEnable before it returns; the name is
      // assigned only afterwards, so those two entries read "r" and later ones "spawned".
      o->AddComponent<Recorder>()->tagName = "spawned";
    }
    if (destroySelfInUpdate) {
      destroySelfInUpdate = false;
      Destroy(gameObject());
      // Destroy only marks the object, so the component can still reach it here and log the state
      // it sees.
      gLog.push_back(tagName + (gameObject()->IsMarkedForRemoval() ? ":marked" : ":unmarked"));
    }
  }
  void OnDisable() override { gLog.push_back(tagName + ":OnDisable"); }
  void OnDestroy() override { gLog.push_back(tagName + ":OnDestroy"); }
  void Ping(int v) { gLog.push_back(tagName + ":Ping" + std::to_string(v)); }
  void Hello() { gLog.push_back(tagName + ":Hello"); }

  static void Describe(ClassBuilder<Recorder>& c) {
    // SendMessage finds methods by the names given to Operation, so "Ping" and "Hello" must match
    // what the messages test sends.
    c.Field("tagName", &Recorder::tagName)
        .Operation("Ping", &Recorder::Ping)
        .Operation("Hello", &Recorder::Hello);
  }
};

// A class with no Update: it must never be ticked.
class Quiet : public Component {
 public:
  static void Describe(ClassBuilder<Quiet>&) {}
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration must come before any AddComponent, which stops the program for an unknown
    // class. Repeating it for each test is harmless, since the same class under the same name
    // changes nothing.
    ClassRegistry::Register<Recorder>("Recorder");
    ClassRegistry::Register<Quiet>("Quiet");
    gLog.clear();
  }
  // The fixed step of 1/60 s is what the delayed removal tests count in: 30 frames are half a
  // second.
  void Frame() { world.RunFrame(1.0 / 60); }
  // Returns the log and empties it, so each expectation covers only what ran since the last call.
  std::vector<std::string> Take() {
    auto out = gLog;
    gLog.clear();
    return out;
  }
  // googletest builds a new fixture for each test, so each one gets its own World and no two exist
  // at once.
  World world;
};

using Log = std::vector<std::string>;

TEST_F(LifecycleTest, BuiltTreeAwakensEverythingBeforeAnyStart) {
  world.BeginBuild();
  GameObject* a = world.CreateObject("a");
  a->AddComponent<Recorder>()->tagName = "a";
  GameObject* b = world.CreateObject("b", a);
  b->AddComponent<Recorder>()->tagName = "b";
  world.EndBuild();
  EXPECT_TRUE(Take().empty()) << "nothing runs while a tree is built";
  world.AwakenTree(a);
  // Awake and OnEnable run as a pair for each component, parent first, whereas Start waits for the
  // next frame and runs for both objects before either Update.
  EXPECT_EQ(Take(), (Log{"a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (Log{"a:Start", "b:Start", "a:Update", "b:Update"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
  GameObject* a = world.CreateObject("a");
  auto* r = a->AddComponent<Recorder>();
  r->tagName = "a";
  Frame();
  Take();
  r->spawnInUpdate = true;
  Frame();
  EXPECT_EQ(Take(), (Log{"a:Update", "r:Awake", "r:OnEnable"})) << "created at once, named after";
  Frame();
  EXPECT_EQ(Take(), (Log{"spawned:Start", "a:Update", "spawned:Update"}));
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectIsCreatedAtFirstActivation) {
  GameObject* a = world.CreateObject("a");
  // The object is switched off before the component is added, which holds Awake back. By the time
  // it runs the name is set, so the log says "a:Awake" and not "r:Awake".
  a->SetActive(false);
  a->AddComponent<Recorder>()->tagName = "a";
  Frame();
  EXPECT_TRUE(Take().empty());
  a->SetActive(true);
  EXPECT_EQ(Take(), (Log{"a:Awake", "a:OnEnable"}));
  Frame();
  EXPECT_EQ(Take(), (Log{"a:Start", "a:Update"}));
  a->SetActive(false);
  a->SetActive(true);
  EXPECT_EQ(Take(), (Log{"a:OnDisable", "a:OnEnable"})) << "Awake runs once";
}

TEST_F(LifecycleTest, DisabledComponentIsNotUpdatedButStillAwake) {
  GameObject* a = world.CreateObject("a");
  auto* r = a->AddComponent<Recorder>();
  Frame();
  r->SetEnabled(false);
  const int before = r->updates;
  Frame();
  Frame();
  EXPECT_EQ(r->updates, before);
  r->SetEnabled(true);
  Frame();
  // Exactly one more Update: the two frames missed while disabled are not made up.
  EXPECT_EQ(r->updates, before + 1);
}

TEST_F(LifecycleTest, RemovalTakesEffectAtEndOfFrame) {
  GameObject* a = world.CreateObject("a");
  auto* r = a->AddComponent<Recorder>();
  r->tagName = "a";
  GameObject* child = world.CreateObject("child", a);
  child->AddComponent<Recorder>()->tagName = "child";
  const Handle<GameObject> ha(a), hc(child);
  const Handle<Recorder> hr(r);
  Frame();
  Take();
  // The parent marks itself in its own Update, yet the child still gets its Update in that frame.
  // At the end both are disabled before either is destroyed, parent first each time.
  r->destroySelfInUpdate = true;
  Frame();
  EXPECT_EQ(Take(), (Log{"a:Update", "a:marked", "child:Update", "a:OnDisable", "child:OnDisable",
                         "a:OnDestroy", "child:OnDestroy"}));
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hc);
  EXPECT_FALSE(hr);
  EXPECT_TRUE(world.Roots().empty());
}

TEST_F(LifecycleTest, DelayedRemovalWaitsItsGameTime) {
  GameObject* a = world.CreateObject("a");
  const Handle<GameObject> h(a);
  Frame();
  world.Destroy(a, 0.5f);
  // 29 frames come to about 0.483 s, just short of the delay; the next one completes 0.5 s.
  for (int i = 0; i < 29; ++i) Frame();
  EXPECT_TRUE(h) << "alive at " << world.GameTime();
  Frame();  // frame 31: t = 0.5167 > 0 + 0.5
  EXPECT_FALSE(h);
}

// A float delay sits a little above the decimal it was written as (0.3f is 0.3 + 1.2e-8): the
// removal still happens in the frame whose time is the decimal, not one frame later.
TEST_F(LifecycleTest, FloatDelayedRemovalHappensInTheFrameOfItsDecimal) {
  struct Case {
    float delay;
    int frames;  // frames after the request, the last of which removes the object
  };
  // Each count is the delay times 60: 0.3 s gives 18 frames, so the object must outlive 17 and be
  // gone after the next. 0.5 is exact as a float and serves as the plain case.
  for (const Case c : {Case{0.1f, 6}, Case{0.3f, 18}, Case{1.2f, 72}, Case{0.5f, 30}}) {
    // The World carries on between cases, so each delay is measured from a later game time.
    Frame();
    GameObject* a = world.CreateObject("a");
    const Handle<GameObject> h(a);
    world.Destroy(a, c.delay);
    for (int i = 1; i < c.frames; ++i) Frame();
    EXPECT_TRUE(h) << c.delay << ": removed early, at " << world.GameTime();
    Frame();
    EXPECT_FALSE(h) << c.delay << ": still there at " << world.GameTime();
  }
}

TEST_F(LifecycleTest, StaleHandleToRecycledSlotReadsEmpty) {
  GameObject* a = world.CreateObject("a");
  const Handle<GameObject> old(a);
  world.Destroy(a);
  Frame();
  GameObject* b = world.CreateObject("b");  // may reuse a's slot
  // The old handle must stay empty even if the new object sits in the same slot, or it would
  // silently point at a stranger.
  EXPECT_FALSE(old);
  EXPECT_EQ(Handle<GameObject>(b).Get(), b);
}

TEST_F(LifecycleTest, OnlyOverriddenCallbacksAreTicked) {
  // The tick flags belong to the class, not to the object: Recorder overrides Update but not
  // FixedUpdate, and Quiet overrides neither Update nor LateUpdate.
  EXPECT_TRUE(ClassRegistry::Of<Recorder>().ticks.update);
  EXPECT_FALSE(ClassRegistry::Of<Recorder>().ticks.fixedUpdate);
  EXPECT_FALSE(ClassRegistry::Of<Quiet>().ticks.update);
  EXPECT_FALSE(ClassRegistry::Of<Quiet>().ticks.lateUpdate);
}

TEST_F(LifecycleTest, NamedMessagesReachEveryComponentWithTheOperation) {
  GameObject* a = world.CreateObject("a");
  a->AddComponent<Recorder>()->tagName = "one";
  // Quiet sits between the two Recorders and has no "Ping", which shows that delivery passes over
  // it and goes on to the next.
  a->AddComponent<Quiet>();
  a->AddComponent<Recorder>()->tagName = "two";
  Frame();
  Take();
  EXPECT_TRUE(SendMessage(a, "Ping", Value{int32_t{7}}));
  EXPECT_EQ(Take(), (Log{"one:Ping7", "two:Ping7"}));
  EXPECT_FALSE(SendMessage(a, "Nobody"));
  EXPECT_FALSE(SendMessage(static_cast<GameObject*>(nullptr), "Ping", Value{int32_t{1}}));
  a->SetActive(false);
  // Switching the object off logs OnDisable; dropping that here lets the last check see only what
  // the message caused.
  Take();
  EXPECT_FALSE(SendMessage(a, "Hello")) << "inactive objects ignore messages";
  EXPECT_TRUE(Take().empty());
}

TEST_F(LifecycleTest, SceneSwitchDropsComponentsAndKeepsStatics) {
  static int survivor = 0;
  world.SetSceneLoader([](World& w, const std::string& name) {
    GameObject* o = w.CreateObject(name);
    o->AddComponent<Recorder>()->tagName = name;
    ++survivor;
    return true;
  });
  ASSERT_TRUE(world.LoadSceneNow("first"));
  const Handle<GameObject> first(world.Roots().at(0));
  Frame();
  Take();
  world.RequestScene("second");
  // The request does not cut the frame short: the old scene gets its Update first, which is why
  // the log opens with "first:Update", and the switch follows before Frame returns.
  Frame();
  EXPECT_FALSE(first);
  ASSERT_EQ(world.Roots().size(), 1u);
  EXPECT_EQ(world.Roots()[0]->Name(), "second");
  // One count for each load; the static outlives both scenes while their objects go.
  EXPECT_EQ(survivor, 2);
  const Log log = Take();
  EXPECT_EQ(log.front(), "first:Update");
  EXPECT_NE(std::find(log.begin(), log.end(), "first:OnDestroy"), log.end());
}

// A deferred switch (the page's) leaves the old scene standing after the frame that asked, and the
// next frame loads the new one before anything runs: the frames see what an immediate switch shows.
TEST_F(LifecycleTest, ADeferredSceneSwitchRunsTheSameFramesAsAnImmediateOne) {
  world.SetSceneLoader([](World& w, const std::string& name) {
    w.CreateObject(name)->AddComponent<Recorder>()->tagName = name;
    return true;
  });
  // Plays the same steps in either mode and returns the root's name right after the frame that
  // asked, along with the log of all the frames. The name must differ between modes and the log
  // must not.
  auto play = [&](bool deferred) {
    world.SetSceneSwitchDeferred(deferred);
    EXPECT_TRUE(world.LoadSceneNow("first"));
    Take();  // what the last run's scene said going
    Frame();
    world.RequestScene("second");
    Frame();
    const std::string afterSwitch = world.Roots().at(0)->Name();
    Frame();
    Frame();
    EXPECT_EQ(world.Roots().at(0)->Name(), "second");
    return std::make_pair(afterSwitch, Take());
  };
  const auto immediate = play(false);
  const auto deferred = play(true);
  EXPECT_EQ(immediate.first, "second");
  EXPECT_EQ(deferred.first, "first") << "the old scene stays for the frame to be shown";
  EXPECT_EQ(deferred.second, immediate.second);

  // Asked for between frames (a dump, the run's end), the pending scene loads at once.
  world.RequestScene("first");
  // Switching is still deferred from the last play, so this frame leaves "second" standing and
  // only FinishSceneSwitch brings in "first".
  Frame();
  ASSERT_EQ(world.Roots().at(0)->Name(), "second");
  world.FinishSceneSwitch();
  EXPECT_EQ(world.Roots().at(0)->Name(), "first");
}

}  // namespace
}  // namespace platform
