// Quaternion conversions that are too long to live in the header.
#include "platform/core/Math.h"
#include "platform/core/FloatMath.h"

namespace platform {
namespace {

// Converts rotations between quaternions, matrices and Euler angles, and blends them. The matrix
// is the bridge: EulerAngles reads its angles out of ToMatrix, while LookRotation builds three
// axes and passes them to FromMatrix. Its columns are the rotated x, y and z axes, and both
// directions must keep to that layout.
struct Basis {
  float m[3][3];
};

Basis ToMatrix(const Quaternion& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return {{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
}

Quaternion FromMatrix(const Basis& b) {
  const auto& m = b.m;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  Quaternion q;
  // Each branch solves for a component that is large enough to divide by; s is four times that
  // component. A half turn about y has diagonal (-1, 1, -1) and trace -1, so the y branch runs
  // with s = 4 and y = 1.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  return q.Normalized();
}

float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle plus 360 can round to 360 itself, so values that close to a full turn
  // become 0.
  if (a >= 360.0f - 1e-4f) a = 0;
  return a;
}

}  // namespace

Vector3 Quaternion::EulerAngles() const {
  const Basis b = ToMatrix(Normalized());
  const auto& m = b.m;
  // Rounding can push the entry slightly past 1, outside the arcsine's domain.
  const float sinPitch = std::clamp(-m[1][2], -1.0f, 1.0f);
  const float pitch = Asin(sinPitch);
  float yaw = 0, roll = 0;
  if (std::fabs(sinPitch) < 0.99999f) {
    yaw = Atan2(m[0][2], m[2][2]);
    roll = Atan2(m[1][0], m[1][1]);
  } else {
    // Near pitch ±90, yaw and roll turn about the same line, so the whole turn is given to yaw.
    // Pitch 90, yaw 30, roll 10 reads back as 90, 20, 0: other angles, same rotation.
    yaw = Atan2(-m[2][0], m[0][0]);
    roll = 0;
  }
  return {Wrap360(pitch * kRad2Deg), Wrap360(yaw * kRad2Deg), Wrap360(roll * kRad2Deg)};
}

Vector3 Quaternion::EulerSigned() const {
  const Vector3 e = EulerAngles();
  return {math::WrapAngle(e.x), math::WrapAngle(e.y), math::WrapAngle(e.z)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 z = forward.Normalized();
  if (z.SqrMagnitude() < 1e-12f) return Identity();
  Vector3 x = Vector3::Cross(up, z);
  // With `up` along `forward` the cross product vanishes, so another axis stands in, chosen not to
  // be nearly parallel to `forward` itself.
  if (x.SqrMagnitude() < 1e-10f)
    x = Vector3::Cross(std::fabs(z.y) < 0.9f ? Vector3::Up() : Vector3::Forward(), z);
  x = x.Normalized();
  const Vector3 y = Vector3::Cross(z, x);
  return FromMatrix({{{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}}});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Quaternion b = bIn;
  float cosom = Dot(a, b);
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (cosom < 0) {
    cosom = -cosom;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float k0 = 1 - t, k1 = t;
  // For nearly equal rotations the sine nears zero, so the plain linear weights are kept instead
  // of dividing by it.
  if (cosom < 0.9999f) {
    const float omega = Acos(cosom);
    const float sinom = Sin(omega);
    k0 = Sin((1 - t) * omega) / sinom;
    k1 = Sin(t * omega) / sinom;
  }
  return Quaternion{a.x * k0 + b.x * k1, a.y * k0 + b.y * k1, a.z * k0 + b.z * k1,
                    a.w * k0 + b.w * k1}
      .Normalized();
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& bIn, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  Quaternion b = bIn;
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                    a.w + (b.w - a.w) * t}
      .Normalized();
}

}  // namespace platform
