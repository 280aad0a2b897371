// Exact timing of delayed calls, repeating calls and routines, and their end with the component.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {
namespace {

// Advances a World at 60 frames a second and checks when timed calls and coroutines run, using
// probe components that count their runs and note times. A test schedules Timer's Tick, Fire or a
// routine, runs frames, then reads the counters. The fixture has already spent frame 0 on one
// Timer, so a test's first frame is at 1/60. RunUntil waits on game time, which stands still out
// of focus, so spells without focus must be run by counting frames. The last part checks that
// objects destroyed from inside a callback stay alive until that frame ends.
class Timer : public Component {
 public:
  int ticks = 0;
  int fired = 0;
  // Tick and Fire both append here, so an index means "the nth run" only in a test that schedules
  // just one of them.
  std::vector<double> times;
  int steps = 0;
  // Stays at -1 until a routine runs to its end; game time starts at 0, so the two can't be
  // confused.
  double routineEnd = -1;
  bool cancelInside = false;

  void Tick() {
    ++ticks;
    times.push_back(GetWorld().Now());
    if (cancelInside && ticks == 3) CancelInvoke("Tick");
  }
  void Fire() {
    ++fired;
    times.push_back(GetWorld().Now());
  }
  // Each wait is requested as the previous one resumes. The total is therefore exact only if a
  // wait counts from the moment the last one was due, not from the frame that resumed it.
  Routine Waits(int count, double each) {
    for (int i = 0; i < count; ++i) {
      co_await WaitForSeconds(each);
      ++steps;
    }
    routineEnd = GetWorld().Now();
  }
  Routine Frames(int count) {
    for (int i = 0; i < count; ++i) {
      co_await NextFrame();
      ++steps;
    }
  }
  Routine Inner() {
    co_await WaitForSeconds(0.5);
    ++steps;
  }
  Routine Outer() {
    co_await Inner();
    co_await Inner();
    routineEnd = GetWorld().Now();
  }

