// The clock of a window run. Windowed: each frame advances by the real time since the previous
// one, kept within 1/240..1/15 s (a stall does not jump the game, a fast machine does not spin).
// Fixed (offscreen runs, --screenshot-at, or when asked): frame n runs at exactly n/60 s, as the
// headless loop does, so the same script gives the same game.
#pragma once

#include <cstdint>

namespace platform {

class FrameClock {
 public:
  static constexpr double kMinStep = 1.0 / 240.0;
  static constexpr double kMaxStep = 1.0 / 15.0;
  static constexpr double kFixedRate = 60.0;

  explicit FrameClock(bool fixed) : fixed_(fixed) {}

  bool Fixed() const { return fixed_; }
  // The clock time of the next frame, given the real seconds since the previous frame began
  // (ignored by a fixed clock); advances the clock.
  double Next(double realElapsed);
  // How long to wait before starting a frame whose predecessor began `realElapsed` ago, so
  // frames are never closer than the shortest step (0 for a fixed clock).
  double WaitBefore(double realElapsed) const;
  // The time of the frame after the current one without advancing.
  double Peek(double realElapsed) const;
  static double Clamp(double realElapsed);

 private:
  bool fixed_;
  int64_t frame_ = -1;
  double time_ = 0;
};

}  // namespace platform
