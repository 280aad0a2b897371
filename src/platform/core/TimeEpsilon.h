// The one tolerance for comparing times of the game's clock.
//
// Clock times are sums and quotients of doubles (frame n at n/60, due times as now + delay, a
// float delay widened to double), so a time meant to equal another can sit a little below it.
// Everything that asks "has this time come?" — the scheduler, the fixed steps, delayed removals,
// script events, `--until` and `--screenshot-at` — allows the same margin, so a call and a frame
// meant for the same instant always meet. The margin covers a float delay of a few seconds
// (0.1f is 1.5e-9 above 0.1) and stays far below a frame (1/240 s).
#pragma once

namespace platform {

inline constexpr double kTimeEpsilon = 1e-7;

// True when `now` is at or past `due`, within the margin.
constexpr bool TimeReached(double now, double due) {
  return due <= now + kTimeEpsilon;
}

// True when `t` is beyond `limit` by more than the margin (a run "until limit" stops there).
constexpr bool TimePast(double t, double limit) {
  return t > limit + kTimeEpsilon;
}

}  // namespace platform
