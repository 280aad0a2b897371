// Vectors, quaternions and colours in the game's space: left-handed, +x right, +y up, +z forward.
//
// A positive angle about an axis turns clockwise when looking along the axis (+yaw turns right,
// +pitch looks down). Euler angles are in degrees and applied about z, then x, then y.
#pragma once

#include <algorithm>
#include <cmath>
#include "platform/core/FloatMath.h"

namespace platform {

// Provides small float value types for vectors, rotations and colours, with helpers for single
// numbers, none holding shared state. Normalizing something of almost no length gives a fixed
// fallback instead of a division by zero: the zero vector, or the identity rotation. Rotations are
// built from an axis and an angle, chained by a product whose right-hand factor acts first, and
// applied to vectors on the assumption of unit length. Code that chains many products should
// therefore normalize the result.
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  Vector2 Normalized() const {
    const float m = Magnitude();
    return m > 1e-5f ? *this / m : Vector2{};
  }
  static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
    const float m = v.Magnitude();
    // Keeps the direction: (3, 4) has length 5, and a limit of 2 scales it by 0.4 to (1.2, 1.6).
    // The test for m > 0 prevents a division by zero when the limit is negative.
    return m > maxLength && m > 0 ? v * (maxLength / m) : v;
  }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Up() { return {0, 1, 0}; }
  static constexpr Vector3 Down() { return {0, -1, 0}; }
  static constexpr Vector3 Right() { return {1, 0, 0}; }
  static constexpr Vector3 Left() { return {-1, 0, 0}; }
  static constexpr Vector3 Forward() { return {0, 0, 1}; }
  static constexpr Vector3 Back() { return {0, 0, -1}; }

  constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
  Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
  Vector3& operator*=(float s) { return *this = *this * s; }
  // Compares exactly, with no tolerance, so values that went through different arithmetic may
  // differ.
  constexpr bool operator==(const Vector3&) const = default;
  // Any index other than 0 or 1 gives z.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  Vector3 Normalized() const {
    const float m = Magnitude();
    // LookRotation relies on the zero result to recognize a forward vector without a direction.
    return m > 1e-5f ? *this / m : Vector3{};
  }

  static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters, since swapping the arguments flips the sign. Right x Up is Forward, and Up x
  // Forward is Right.
  static Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
  }
  static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
  }
  // Goes past the ends when t is outside 0..1: from 0 to 10, t = 1.5 gives 15.
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
  }
  // Lands exactly on `to` instead of overshooting: from 0 towards 10 in steps of 3 it gives 3, 6,
  // 9, 10. A negative step moves away from the target. The zero-distance test keeps that case from
  // dividing by zero.
  static Vector3 MoveTowards(const Vector3& from, const Vector3& to, float maxDelta) {
    const Vector3 d = to - from;
    const float m = d.Magnitude();
    return (m <= maxDelta || m == 0.0f) ? to : from + d / m * maxDelta;
  }
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    const float m = v.Magnitude();
    return m > maxLength && m > 0 ? v * (maxLength / m) : v;
  }
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& normal) {
    const float n2 = normal.SqrMagnitude();
    // Dividing by the squared length lets `normal` have any length. For v = (1, 2, 3) and normal
    // (0, 2, 0) the factor is 4 / 4, leaving (1, 0, 3). A normal of almost no length leaves v
    // unchanged.
    return n2 < 1e-12f ? v : v - normal * (Dot(v, normal) / n2);
  }
  // Unsigned angle between two directions in degrees.
  static float Angle(const Vector3& a, const Vector3& b) {
    const float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
    if (d < 1e-15f) return 0;
    // Rounding can take the ratio of parallel vectors just past 1, where the arccosine is
    // undefined.
    return Acos(std::clamp(Dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
  }
};

inline constexpr Vector3 operator*(float s, const Vector3& v) {
  return v * s;
}

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
  constexpr bool operator==(const Quaternion&) const = default;

  static Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 n = axis.Normalized();
    // A quaternion acts on a vector from both sides, so it stores half the angle: 90 degrees about
    // up gives (0, 0.707, 0, 0.707).
    const float half = degrees * kDeg2Rad * 0.5f;
    const float s = Sin(half);
    return {n.x * s, n.y * s, n.z * s, Cos(half)};
  }
  // Rotation about z, then x, then y (all in degrees).
  static Quaternion Euler(float ex, float ey, float ez) {
    // The rightmost factor acts first, so the z turn is written last. EulerAngles depends on this
    // order.
    return AngleAxis(ey, Vector3::Up()) * AngleAxis(ex, Vector3::Right()) *
           AngleAxis(ez, Vector3::Forward());
  }
  static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }

  // Euler angles in degrees, each in [0, 360), the inverse of Euler().
  Vector3 EulerAngles() const;
  // Each angle in (-180, 180], as the dump writes them.
  Vector3 EulerSigned() const;

  // a * b turns by b first and then by a; swapping them generally gives another rotation.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vector3 operator*(const Vector3& v) const {
    // v' = v + 2w(u x v) + 2u x (u x v)
    const Vector3 u{x, y, z};
    // Two cross products replace building a matrix. The shortcut holds for unit quaternions;
    // another length would distort the vector.
    const Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  Quaternion Inverse() const {
    const float n = x * x + y * y + z * z + w * w;
    if (n < 1e-12f) return Identity();
    // Dividing by the squared length makes this a true inverse even when the quaternion is not of
    // unit length.
    return {-x / n, -y / n, -z / n, w / n};
  }
  Quaternion Normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return Identity();
    return {x / n, y / n, z / n, w / n};
  }
  static float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // 2·acos|q1·q2| in degrees, 0..180.
  static float Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value treats q and -q as the same rotation, and the minimum keeps rounding
    // inside the arccosine's domain.
    const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
    // The arccosine magnifies rounding near 1, so rotations less than about 0.16 degrees apart
    // read as exactly 0.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * Acos(d) * kRad2Deg;
  }
  // Points +z along `forward`, keeping +y as close to `up` as possible.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3::Up());
  // Turns at an even rate as t grows, while Lerp needs no trigonometry but runs unevenly over wide
  // angles. Both clamp t and take the shorter way.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
};

