// The shapes in time the decorating effects share: a fall from full to nothing, a breath between
// two values, and a flicker. Pure functions of the time, so an effect looks the same however its
// frames fall.
#pragma once

#include <algorithm>
#include <cmath>
#include "platform/core/FloatMath.h"

namespace barrage::effects {

inline constexpr float kTau = 6.28318530718f;

// 1 at t = 0 falling to 0 at t = duration and after: (1 - t/duration)^power. A duration of 0 or
// less is over at once.
inline float Falloff(float t, float duration, float power) {
  if (duration <= 0 || t >= duration) return 0;
  return platform::Pow(1 - std::max(t, 0.0f) / duration, std::max(power, 0.01f));
}

// low at t = 0, high half a period later, low again after a whole period: a smooth breath.
inline float Breath(float t, float period, float low, float high) {
  if (period <= 0) return low;
  return low + (high - low) * (0.5f - 0.5f * platform::Cos(kTau * t / period));
}

// A restless wobble in -1..1 at about `rate` changes a second: two sines at a ratio that never
// repeats, so the beam never pulses evenly.
inline float Flicker(float t, float rate) {
  return 0.5f * (platform::Sin(kTau * rate * t) + platform::Sin(kTau * rate * 1.618f * t + 1.3f));
}

}  // namespace barrage::effects