  // These strings are the names the tests pass to Invoke, InvokeRepeating, CancelInvoke and
  // IsInvoking.
  static void Describe(ClassBuilder<Timer>& c) {
    c.Operation("Tick", &Timer::Tick).Operation("Fire", &Timer::Fire);
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClassRegistry::Register<Timer>("Timer");
    object = world.CreateObject("timer");
    timer = object->AddComponent<Timer>();
    world.RunFrame(1.0 / 60);  // frame 0 at time 0
  }
  // Stops at the frame nearest to t: the half-frame margin (1/120) keeps rounding in the summed
  // frame times from adding or dropping a frame. RunUntil(0.24) ends at frame 14 (0.2333),
  // RunUntil(0.27) at frame 16 (0.2667). It would loop forever out of focus, as GameTime stops.
  void RunUntil(double t) {
    while (world.GameTime() + 1.0 / 120 < t) world.RunFrame(1.0 / 60);
  }
  World world;
  GameObject* object = nullptr;
  Timer* timer = nullptr;
};

TEST_F(SchedulerTest, NinetyOneWaitsOfFortyMillisecondsEndAtThreePointSixFour) {
  timer->StartCoroutine(timer->Waits(91, 0.04f));
  // Wait n is due at n times 0.04, so the 90th at 3.60 and the 91st at 3.64. This stops at frame
  // 218 (3.633), between the two; the next call adds just frame 219 (3.65).
  RunUntil(3.63);
  EXPECT_EQ(timer->steps, 90);
  RunUntil(3.65);
  EXPECT_EQ(timer->steps, 91);
  // It ends in the first frame at or past 3.64; frame-rounded waits would have taken 4.55 s.
  EXPECT_NEAR(timer->routineEnd, 3.65, 1e-6);
}

TEST_F(SchedulerTest, RepeatingCallEveryTwentyMillisecondsRunsFiftyTimesASecond) {
  // Runs are due at 0.02, 0.04 and so on up to 1.00, which makes 50 although the period is longer
  // than one frame and shorter than two. A period rounded up to whole frames would give 30.
  timer->InvokeRepeating("Tick", 0.02f, 0.02f);
  RunUntil(1.0);
  EXPECT_EQ(timer->ticks, 50);
  RunUntil(2.0);
  EXPECT_EQ(timer->ticks, 100);
  ASSERT_GE(timer->times.size(), 2u);
  EXPECT_NEAR(timer->times[1], 0.05, 1e-9) << "the second run (due 0.04) in the frame at 0.05";
}

TEST_F(SchedulerTest, DelayedCallIsDueAtRequestTimePlusDelay) {
  timer->Invoke("Fire", 0.25f);
  RunUntil(0.24);
  EXPECT_EQ(timer->fired, 0);
  EXPECT_TRUE(timer->IsInvoking("Fire"));
  RunUntil(0.27);
  EXPECT_EQ(timer->fired, 1);
  EXPECT_FALSE(timer->IsInvoking("Fire"));
  // Frame 15 falls exactly on 0.25, so the call must run there and not one frame later.
  EXPECT_NEAR(timer->times[0], 0.25, 1e-9);
}

TEST_F(SchedulerTest, RepeatingCallFirstAtOnceRunsInThisFramesTimedPhase) {
  // A zero delay doesn't run the call inside InvokeRepeating; it waits for the next frame. With a
  // period of 1 s, that frame sees a single run.
  timer->InvokeRepeating("Tick", 0, 1);
  EXPECT_EQ(timer->ticks, 0);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(timer->ticks, 1);
}

TEST_F(SchedulerTest, CancelByNameEndsEveryScheduleOfThatName) {
  timer->Invoke("Fire", 0.1f);
  timer->Invoke("Fire", 0.2f);  // a second schedule under the same name adds one
  timer->InvokeRepeating("Tick", 0.1f, 0.1f);
  // Both Fire schedules must go while Tick, under another name, carries on; the tick count guards
  // against a cancel that clears the whole component.
  timer->CancelInvoke("Fire");
  RunUntil(0.5);
  EXPECT_EQ(timer->fired, 0);
  EXPECT_GT(timer->ticks, 0);
}

TEST_F(SchedulerTest, RepeatingCallCanCancelItselfFromInside) {
  timer->cancelInside = true;
  // The third Tick cancels its own name while the scheduler is still inside that call, so the
  // schedule must not be queued again afterwards. Left alone it would reach 50 by 1.0.
  timer->InvokeRepeating("Tick", 0.02f, 0.02f);
  RunUntil(1.0);
  EXPECT_EQ(timer->ticks, 3);
}

TEST_F(SchedulerTest, CallsAndRoutinesEndWithTheirComponentNotWhenSwitchedOff) {
  timer->InvokeRepeating("Tick", 0.02f, 0.02f);
  // A hundred waits of 0.1 s need 10 s, so the routine is far from done when the component is
  // destroyed, and an empty job list can't come from it having finished.
  timer->StartCoroutine(timer->Waits(100, 0.1));
  object->SetActive(false);
  RunUntil(0.5);
  EXPECT_GT(timer->ticks, 0) << "switching off stops updates, not calls";
  EXPECT_GT(timer->steps, 0);
  object->SetActive(true);
  world.Destroy(timer);
  world.RunFrame(1.0 / 60);
  // The scheduler is asked rather than the timer, whose pointer is no longer valid once that frame
  // has carried out the removal.
  EXPECT_EQ(world.GetScheduler().PendingJobCount(), 0u);
}

TEST_F(SchedulerTest, FrameWaitsResumeOncePerFrame) {
  timer->StartCoroutine(timer->Frames(3));
  EXPECT_EQ(timer->steps, 0);
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(timer->steps, 1);
  world.RunFrame(1.0 / 60);
  world.RunFrame(1.0 / 60);
  // The fourth frame is one more than the routine waits for and must add nothing.
  world.RunFrame(1.0 / 60);
  EXPECT_EQ(timer->steps, 3);
}

TEST_F(SchedulerTest, AwaitingARoutineRunsItInside) {
  // Outer goes on only when the awaited Inner has ended: the first step comes at 0.5, the second
  // at 1.0, and Outer ends in that same frame.
  timer->StartCoroutine(timer->Outer());
  RunUntil(0.6);
  EXPECT_EQ(timer->steps, 1);
  RunUntil(1.1);
  EXPECT_EQ(timer->steps, 2);
  EXPECT_NEAR(timer->routineEnd, 1.0, 1e-6);
}

TEST_F(SchedulerTest, StoppedRoutineNeverResumes) {
  const RoutineId id = timer->StartCoroutine(timer->Waits(10, 0.1));
  RunUntil(0.25);
  timer->StopCoroutine(id);
  // Two waits have passed by 0.25. All ten would be over at 1.0, so running on to 2 leaves time
  // for a wrongly resumed routine to show.
  const int steps = timer->steps;
  RunUntil(2);
  EXPECT_EQ(timer->steps, steps);
}

class FixedCounter : public Component {
 public:
  int steps = 0;
  double lastTime = 0;
  void FixedUpdate() override {
    ++steps;
    lastTime = Time::time();
  }
};

TEST_F(SchedulerTest, FixedStepRunsFiftyTimesASecondAtSixtyFrames) {
  ClassRegistry::Register<FixedCounter>("FixedCounter");
  auto* counter = object->AddComponent<FixedCounter>();
  const int before = counter->steps;
  const double start = world.GameTime();
  // Start is 0 here, as only frame 0 has run, which is why the last step's time can be compared
  // with 1.0 directly: 50 steps of 0.02 s within 60 frames.
  RunUntil(start + 1.0);
  EXPECT_EQ(counter->steps - before, 50);
  EXPECT_NEAR(counter->lastTime, 1.0, 1e-6) << "Time::time inside a fixed step is the step's time";
}

TEST_F(SchedulerTest, GameTimeStopsOutOfFocusWhileTheClockRuns) {
  timer->InvokeRepeating("Tick", 0.1f, 0.1f);
  RunUntil(0.5);
  const int ticks = timer->ticks;
  world.SetFocused(false);
  for (int i = 0; i < 60; ++i) world.RunFrame(1.0 / 60);
  EXPECT_EQ(timer->ticks, ticks);
  EXPECT_NEAR(world.ClockTime() - world.GameTime(), 1.0, 1e-6);
  // Focus must be back before RunUntil, or its loop would not end. Game time resumes from about
  // 0.5, so the runs due at 0.6 and 0.7 follow.
  world.SetFocused(true);
  RunUntil(0.75);
  EXPECT_GT(timer->ticks, ticks);
}

// Input of frame n (here a script line, the first thing a frame runs) sees time n/60 like the
// rest of the frame, so a delay started by a press is as long as asked.
TEST_F(SchedulerTest, InputSeesItsFramesTimeAndItsDelaysRunInFull) {
  std::vector<double> seen;
  int64_t pressFrame = -1;
  world.AddFrameHook([&](World& w) {
    seen.push_back(w.Now());
    if (w.FrameCount() == 30) {
      pressFrame = w.FrameCount();
      // Asked for at 30/60, the call is due at 0.6, which is frame 36. Had the hook still seen
      // frame 29's time, it would come at frame 35.
      timer->Invoke("Fire", 0.1f);
    }
  });
  for (int i = 0; i < 40; ++i) world.RunFrame(1.0 / 60);
  ASSERT_EQ(seen.size(), 40u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], (1.0 + i) / 60, 1e-9) << i;
  ASSERT_EQ(timer->times.size(), 1u);
  EXPECT_NEAR(timer->times[0], (pressFrame + 6) / 60.0, 1e-9)
      << "0.1 s after the press, not 5 frames";
}

