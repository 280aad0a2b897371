// When a run ends: the one rule the headless loop and the window backends share.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/automation/Script.h"
#include "platform/backend/RunEnd.h"
#include "platform/core/World.h"

namespace platform {
namespace {

// The clock time of the first frame a run does not take (frames at n/60, up to 30 s).
double FirstFrameBeyond(const RunEnd& end) {
  // Before is asked with the time the next frame would have; an answer means that this frame is
  // not taken.
  for (int n = 0; n < 1800; ++n)
    if (end.Before(n / 60.0)) return n / 60.0;
  return -1;
}

TEST(RunEnd, WithoutAScriptTheFramesStopAtUntilOrAfterTenSecondsOrNever) {
  struct Case {
    const char* what;
    std::optional<double> until;
    std::optional<double> screenshotAt;
    bool endsByItself;
    bool captures;
    double firstBeyond;  // -1: no end within 30 s
  };
  // A frame exactly at the limit is still taken: --until 2 takes frame 120 and refuses 121,
  // --until 0 takes frame 0 alone, and the 10 s limit takes frame 600 and refuses 601.
  const Case cases[] = {
      {"headless, --until 2", 2.0, std::nullopt, true, false, 121 / 60.0},
      {"headless, --until 0: one frame", 0.0, std::nullopt, true, false, 1 / 60.0},
      {"headless, nothing: 10 s", std::nullopt, std::nullopt, true, false, 601 / 60.0},
      {"headless ignores --screenshot-at", std::nullopt, 3.0, true, false, 601 / 60.0},
      {"offscreen waiting for its screenshot", std::nullopt, 3.0, true, true, -1},
      {"window: until the player closes it", std::nullopt, std::nullopt, false, true, -1},
      {"window, --until 1", 1.0, std::nullopt, false, true, 61 / 60.0},
  };
  for (const Case& c : cases) {
    RunSettings s;
    s.until = c.until;
    s.screenshotAt = c.screenshotAt;
    const RunEnd end(s, c.endsByItself, c.captures);
    EXPECT_DOUBLE_EQ(FirstFrameBeyond(end), c.firstBeyond) << c.what;
    // With no script, bot or screenshot taken, nothing ends the run after a frame.
    EXPECT_EQ(end.After(false).has_value(), false) << c.what;
  }
}

TEST(RunEnd, TheScreenshotFrameIsTheFirstAtOrPastItsTimeAndThenTheRunEnds) {
  RunSettings s;
  s.screenshotAt = 0.5;
  const RunEnd end(s, true, true);
  // Frame 29 is at 0.483 s, frame 30 exactly at 0.5 s, which already counts as due.
  EXPECT_FALSE(end.ShotDue(29 / 60.0, false));
  EXPECT_TRUE(end.ShotDue(30 / 60.0, false));
  EXPECT_FALSE(end.ShotDue(31 / 60.0, true)) << "taken already";
  EXPECT_TRUE(end.After(true).has_value()) << "no script, no --until: the shot ends the run";
  EXPECT_FALSE(RunEnd(s, true, false).ShotDue(30 / 60.0, false)) << "a loop that draws nothing";
}

TEST(RunEnd, TheBotEndsARunThatEndsByItselfOnceItSaysSoAndLeavesAWindowOpen) {
  bool done = false;
  RunSettings s;
  // Holds `done` by reference, so setting it below changes what the next RunEnd sees.
  s.finished = [&done] { return done; };
  EXPECT_LT(FirstFrameBeyond(RunEnd(s, true, false)), 0) << "no 10 s limit while the bot plays";
  EXPECT_FALSE(RunEnd(s, true, false).After(false).has_value());
  done = true;
  EXPECT_TRUE(RunEnd(s, true, false).After(false).has_value()) << "headless";
  EXPECT_TRUE(RunEnd(s, true, true).After(false).has_value()) << "offscreen";
  EXPECT_FALSE(RunEnd(s, false, true).After(false).has_value()) << "a window stays open";
  s.until = 100.0;
  // Unlike a finished script, a finished bot does not wait for --until.
  EXPECT_TRUE(RunEnd(s, true, false).After(false).has_value()) << "--until or not";
}

TEST(RunEnd, AScriptEndsAHeadlessRunWhenDoneAQuitAnyRunAndAFailureWithStatusThree) {
  World world;
  const ScriptHooks hooks;
  // Parses the text and ties a runner to the shared world. The runner sits on the heap, and the
  // settings below only borrow it through a plain pointer, so it has to outlive their use.
  auto runner = [&](const std::string& text) {
    Script script;
    std::string error;
    EXPECT_TRUE(Script::Parse(text, "run.script", hooks, script, error)) << error;
    return std::make_unique<ScriptRunner>(world, std::move(script), hooks);
  };
  const auto done = runner("");
  const auto quit = runner("0 quit\n");
  const auto failing = runner("0 tap //NoSuchObject\n");
  // The runners act as the world runs its frames, so the events at time 0 must have happened
  // before their state is asked for.
  for (int n = 0; n < 2; ++n) world.RunFrameAt(n / 60.0);

  RunSettings s;
  s.script = done.get();
  EXPECT_TRUE(RunEnd(s, true, false).After(false).has_value()) << "headless: the script is done";
  EXPECT_FALSE(RunEnd(s, false, true).After(false).has_value()) << "a window stays open";
  EXPECT_FALSE(FirstFrameBeyond(RunEnd(s, true, false)) > 0) << "no 10 s limit with a script";
  s.until = 5.0;
  EXPECT_FALSE(RunEnd(s, true, false).After(false).has_value()) << "--until decides instead";

  // Clears the --until of the previous step, which would otherwise take part in the decision.
  s = {};
  s.script = quit.get();
  ASSERT_TRUE(quit->QuitRequested());
  // Asked as a window, which a script that is merely done leaves open; a quit or a failure has to
  // end even that.
  const std::optional<RunResult> quitResult = RunEnd(s, false, true).After(false);
  ASSERT_TRUE(quitResult.has_value());
  EXPECT_EQ(quitResult->status, 0);

  s.script = failing.get();
  ASSERT_TRUE(failing->Failed());
  const std::optional<RunResult> failed = RunEnd(s, false, true).After(false);
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(failed->status, 3);
  EXPECT_EQ(failed->error, failing->Error());
}

}  // namespace
}  // namespace platform
