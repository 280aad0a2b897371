// The window run's clock: real time within 1/240..1/15 s a frame, or exactly n/60 when fixed.
#include <gtest/gtest.h>

#include "platform/backend/sdl/FrameClock.h"

namespace platform {
namespace {

TEST(FrameClock, WindowedFramesFollowRealTimeWithinTheLimits) {
  struct Case {
    double real, step;
  };
  // One clock takes these in order, so each step is measured from the time the case before left:
  // 0.001 s is raised to 1/240, 0.5 s is cut to 1/15.
  const Case cases[] = {
      {1.0 / 60, 1.0 / 60}, {0.0, 1.0 / 240},     {0.001, 1.0 / 240}, {1.0 / 240, 1.0 / 240},
      {0.05, 0.05},         {1.0 / 15, 1.0 / 15}, {0.5, 1.0 / 15},    {30.0, 1.0 / 15},
  };
  FrameClock clock(false);
  EXPECT_EQ(clock.Next(123.0), 0.0) << "the first frame is at time 0 whatever came before";
  double previous = 0;
  for (const Case& c : cases) {
    // Peek has to come first: after Next it would tell the time of the following frame.
    const double peek = clock.Peek(c.real);
    const double t = clock.Next(c.real);
    EXPECT_EQ(peek, t) << "peeking does not advance";
    EXPECT_NEAR(t - previous, c.step, 1e-12) << "after " << c.real << " s of real time";
    previous = t;
  }
}

TEST(FrameClock, AFixedClockRunsFrameNAtExactlyNSixtieths) {
  FrameClock clock(true);
  for (int n = 0; n <= 600; ++n) {
    const double t = clock.Next(n % 7 * 0.3);  // real time does not matter
    // Exact equality rules out summing 1/60 frame by frame, whose rounding errors would build up
    // over 600 frames.
    ASSERT_EQ(t, static_cast<double>(n) / 60.0) << n;
  }
  EXPECT_EQ(clock.WaitBefore(0.0), 0.0);
}

TEST(FrameClock, AWindowedFrameWaitsOnlyUntilTheShortestStepHasPassed) {
  FrameClock clock(false);
  // 1/240 s is about 0.00417 s, so 0.001 s already spent leaves about 0.00317 s.
  EXPECT_NEAR(clock.WaitBefore(0.001), 1.0 / 240 - 0.001, 1e-12);
  EXPECT_EQ(clock.WaitBefore(1.0 / 240), 0.0);
  EXPECT_EQ(clock.WaitBefore(0.1), 0.0);
}

}  // namespace
}  // namespace platform