// A frame is in focus or not as it begins: losing focus in a frame's input stops game time from
// the next frame on, regaining it starts the frame after; the pause lasts as many frames either
// way.
TEST_F(SchedulerTest, FocusChangesInInputTakeEffectFromTheNextFrame) {
  std::vector<double> seen;
  world.AddFrameHook([&](World& w) { seen.push_back(w.GameTime()); });
  // Goes through the input queue instead of SetFocused, so the change arrives within a frame that
  // has already begun.
  auto focus = [&](bool on) {
    InputEvent e;
    e.kind = InputEvent::Kind::Focus;
    e.focused = on;
    world.QueueInput(e);
  };
  for (int i = 0; i < 10; ++i) world.RunFrame(1.0 / 60);  // frames 1..10
  focus(false);
  world.RunFrame(1.0 / 60);  // frame 11 began in focus: it runs at 11/60
  EXPECT_NEAR(world.GameTime(), 11.0 / 60, 1e-9);
  EXPECT_FALSE(world.Focused());
  for (int i = 0; i < 5; ++i) world.RunFrame(1.0 / 60);  // 12..16 stand still
  EXPECT_NEAR(world.GameTime(), 11.0 / 60, 1e-9);
  focus(true);
  world.RunFrame(1.0 / 60);  // 17 began out of focus
  EXPECT_NEAR(world.GameTime(), 11.0 / 60, 1e-9);
  world.RunFrame(1.0 / 60);  // 18
  EXPECT_NEAR(world.GameTime(), 12.0 / 60, 1e-9);
  // Frames 12 to 17 ran without game time, six in all, while the clock counted each of them.
  EXPECT_NEAR(world.ClockTime() - world.GameTime(), 6.0 / 60, 1e-9);
  EXPECT_NEAR(seen.back(), world.GameTime(), 1e-12) << "the input saw the frame's own time";
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Removes its targets from a delayed call or a routine; the removal lands at the end of the frame.
class Remover : public Component {
 public:
  std::vector<Handle<GameObject>> targets;
  // One entry per target, written in the same call as the removals; while it is empty, the
  // callback hasn't run yet.
  std::vector<bool> aliveAfterCall;
  void RemoveAll() {
    // All removals are requested before any handle is tested, so one that took effect at once,
    // even through a parent, would show as false.
    for (auto& t : targets) Destroy(t.Get());
    for (auto& t : targets) aliveAfterCall.push_back(static_cast<bool>(t));
  }
  Routine RemoveLater() {
    co_await WaitForSeconds(0.1);
    RemoveAll();
  }
  static void Describe(ClassBuilder<Remover>& c) { c.Operation("RemoveAll", &Remover::RemoveAll); }
};

TEST(RemovalFromCallbacks, DelayedCallAndRoutineRemoveAtTheEndOfTheFrame) {
  for (const bool fromRoutine : {false, true}) {
    World world;
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", parent);
    GameObject* other = world.CreateObject("other");
    ClassRegistry::Register<Remover>("Remover");
    auto* remover = world.CreateObject("remover")->AddComponent<Remover>();
    // The child and its parent both listed: one tree, released once.
    remover->targets = {Handle<GameObject>(child), Handle<GameObject>(parent),
                        Handle<GameObject>(other)};
    world.RunFrame(1.0 / 60);
    if (fromRoutine)
      remover->StartCoroutine(remover->RemoveLater());
    else
      remover->Invoke("RemoveAll", 0.1f);
    const Handle<GameObject> hc(child), hp(parent), ho(other);
    // The callback is due after 0.1 s, the sixth of these frames. The loop ends with the frame
    // that ran it, so the handles below are read right after its end.
    for (int i = 0; i < 6 && remover->aliveAfterCall.empty(); ++i) world.RunFrame(1.0 / 60);
    ASSERT_EQ(remover->aliveAfterCall, (std::vector<bool>{true, true, true}))
        << "alive until the frame ends";
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(ho);
    // The remover's own object is the one root left.
    EXPECT_EQ(world.Roots().size(), 1u);
  }
}

}  // namespace
}  // namespace platform
