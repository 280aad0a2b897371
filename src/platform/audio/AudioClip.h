// Sound clips: sample data rendered at load from a synthesis recipe in content/sounds/NAME.json.
//
//   {"sampleRate": 44100, "length": 0.4, "seed": 7, "gain": 1,
//    "layers": [
//      {"wave": "noise", "start": 0, "length": 0.3, "amplitude": 0.8, "lowpass": 3000,
//       "envelope": {"attack": 0.002, "decay": 0.08, "sustain": 0.2, "release": 0.1}},
//      {"wave": "sine", "frequency": 180, "frequencyEnd": 60, "amplitude": 0.6, "length": 0.25}]}
//
// Waves: sine, square (with "duty", default 0.5), saw, triangle, noise. Each layer starts at
// `start` seconds, lasts `length` (default: to the clip's end), sweeps its frequency linearly from
// `frequency` to `frequencyEnd`, and is shaped by an attack-decay-sustain-release envelope (the
// release is the layer's last `release` seconds; default: no shaping). `lowpass` / `highpass`
// are one-pole filters in Hz. The clip is the sum of its layers times `gain`, clipped to -1..1;
// its length defaults to the end of the last layer. Noise draws from a generator seeded by `seed`
// (default 1), so a clip sounds the same on every run.
//
// Content's sounds are checked when content loads but synthesised only when first heard, and
// then at the mixer's rate (resampled once, as the mixer would have played them at pitch 1): a run
// nobody listens to (headless) synthesises none, and start-up renders no sample. A clip's length
// is known before its samples are.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"

namespace platform {

struct AudioClip : Asset {
  int sampleRate = 44100;
  int channels = 1;  // 1 or 2, samples interleaved
  // Frames x channels; for a clip still to be synthesised, empty until Synthesize (which may run
  // on a const clip: the samples are what the clip always stood for).
  mutable std::vector<float> samples;

  int64_t Frames() const {
    if (synthesize_) return framesToCome_;
    return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
  }
  float Length() const { return sampleRate > 0 ? static_cast<float>(Frames()) / sampleRate : 0.0f; }

  // Makes the samples of a clip whose synthesis was put off; nothing for any other clip.
  void Synthesize() const {
    if (!synthesize_) return;
    const auto render = std::move(synthesize_);
    synthesize_ = nullptr;
    render(*this);
  }
  bool Synthesized() const { return !synthesize_; }
  // Puts the clip's samples off until Synthesize: `render` fills them, exactly `frames` frames.
  void Defer(std::function<void(const AudioClip&)> render, int64_t frames) {
    synthesize_ = std::move(render);
    framesToCome_ = frames;
  }

 private:
  mutable std::function<void(const AudioClip&)> synthesize_;
  int64_t framesToCome_ = 0;
};

template <>
struct AssetKind<AudioClip> {
  static const char* Name() { return "sound clip"; }
};

// Renders a recipe (the JSON above) into `out` at the recipe's own rate; false after ctx.Fail
// naming the JSON path.
bool RenderSoundRecipe(const Json& recipe, AudioClip& out, LoadContext& ctx);
// Checks a recipe and leaves `out` to be synthesised when first heard, at `rate`; false after
// ctx.Fail naming the JSON path.
bool DeferSoundRecipe(const Json& recipe, AudioClip& out, int rate, LoadContext& ctx);
// The clip as a voice at pitch 1 plays it at `rate`: frame k is what the mixer interpolates at
// the clip's position k x (clip rate / rate), up to where such a voice ends.
void ResampleClip(AudioClip& clip, int rate);
// The loader of content/sounds: one file, one recipe, one clip named after the file.
bool LoadSound(const Json& file, const std::string& name, LoadContext& ctx);

}  // namespace platform
