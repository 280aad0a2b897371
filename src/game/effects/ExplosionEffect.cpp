// A blast: particles, a flash of light and a sound at once, then the object goes.
#include "effects/ExplosionEffect.h"

#include <cmath>

#include "effects/EffectCurves.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

namespace barrage {

// Play stamps the start time and sets off the whole burst; from then on Update only recomputes the
// flash from the time elapsed since that stamp, through ApplyFlash. `played_` ties them together:
// it keeps Update idle before the first burst, and on a later Play it restarts particles still
// running and leaves the removal alone.
void ExplosionEffect::Describe(platform::ClassBuilder<ExplosionEffect>& c) {
  c.Field("flash", &ExplosionEffect::flash)
      .Field("flashIntensity", &ExplosionEffect::flashIntensity)
      .Field("flashRange", &ExplosionEffect::flashRange)
      .Field("flashTime", &ExplosionEffect::flashTime)
      .Field("sound", &ExplosionEffect::sound)
      .Field("volume", &ExplosionEffect::volume)
      .Field("lifetime", &ExplosionEffect::lifetime)
      .Field("playOnStart", &ExplosionEffect::playOnStart)
      .State("time", &ExplosionEffect::time_)
      .State("played", &ExplosionEffect::played_)
      .Operation("Play", &ExplosionEffect::Play);
}

void ExplosionEffect::Start() {
  if (playOnStart) Play();
}

void ExplosionEffect::Play() {
  platform::GameObject* self = gameObject();
  startedAt_ = GetWorld().GameTime();
  time_ = 0;
  // Effects already bursting on their own (played on awake) are left to it the first time.
  for (platform::ParticleSystem* ps : self->GetComponentsInChildren<platform::ParticleSystem>())
    if (played_ || !ps->isPlaying()) ps->Play(false);
  if (!flash) flash = self->GetComponentInChildren<platform::Light>();
  if (flash) flash->SetEnabled(true);
  ApplyFlash();
  if (sound) {
    auto* source = self->GetComponent<platform::AudioSource>();
    if (!source) source = self->AddComponent<platform::AudioSource>();
    source->PlayOneShot(sound, volume);
  }
  // Scheduled by the first burst alone: with lifetime 2.5, a second Play at 2 s has 0.5 s to show
  // before the object goes.
  if (lifetime > 0 && !played_) GetWorld().Destroy(self, lifetime);
  played_ = true;
}

void ExplosionEffect::Update() {
  if (!played_) return;
  time_ = static_cast<float>(GetWorld().GameTime() - startedAt_);
  ApplyFlash();
}

void ExplosionEffect::ApplyFlash() {
  if (!flash || !flash->Enabled()) return;
  // Halfway through the flash k is 0.25, so an intensity of 8 drops to 2 while a range of 8 drops
  // only to 4.
  const float k = effects::Falloff(time_, flashTime, 2);
  flash->intensity = flashIntensity * k;
  flash->range = flashRange * std::sqrt(k);
  // Once off, the light fails the test at the top on later frames, until Play enables it again.
  if (k <= 0) flash->SetEnabled(false);
}

}  // namespace barrage
