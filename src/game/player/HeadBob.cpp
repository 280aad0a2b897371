// The walking sway curve and the landing dip.
#include "player/HeadBob.h"

#include <cmath>

#include "platform/render/Camera.h"

namespace barrage {

using platform::Vector3;

// Computes the camera's walking sway and landing dip, and writes their state to the dump. Setup
// fixes the rest position, the pace and the curve's length; DoHeadBob then samples the curve at
// two wrapping positions, one sideways and one vertical. The dip runs separately as a routine that
// changes m_Offset frame by frame, and FirstPersonController subtracts that offset from the
// camera's height. The codecs dump these values but refuse to load them.
BobCurve BobCurve::Sway() {
  return BobCurve({{0, 0}, {0.5f, 1}, {1, 0}, {1.5f, -1}, {2, 0}});
}

// Slope between the two neighbouring keys; an end key pairs itself with its one neighbour. On the
// sway curve both ends give 1 / 0.5 = 2, so the motion stays smooth where the position wraps from
// 2 to 0. Needs at least one key, which Evaluate checks first.
float BobCurve::Tangent(size_t i) const {
  const size_t last = keys_.size() - 1;
  const BobKey& a = keys_[i == 0 ? 0 : i - 1];
  const BobKey& b = keys_[i == last ? last : i + 1];
  const float span = b.time - a.time;
  return span > 0 ? (b.value - a.value) / span : 0.0f;
}

float BobCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // Keys must be in ascending time order. The returns above leave t before the last key, so the
  // search ends inside the list.
  size_t i = 1;
  while (keys_[i].time < t) ++i;
  const BobKey& k0 = keys_[i - 1];
  const BobKey& k1 = keys_[i];
  const float span = k1.time - k0.time;
  if (span <= 0) return k1.value;
  const float s = (t - k0.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are per unit of curve time while s runs from 0 to 1, hence the factor span. The sway
  // curve at 0.25 has s = 0.5 and gives 0.125 * 0.5 * 2 + 0.5 * 1 = 0.625.
  return h00 * k0.value + h10 * span * Tangent(i - 1) + h01 * k1.value + h11 * span * Tangent(i);
}

void CurveControlledBob::Setup(const Vector3& restPosition, float bobBaseInterval) {
  m_BobBaseInterval = bobBaseInterval > 0 ? bobBaseInterval : 1.0f;
  m_OriginalCameraPosition = restPosition;
  // Read once: a curve replaced later needs another Setup, or positions wrap at the old length.
  m_Time = Bobcurve.EndTime();
  m_CyclePositionX = 0;
  m_CyclePositionY = 0;
}

Vector3 CurveControlledBob::DoHeadBob(float speed, float dt) {
  const float x =
      m_OriginalCameraPosition.x + Bobcurve.Evaluate(m_CyclePositionX) * HorizontalBobRange;
  const float y =
      m_OriginalCameraPosition.y + Bobcurve.Evaluate(m_CyclePositionY) * VerticalBobRange;
  // Advancing after sampling makes the first call start at the curve's beginning. Speed 10, dt
  // 0.02 and interval 5 add 0.04 sideways and 0.08 vertically. On a curve of length 2, a sideways
  // cycle thus spans two intervals and a vertical one spans one.
  m_CyclePositionX += speed * dt / m_BobBaseInterval;
  m_CyclePositionY += speed * dt / m_BobBaseInterval * VerticaltoHorizontalRatio;
  if (m_Time > 0) {
    // Evaluate holds the last value past the end, so without the wrap the sway would stop.
    m_CyclePositionX = std::fmod(m_CyclePositionX, m_Time);
    m_CyclePositionY = std::fmod(m_CyclePositionY, m_Time);
  }
  return {x, y, m_OriginalCameraPosition.z};
}

platform::Routine LerpControlledBob::DoBobCycle() {
  float t = 0;
  while (t < BobDuration) {
    m_Offset = platform::math::Lerp(0.0f, BobAmount, t / BobDuration);
    t += platform::Time::deltaTime();
    co_await platform::NextFrame();
  }
  t = 0;
  while (t < BobDuration) {
    m_Offset = platform::math::Lerp(BobAmount, 0.0f, t / BobDuration);
    t += platform::Time::deltaTime();
    co_await platform::NextFrame();
  }
  // The loop ends with the offset still slightly above 0. A BobDuration of 0 skips both loops, and
  // with them the division.
  m_Offset = 0;
}

void FOVKick::Setup(const platform::Camera* camera) {
  m_OriginalFov = camera ? camera->fieldOfView : 0.0f;
}

}  // namespace barrage

namespace platform {

namespace {
bool NotInContent(LoadContext& ctx) {
  ctx.Fail(
      "the controller makes its camera sway, dip and view kick itself; they are not set in "
      "content");
  return false;
}
}  // namespace

bool FieldCodec<barrage::CurveControlledBob>::Load(const Json&, barrage::CurveControlledBob&,
                                                   LoadContext& ctx) {
  return NotInContent(ctx);
}

Json FieldCodec<barrage::CurveControlledBob>::Dump(const barrage::CurveControlledBob& v,
                                                   const DumpContext&) {
  Json keys = Json::array();
  for (const barrage::BobKey& k : v.Bobcurve.Keys()) keys.push_back(Json::array({k.time, k.value}));
  return Json{{"HorizontalBobRange", v.HorizontalBobRange},
              {"VerticalBobRange", v.VerticalBobRange},
              {"Bobcurve", keys},
              {"VerticaltoHorizontalRatio", v.VerticaltoHorizontalRatio},
              {"m_CyclePositionX", v.m_CyclePositionX},
              {"m_CyclePositionY", v.m_CyclePositionY},
              {"m_BobBaseInterval", v.m_BobBaseInterval},
              {"m_OriginalCameraPosition",
               Json::array({v.m_OriginalCameraPosition.x, v.m_OriginalCameraPosition.y,
                            v.m_OriginalCameraPosition.z})},
              {"m_Time", v.m_Time}};
}

bool FieldCodec<barrage::LerpControlledBob>::Load(const Json&, barrage::LerpControlledBob&,
                                                  LoadContext& ctx) {
  return NotInContent(ctx);
}

Json FieldCodec<barrage::LerpControlledBob>::Dump(const barrage::LerpControlledBob& v,
                                                  const DumpContext&) {
  return Json{{"BobDuration", v.BobDuration}, {"BobAmount", v.BobAmount}, {"m_Offset", v.Offset()}};
}

bool FieldCodec<barrage::FOVKick>::Load(const Json&, barrage::FOVKick&, LoadContext& ctx) {
  return NotInContent(ctx);
}

Json FieldCodec<barrage::FOVKick>::Dump(const barrage::FOVKick& v, const DumpContext&) {
  return Json{{"FOVIncrease", v.FOVIncrease},
              {"TimeToIncrease", v.TimeToIncrease},
              {"TimeToDecrease", v.TimeToDecrease},
              {"originalFov", v.OriginalFov()}};
}

}  // namespace platform
