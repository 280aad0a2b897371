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
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"

namespace platform {

struct AudioClip : Asset {
  int sampleRate = 44100;
  int channels = 1;            // 1 or 2, samples interleaved
  std::vector<float> samples;  // frames x channels

  int64_t Frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
  float Length() const { return sampleRate > 0 ? static_cast<float>(Frames()) / sampleRate : 0.0f; }
};

template <>
struct AssetKind<AudioClip> {
  static const char* Name() { return "sound clip"; }
};

// Renders a recipe (the JSON above) into `out`; false after ctx.Fail naming the JSON path.
bool RenderSoundRecipe(const Json& recipe, AudioClip& out, LoadContext& ctx);

}  // namespace platform
