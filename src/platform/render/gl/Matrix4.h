// 4x4 matrices for the renderer, stored column by column as GL reads them.
//
// Space is the game's: left-handed, a camera looks along its +z. Perspective maps the view
// distance near..far to depth -1..1 with w = distance, which is what GL's clip space wants.
#pragma once

#include <array>

#include "platform/core/Math.h"

namespace platform::gl {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& At(int row, int col) { return m[col * 4 + row]; }
  float At(int row, int col) const { return m[col * 4 + row]; }

  static Mat4 Identity() { return {}; }
  // Scale, then rotation, then translation (an object's world placement).
  static Mat4 Trs(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
  // The view of a camera at `position` turned by `rotation`: world to camera space.
  static Mat4 View(const Vector3& position, const Quaternion& rotation);
  // Vertical field of view in degrees; aspect = width / height.
  static Mat4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);

  // A box seen along +z: x in -halfWidth..halfWidth, y likewise, view distance near..far, all
  // mapped to -1..1.
  static Mat4 Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane);

  Mat4 operator*(const Mat4& o) const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const;
  // x, y, z, w of the point in clip space.
  std::array<float, 4> Project(const Vector3& p) const;
  // The determinant of the upper 3x3 part: negative for a mirroring placement.
  float Determinant3() const;
};

}  // namespace platform::gl
