// A blast: at its start every particle effect in its tree bursts, its point light flashes and
// its sound plays; the flash dies away over `flashTime`, and the whole object removes itself
// `lifetime` seconds after the start. Templates of explosions carry it on their root, so
// whoever clones one needs to do nothing else.
//
// The flash: `flash` (content; when empty, a Light on the same object or below) starts at
// `flashIntensity` and `flashRange` and falls along (1 - t/flashTime)^2, the range less quickly
// (its square root), then goes off. The sound: `sound` played once at `volume` by the
// AudioSource on the object (one is added when there is none).
// With `playOnStart` off it waits for "Play" (a binding, a named message or a script's call); a
// second Play bursts again, the removal still counting from the first.
// Content fields: flash, flashIntensity (8), flashRange (8), flashTime (0.35), sound, volume (1),
// lifetime (2.5; 0 keeps the object), playOnStart (true). Run-time state in the dump: time,
// played.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Light;
struct AudioClip;
}  // namespace platform

namespace barrage {

class ExplosionEffect : public platform::Component {
 public:
  platform::Handle<platform::Light> flash;
  float flashIntensity = 8;
  float flashRange = 8;
  float flashTime = 0.35f;
  const platform::AudioClip* sound = nullptr;
  float volume = 1;
  float lifetime = 2.5f;
  bool playOnStart = true;

  void Start() override;
  void Update() override;
  // The burst: particles, flash and sound from the start.
  void Play();

  static void Describe(platform::ClassBuilder<ExplosionEffect>& c);

 private:
  void ApplyFlash();

  float time_ = 0;
  double startedAt_ = 0;
  bool played_ = false;
};

}  // namespace barrage
