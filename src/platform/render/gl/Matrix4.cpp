// 4x4 matrix operations for the renderer.
#include "platform/render/gl/Matrix4.h"

#include <cmath>
#include "platform/core/FloatMath.h"

namespace platform::gl {

// Each axis is scaled, then rotated, and becomes one column, so the literal reads column by column
// with the position in m[12..14]. With scale (2, 1, 1), no rotation and position (5, 0, 0), the
// point (1, 0, 0) lands at (7, 0, 0).
Mat4 Mat4::Trs(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  const Vector3 x = rotation * Vector3{scale.x, 0, 0};
  const Vector3 y = rotation * Vector3{0, scale.y, 0};
  const Vector3 z = rotation * Vector3{0, 0, scale.z};
  Mat4 r;
  r.m = {x.x, x.y, x.z, 0, y.x,        y.y,        y.z,        0,
         z.x, z.y, z.z, 0, position.x, position.y, position.z, 1};
  return r;
}

Mat4 Mat4::View(const Vector3& position, const Quaternion& rotation) {
  // The inverse of a rotation and translation: rows are the camera's axes.
  const Vector3 x = rotation * Vector3::Right();
  const Vector3 y = rotation * Vector3::Up();
  const Vector3 z = rotation * Vector3::Forward();
  Mat4 r;
  // Transposing undoes the rotation only while the quaternion has unit length. The last column is
  // the position measured along each axis, negated: an unturned camera at (0, 0, -10) sees the
  // world origin at z = 10.
  r.m = {x.x,
         y.x,
         z.x,
         0,
         x.y,
         y.y,
         z.y,
         0,
         x.z,
         y.z,
         z.z,
         0,
         -Vector3::Dot(x, position),
         -Vector3::Dot(y, position),
         -Vector3::Dot(z, position),
         1};
  return r;
}

Mat4 Mat4::Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
  const float f = 1.0f / Tan(fovDegrees * kDeg2Rad * 0.5f);
  Mat4 r;
  // Clears the identity that m starts with; a 1 left at (3, 3) would make w the distance plus one.
  r.m = {};
  r.At(0, 0) = f / aspect;
  r.At(1, 1) = f;
  // With near 1 and far 3 the two depth terms are 2 and -3: distance 1 gives -1 / 1 = -1, distance
  // 3 gives 3 / 3 = 1. The planes must differ.
  r.At(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
  r.At(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
  r.At(3, 2) = 1.0f;
  return r;
}

Mat4 Mat4::Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane) {
  // The identity's last row is kept, so w stays 1 and depth is linear in distance.
  Mat4 r;
  r.At(0, 0) = 1.0f / halfWidth;
  r.At(1, 1) = 1.0f / halfHeight;
  r.At(2, 2) = 2.0f / (farPlane - nearPlane);
  r.At(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
  return r;
}

// The right-hand matrix acts first: projection * view takes a world point to clip space.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += At(row, k) * o.At(k, c);
      r.At(row, c) = s;
    }
  return r;
}

// Drops the bottom row and never divides by w, so points going through a Perspective matrix need
// Project instead.
Vector3 Mat4::TransformPoint(const Vector3& p) const {
  return {At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3),
          At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3),
          At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3)};
}

Vector3 Mat4::TransformDirection(const Vector3& d) const {
  return {At(0, 0) * d.x + At(0, 1) * d.y + At(0, 2) * d.z,
          At(1, 0) * d.x + At(1, 1) * d.y + At(1, 2) * d.z,
          At(2, 0) * d.x + At(2, 1) * d.y + At(2, 2) * d.z};
}

std::array<float, 4> Mat4::Project(const Vector3& p) const {
  std::array<float, 4> out{};
  for (int row = 0; row < 4; ++row)
    out[row] = At(row, 0) * p.x + At(row, 1) * p.y + At(row, 2) * p.z + At(row, 3);
  return out;
}

float Mat4::Determinant3() const {
  return At(0, 0) * (At(1, 1) * At(2, 2) - At(1, 2) * At(2, 1)) -
         At(0, 1) * (At(1, 0) * At(2, 2) - At(1, 2) * At(2, 0)) +
         At(0, 2) * (At(1, 0) * At(2, 1) - At(1, 1) * At(2, 0));
}

}  // namespace platform::gl
