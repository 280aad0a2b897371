// The camera's walking sway and its dip on landing, used by FirstPersonController.
//
// BobCurve is a smooth curve through keys (cubic Hermite with tangents taken from the
// neighbouring keys). CurveControlledBob walks along it to sway the camera while the player
// walks; LerpControlledBob is the short dip of the camera when the player lands. Neither is a
// component: the controller owns them and drives them from its own callbacks and routines.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace barrage {

struct BobKey {
  float time = 0;
  float value = 0;
};

class BobCurve {
 public:
  BobCurve() = default;
  explicit BobCurve(std::vector<BobKey> keys) : keys_(std::move(keys)) {}
  // One sway: 0 at 0, up to 1 at 0.5, 0 at 1, down to -1 at 1.5, back to 0 at 2.
  static BobCurve Sway();

  // The value at `t`: held before the first key and after the last, smooth between.
  float Evaluate(float t) const;
  // Time of the last key (0 without keys).
  float EndTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }
  const std::vector<BobKey>& Keys() const { return keys_; }

 private:
  float Tangent(size_t i) const;
  std::vector<BobKey> keys_;
};

class CurveControlledBob;
class LerpControlledBob;
class FOVKick;

}  // namespace barrage

namespace platform {
class Camera;
// The controller's sway, dip and view kick, in the dump only (tuning and where each stands).
template <>
struct FieldCodec<barrage::CurveControlledBob> {
  static bool Load(const Json&, barrage::CurveControlledBob&, LoadContext& ctx);
  static Json Dump(const barrage::CurveControlledBob& v, const DumpContext&);
  static void Remap(barrage::CurveControlledBob&, const CloneMap&) {}
};
template <>
struct FieldCodec<barrage::LerpControlledBob> {
  static bool Load(const Json&, barrage::LerpControlledBob&, LoadContext& ctx);
  static Json Dump(const barrage::LerpControlledBob& v, const DumpContext&);
  static void Remap(barrage::LerpControlledBob&, const CloneMap&) {}
};
template <>
struct FieldCodec<barrage::FOVKick> {
  static bool Load(const Json&, barrage::FOVKick&, LoadContext& ctx);
  static Json Dump(const barrage::FOVKick& v, const DumpContext&);
  static void Remap(barrage::FOVKick&, const CloneMap&) {}
};
}  // namespace platform

namespace barrage {

// Sways the camera's local position along the curve: sideways by HorizontalBobRange and up and
// down by VerticalBobRange, the vertical cycle VerticaltoHorizontalRatio times as fast.
class CurveControlledBob {
 public:
  float HorizontalBobRange = 0.05f;
  float VerticalBobRange = 0.08f;
  BobCurve Bobcurve = BobCurve::Sway();
  float VerticaltoHorizontalRatio = 2;

  // Takes the camera's current local position as the rest position; one curve cycle covers
  // `bobBaseInterval` units of speed x time.
  void Setup(const platform::Vector3& restPosition, float bobBaseInterval);
  // Advances by one step of `dt` seconds at `speed` and returns the camera's local position.
  platform::Vector3 DoHeadBob(float speed, float dt);

 private:
  friend struct platform::FieldCodec<CurveControlledBob>;
  float m_CyclePositionX = 0;
  float m_CyclePositionY = 0;
  float m_BobBaseInterval = 1;
  platform::Vector3 m_OriginalCameraPosition;
  float m_Time = 0;  // the curve's length: positions wrap at it
};

// The dip on landing: the offset rises to BobAmount over BobDuration and falls back over the
// same time.
class LerpControlledBob {
 public:
  float BobDuration = 0.15f;
  float BobAmount = 0.1f;

  float Offset() const { return m_Offset; }
  // The dip as a routine of the component that owns this object (it ends with that component).
  platform::Routine DoBobCycle();

 private:
  float m_Offset = 0;
};

// The view's widening kick, as tuning only: FOVIncrease degrees over TimeToIncrease, back over
// TimeToDecrease. The controller sets it up on its camera when it starts (it remembers the
// camera's field of view); the game's movement has no running mode, so the kick itself is never
// made and has no code here.
class FOVKick {
 public:
  float FOVIncrease = 3;
  float TimeToIncrease = 1;
  float TimeToDecrease = 1;

  void Setup(const platform::Camera* camera);
  float OriginalFov() const { return m_OriginalFov; }

 private:
  float m_OriginalFov = 0;
};

}  // namespace barrage
