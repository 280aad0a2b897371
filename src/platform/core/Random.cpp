// PCG32: small, fast and identical on every platform (the standard distributions are not).
#include "platform/core/Random.h"

namespace platform {

void RandomGenerator::Seed(uint64_t seed) {
  state_ = 0;
  // An odd increment gives the generator its full 2^64 period; the seed bit lost in the shift
  // still reaches the state through the XOR below.
  inc_ = (seed << 1u) | 1u;
  NextU32();
  state_ += 0x853c49e6748fea9bULL ^ seed;
  NextU32();
}

uint32_t RandomGenerator::NextU32() {
  const uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // When rot is 0, the mask turns a shift by 32, which is undefined, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

int32_t RandomGenerator::Range(int32_t minInclusive, int32_t maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since the span can reach 2^32 - 1 and overflow int32_t.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Rejection sampling keeps every value equally likely.
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  // For a span of 10 the limit is 4294967290, so the top six values are drawn again.
  uint64_t r = NextU32();
  while (r >= limit) r = NextU32();
  return static_cast<int32_t>(minInclusive + static_cast<int64_t>(r % span));
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
  // 24 random bits over 2^24 - 1 steps, so both ends come up.
  const float t = static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

Vector3 RandomGenerator::InsideUnitSphere() {
  for (;;) {
    // Braces fix the draw order as x, y, z; each rejected point uses up three draws.
    const Vector3 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.SqrMagnitude() <= 1.0f) return v;
  }
}

Vector2 RandomGenerator::InsideUnitCircle() {
  for (;;) {
    // About 79% of points pass, so the number of draws used varies.
    const Vector2 v{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (v.x * v.x + v.y * v.y <= 1.0f) return v;
  }
}

}  // namespace platform
