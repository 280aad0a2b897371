// A beam of light from this object to a point: a glowing mesh stretched between the two ends
// every frame, its width and brightness flickering.
//
// The far end is `target`'s position (content), or, while there is none, `length` units along
// this object's +z. `beam` is the object stretched (content; its mesh runs along its local y over
// `meshLength` units centred on its origin, as the cylinder's 2 does; it should sit under no
// scaled parent): it is placed halfway, turned along the beam and scaled to `width` across. Its
// renderer's own material is tinted each frame: the shared material's colour times a brightness
// that flickers down by up to `flickerBrightness`; the width wobbles by up to `flickerWidth`
// of itself, both at about `flickerRate` changes a second.
// Content fields: beam, target, length (10), width (0.06), meshLength (2), flickerRate (18),
// flickerWidth (0.25), flickerBrightness (0.35). Run-time state in the dump: time.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class LaserBeamEffect : public platform::Component {
 public:
  platform::Handle<platform::GameObject> beam;
  platform::Handle<platform::GameObject> target;
  float length = 10;
  float width = 0.06f;
  float meshLength = 2;
  float flickerRate = 18;
  float flickerWidth = 0.25f;
  float flickerBrightness = 0.35f;

  void Start() override;
  void LateUpdate() override;

  // Where the beam ends now, in the world.
  platform::Vector3 EndPoint() const;
  // The brightness (1 at the peak) and width the beam has at `t` seconds into the effect.
  float BrightnessAt(float t) const;
  float WidthAt(float t) const;

  static void Describe(platform::ClassBuilder<LaserBeamEffect>& c);

 private:
  void Place();

  float time_ = 0;
  double startedAt_ = 0;
  platform::Color baseColor_ = platform::Color::White();
};

}  // namespace barrage
