// The game's one seedable random generator: the same seed plays the same game everywhere.
//
// Integer ranges exclude their upper end; float ranges include both ends.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace platform {

class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 0) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  // [minInclusive, maxExclusive); returns min when the range is empty.
  int32_t Range(int32_t minInclusive, int32_t maxExclusive);
  // [min, max], both ends reachable.
  float Range(float minInclusive, float maxInclusive);
  float Value() { return Range(0.0f, 1.0f); }
  Vector3 InsideUnitSphere();
  Vector2 InsideUnitCircle();

 private:
  uint64_t state_ = 0;
  uint64_t inc_ = 1;
};

}  // namespace platform