struct Color {
  // A default colour is opaque white.
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  constexpr bool operator==(const Color&) const = default;
  // Scales alpha along with the colour channels, and nothing is clamped to 0..1.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  static Color Lerp(const Color& a, const Color& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // There is no minus operator, so adding a * -1 forms b - a; alpha blends like the other
    // channels.
    return a + (b + a * -1.0f) * t;
  }
};

namespace math {
// Requires lo <= hi, as std::clamp does.
inline float Clamp(float v, float lo, float hi) {
  return std::clamp(v, lo, hi);
}
inline float Clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
inline float InverseLerp(float a, float b, float v) {
  // An empty range gives 0 instead of dividing by zero. A reversed range works: from 10 to 0, the
  // value 2.5 gives 0.75.
  return a == b ? 0.0f : Clamp01((v - a) / (b - a));
}
inline float MoveTowards(float cur, float target, float maxDelta) {
  // Snaps to the target within one step, so repeated calls settle there instead of swinging around
  // it.
  return std::fabs(target - cur) <= maxDelta ? target : cur + (target > cur ? maxDelta : -maxDelta);
}
// Shortest difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
  // fmod keeps the sign and leaves less than one turn, so a single correction is enough. From 350
  // to 10 the raw difference is -340, which becomes 20; the sign tells which way to turn.
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
// Wraps an angle in degrees to (-180, 180].
inline float WrapAngle(float a) {
  a = std::fmod(a, 360.0f);
  // The lower end is moved too, so -180 becomes 180 and each direction has one value; 270 becomes
  // -90.
  if (a <= -180.0f) a += 360.0f;
  if (a > 180.0f) a -= 360.0f;
  return a;
}
inline bool Approximately(float a, float b) {
  // The tolerance grows with the larger magnitude, about 0.001 at 1000, and stays at 1e-6 for
  // values below 1 so that comparisons near zero still work.
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace math

}  // namespace platform
