// The window run's clock.
#include "platform/backend/sdl/FrameClock.h"

#include <algorithm>

namespace platform {

// Peek works out the next frame's time and Next stores it, so both agree for the same elapsed
// time.
double FrameClock::Clamp(double realElapsed) {
  return std::clamp(realElapsed, kMinStep, kMaxStep);
}

double FrameClock::Peek(double realElapsed) const {
  // Counting frames, from 0 for the first, keeps rounding errors from adding up.
  if (fixed_) return static_cast<double>(frame_ + 1) / kFixedRate;
  return frame_ < 0 ? 0.0 : time_ + Clamp(realElapsed);
}

double FrameClock::Next(double realElapsed) {
  time_ = Peek(realElapsed);
  ++frame_;
  return time_;
}

double FrameClock::WaitBefore(double realElapsed) const {
  return fixed_ ? 0.0 : std::max(0.0, kMinStep - realElapsed);
}

}  // namespace platform
