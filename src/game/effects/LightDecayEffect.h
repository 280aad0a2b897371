// A light that dies away: from its intensity and range at the start, both fall to 0 over
// `duration` seconds of game time along (1 - t/duration)^`power`, then the light is switched off.
// Muzzle flashes, sparks and the glow left by a blast use it.
//
// `light` is the light it fades (content; when empty, the Light on the same object). The fade
// starts when the effect starts, and again on each "Restart" (a binding or a named message), from
// the values the light had when the effect first started.
// Content fields: light, duration (0.5), power (1), fadeRange (true), delay (0: seconds at full
// strength before the fall). Run-time state in the dump: time.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Light;
}

namespace barrage {

class LightDecayEffect : public platform::Component {
 public:
  platform::Handle<platform::Light> light;
  float duration = 0.5f;
  float power = 1;
  bool fadeRange = true;
  float delay = 0;

  void Start() override;
  void Update() override;
  // Brings the light back to its starting strength and fades it again.
  void Restart();

  static void Describe(platform::ClassBuilder<LightDecayEffect>& c);

 private:
  void Apply();

  float time_ = 0;
  double startedAt_ = 0;
  float startIntensity_ = 0;
  float startRange_ = 0;
  bool captured_ = false;
};

}  // namespace barrage
