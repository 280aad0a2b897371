// A light that dies away over a time, then goes off.
#include "effects/LightDecayEffect.h"

#include "effects/EffectCurves.h"
#include "platform/render/Light.h"

namespace barrage {

// Start finds the light and hands over to Restart, which switches it on and stamps the time;
// Update then lets Apply set the strength from the time elapsed. When Apply switches the light
// off, Update stops doing anything until the next Restart.
void LightDecayEffect::Describe(platform::ClassBuilder<LightDecayEffect>& c) {
  c.Field("light", &LightDecayEffect::light)
      .Field("duration", &LightDecayEffect::duration)
      .Field("power", &LightDecayEffect::power)
      .Field("fadeRange", &LightDecayEffect::fadeRange)
      .Field("delay", &LightDecayEffect::delay)
      .State("time", &LightDecayEffect::time_)
      .Operation("Restart", &LightDecayEffect::Restart);
}

void LightDecayEffect::Start() {
  if (!light) light = gameObject()->GetComponent<platform::Light>();
  Restart();
}

void LightDecayEffect::Restart() {
  if (!light) return;
  // Taken once only: a Restart in mid-fade would otherwise adopt the dimmed values as full
  // strength.
  if (!captured_) {
    startIntensity_ = light->intensity;
    startRange_ = light->range;
    captured_ = true;
  }
  light->SetEnabled(true);
  startedAt_ = GetWorld().GameTime();
  time_ = 0;
  Apply();
}

void LightDecayEffect::Update() {
  if (!light || !light->Enabled()) return;
  time_ = static_cast<float>(GetWorld().GameTime() - startedAt_);
  Apply();
}

void LightDecayEffect::Apply() {
  // With delay 1, duration 0.5 and power 1, k is 1 up to 1 s, 0.5 at 1.25 s and 0 from 1.5 s.
  const float k = time_ <= delay ? 1.0f : effects::Falloff(time_ - delay, duration, power);
  light->intensity = startIntensity_ * k;
  if (fadeRange) light->range = startRange_ * k;
  if (k <= 0) light->SetEnabled(false);
}

}  // namespace barrage
