// A flickering beam stretched between this object and its far end.
#include "effects/LaserBeamEffect.h"

#include <algorithm>

#include "effects/EffectCurves.h"
#include "platform/render/Renderer.h"

namespace barrage {

using platform::Quaternion;
using platform::Vector3;

// Start keeps the start time and the beam's untinted colour; each LateUpdate then rebuilds the
// beam from the elapsed time in Place, which takes the far end from EndPoint and the flicker from
// WidthAt and BrightnessAt. Position, rotation, scale and tint are all set afresh, so a moved
// target or a changed length shows at the next LateUpdate.
void LaserBeamEffect::Describe(platform::ClassBuilder<LaserBeamEffect>& c) {
  c.Field("beam", &LaserBeamEffect::beam)
      .Field("target", &LaserBeamEffect::target)
      .Field("length", &LaserBeamEffect::length)
      .Field("width", &LaserBeamEffect::width)
      .Field("meshLength", &LaserBeamEffect::meshLength)
      .Field("flickerRate", &LaserBeamEffect::flickerRate)
      .Field("flickerWidth", &LaserBeamEffect::flickerWidth)
      .Field("flickerBrightness", &LaserBeamEffect::flickerBrightness)
      .State("time", &LaserBeamEffect::time_);
}

void LaserBeamEffect::Start() {
  startedAt_ = GetWorld().GameTime();
  time_ = 0;
  // Read once from the shared material, because Place tints the renderer's own one: scaling an
  // already tinted colour would compound the dimming frame after frame.
  if (beam)
    if (auto* r = beam->GetComponent<platform::Renderer>(); r && r->sharedMaterial())
      baseColor_ = r->sharedMaterial()->color;
  Place();
}

void LaserBeamEffect::LateUpdate() {
  time_ = static_cast<float>(GetWorld().GameTime() - startedAt_);
  Place();
}

Vector3 LaserBeamEffect::EndPoint() const {
  if (target) return target->Position();
  return gameObject()->Position() + gameObject()->Forward() * length;
}

float LaserBeamEffect::BrightnessAt(float t) const {
  // At flickerBrightness 0.35 a flicker of 1, 0 or -1 gives 1, 0.825 or 0.65.
  return 1 - flickerBrightness * 0.5f * (1 - effects::Flicker(t, flickerRate));
}

float LaserBeamEffect::WidthAt(float t) const {
  // The shifted time and slower rate keep the width from pulsing in step with the brightness. At
  // the defaults it stays between 0.045 and 0.075.
  return width * (1 + flickerWidth * effects::Flicker(t + 0.37f, flickerRate * 0.8f));
}

void LaserBeamEffect::Place() {
  if (!beam) return;
  const Vector3 from = gameObject()->Position();
  const Vector3 to = EndPoint();
  const Vector3 along = to - from;
  const float distance = along.Magnitude();
  platform::GameObject& b = *beam;
  // Must come before the division by distance below: coinciding ends give no direction.
  if (distance < 1e-4f) {
    b.SetLocalScale({0, 0, 0});  // nothing to span: no beam
    return;
  }
  // +y of the mesh turned onto +z, then +z onto the beam.
  b.SetPosition((from + to) * 0.5f);
  b.SetRotation(Quaternion::LookRotation(along / distance) * Quaternion::Euler(90, 0, 0));
  // A flickerWidth above 1 can take the width below 0, which would turn the mesh inside out.
  const float across = std::max(WidthAt(time_), 0.0f);
  // A mesh 2 units long spanning 10 units gets a y scale of 5.
  b.SetLocalScale({across, distance / std::max(meshLength, 1e-4f), across});
  if (auto* r = b.GetComponent<platform::Renderer>(); r && r->sharedMaterial()) {
    const float k = BrightnessAt(time_);
    r->material()->color = {baseColor_.r * k, baseColor_.g * k, baseColor_.b * k, baseColor_.a};
  }
}

}  // namespace barrage
