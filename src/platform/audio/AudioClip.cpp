// Sound synthesis: recipes of oscillators, noise, envelopes and filters rendered to samples at
// load, and the "sounds" content folder.
#include "platform/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Mixer.h"
#include "platform/content/AssetLoaders.h"
#include "platform/content/JsonReader.h"
#include "platform/core/FloatMath.h"
#include "platform/core/Random.h"

namespace platform {
namespace {

// Turns JSON sound recipes into mono samples. Parsing checks a recipe and settles its rate and
// length; synthesis then adds each layer in turn into one buffer, from oscillator through filters
// to envelope, and applies gain and clipping last. Sounds loaded from content take the deferred
// path: the recipe is parsed at once, the frame count is worked out from it, and a stored function
// renders and resamples later. That count has to match what rendering produces, so both sides
// share the same rounding and step helpers.
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kMaxLength = 600;  // seconds; a longer recipe is a typing error

enum class Wave { Sine, Square, Saw, Triangle, Noise };

struct Envelope {
  float attack = 0, decay = 0, sustain = 1, release = 0;

  // Attack, decay and sustain alone, at `t` seconds.
  float Held(float t) const {
    // With an attack of 0 this test fails for every t from 0 up, so there is no division by zero;
    // the decay test below works the same way.
    if (t < attack) return t / attack;
    // Falls linearly from 1 to the sustain level: with attack 0.002, decay 0.08 and sustain 0.2, t
    // = 0.042 is halfway through the decay and gives 0.6.
    if (t < attack + decay) return 1.0f + (sustain - 1.0f) * ((t - attack) / decay);
    return sustain;
  }
  // Gain at `t` seconds into a layer of `length` seconds: the release fades from the level it
  // reached down to 0 at the layer's end.
  float At(float t, float length) const {
    // For length 0.3, release 0.1 and a held level of 0.2, the fade starts at 0.2 s, and t = 0.25
    // gives 0.2 x 0.5 = 0.1. A release longer than the layer makes this negative, so the held
    // level is then taken at 0.
    const float releaseStart = length - release;
    if (release > 0 && t > releaseStart)
      return Held(std::max(0.0f, releaseStart)) * std::max(0.0f, (length - t) / release);
    return Held(t);
  }
};

struct Layer {
  Wave wave = Wave::Sine;
  // A negative length means "to the clip's end". The loader accepts only values from 0 up, so a
  // file cannot set the marker itself.
  float start = 0, length = -1;
  // A negative frequencyEnd means no sweep; 0 is a real target.
  float frequency = 440, frequencyEnd = -1;
  float amplitude = 1, duty = 0.5f;
  float lowpass = 0, highpass = 0;
  Envelope envelope;
};

const EnumNames<Wave> kWaves[] = {{Wave::Sine, "sine"},
                                  {Wave::Square, "square"},
                                  {Wave::Saw, "saw"},
                                  {Wave::Triangle, "triangle"},
                                  {Wave::Noise, "noise"}};

bool LoadEnvelope(const Json& j, Envelope& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"attack", "decay", "sustain", "release"});
  return r.Number("attack", out.attack, 0, kMaxLength) &&
         r.Number("decay", out.decay, 0, kMaxLength) && r.Number("sustain", out.sustain, 0, 1) &&
         r.Number("release", out.release, 0, kMaxLength);
}

bool LoadLayer(const Json& j, Layer& out, LoadContext& ctx) {
  JsonReader r(j, ctx,
               {"wave", "start", "length", "frequency", "frequencyEnd", "amplitude", "duty",
                "lowpass", "highpass", "envelope"});
  if (!r.Ok()) return false;
  if (!r.Has("wave")) return ctx.Fail("missing key 'wave'");
  {
    const auto step = ctx.At("wave");
    if (!ReadEnum(r.At("wave"), out.wave, kWaves, "wave", ctx)) return false;
  }
  if (!r.Number("start", out.start, 0, kMaxLength) ||
      !r.Number("length", out.length, 0, kMaxLength) ||
      !r.Number("frequency", out.frequency, 0, 24000) ||
      !r.Number("frequencyEnd", out.frequencyEnd, 0, 24000) ||
      !r.Number("amplitude", out.amplitude, 0, 4) || !r.Number("duty", out.duty, 0.01f, 0.99f) ||
      !r.Number("lowpass", out.lowpass, 0, 24000) || !r.Number("highpass", out.highpass, 0, 24000))
    return false;
  // Without an envelope the defaults stay: no attack, decay or release and a sustain of 1, which
  // is a gain of 1 throughout.
  if (!r.Has("envelope")) return true;
  const auto step = ctx.At("envelope");
  return LoadEnvelope(r.At("envelope"), out.envelope, ctx);
}

// Expects phase in cycles, from 0 up to but not including 1. Noise ignores the phase and takes one
// draw from the generator per call, so the number and order of calls decide what later noise
// sounds like.
float Oscillator(Wave wave, float phase, float duty, RandomGenerator& noise) {
  switch (wave) {
    case Wave::Sine:
      return Sin(kTwoPi * phase);
    case Wave::Square:
      return phase < duty ? 1.0f : -1.0f;
    case Wave::Saw:
      return 2.0f * phase - 1.0f;
    case Wave::Triangle:
      // Rises from -1 at phase 0 through 0 at 0.25 to 1 at 0.5, then falls back at the same slope.
      return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
    case Wave::Noise:
      return noise.Range(-1.0f, 1.0f);
  }
  return 0;
}

// Adds one layer into `mix` (the clip's samples, mono).
void RenderLayer(const Layer& layer, float clipLength, int rate, RandomGenerator& noise,
                 std::vector<float>& mix) {
  const float length = layer.length >= 0 ? layer.length : std::max(0.0f, clipLength - layer.start);
  const int64_t first = static_cast<int64_t>(std::llround(layer.start * rate));
  const int64_t count = static_cast<int64_t>(std::llround(length * rate));
  const float f1 = layer.frequencyEnd >= 0 ? layer.frequencyEnd : layer.frequency;
  const float dt = 1.0f / static_cast<float>(rate);
  // One-pole filters: y += a (x - y) for the low-pass; the high-pass keeps x - lowpassed(x).
  const float lpA = layer.lowpass > 0 ? 1.0f - Exp(-kTwoPi * layer.lowpass * dt) : 1.0f;
  // A coefficient of 0 switches the high-pass off below, while the low-pass coefficient of 1 lets
  // the input through unchanged.
  const float hpA = layer.highpass > 0 ? 1.0f - Exp(-kTwoPi * layer.highpass * dt) : 0.0f;
  double phase = 0;
  float lp = 0, hpLow = 0;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t at = first + i;
    // A layer running past the clip's end is cut here; its sweep and envelope still follow its
    // full length.
    if (at >= static_cast<int64_t>(mix.size())) break;
    const float t = static_cast<float>(i) * dt;
    // Runs from 0 on the first frame to 1 on the last, so a sweep from 180 to 60 Hz passes 120
    // halfway. A single-frame layer would divide by zero, hence the check.
    const float u = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    const float freq = layer.frequency + (f1 - layer.frequency) * u;
    float x = Oscillator(layer.wave, static_cast<float>(phase), layer.duty, noise);
    // The phase is summed step by step because the frequency may change on each frame; computing
    // it as frequency x time would bend the sweep.
    phase += freq * dt;
    // Keeps only the fraction of a cycle, the range Oscillator expects.
    phase -= std::floor(phase);
    lp += lpA * (x - lp);
    x = lp;
    if (hpA > 0) {
      hpLow += hpA * (x - hpLow);
      x -= hpLow;
    }
    mix[static_cast<size_t>(at)] += x * layer.amplitude * layer.envelope.At(t, length);
  }
}

}  // namespace

namespace {

// A checked recipe, ready to render.
struct Recipe {
  int rate = 44100;
  int seed = 1;
  float gain = 1;
  float length = 0;  // seconds
  std::vector<Layer> layers;

  // Rounds to the nearest frame: 0.4 s at 44100 gives 17640.
  int64_t Frames() const {
    return static_cast<int64_t>(std::llround(length * static_cast<float>(rate)));
  }
};

bool ParseRecipe(const Json& recipe, Recipe& out, LoadContext& ctx) {
  JsonReader r(recipe, ctx, {"sampleRate", "length", "seed", "gain", "layers"});
  float length = -1;
  if (!r.Optional("sampleRate", out.rate) || !r.Number("length", length, 0, kMaxLength) ||
      !r.Optional("seed", out.seed) || !r.Number("gain", out.gain, 0, 16))
    return false;
  if (out.rate < 8000 || out.rate > 192000)
    return ctx.FailAt("sampleRate",
                      "sample rate " + std::to_string(out.rate) + " is outside 8000..192000");
  const bool ok = r.Each(
      "layers",
      [&out](const Json& item, LoadContext& at) {
        Layer l;
        if (!LoadLayer(item, l, at)) return false;
        out.layers.push_back(l);
        return true;
      },
      "layers");
  if (!ok) return false;
  float end = 0;
  // A layer without a length counts only by its start. With one layer from 0 to 0.3 and an open
  // one starting at 0.1, the clip lasts 0.3 s and the open layer fills the remaining 0.2 s.
  for (const Layer& l : out.layers) end = std::max(end, l.start + std::max(0.0f, l.length));
  out.length = length >= 0 ? length : end;
  // Also rejects an explicit length of 0, so a parsed recipe has a positive length.
  if (out.length <= 0)
    return ctx.Fail("the sound has no length: give \"length\" or a layer with a length");
  return true;
}

void Synthesize(const Recipe& recipe, AudioClip& out) {
  out.sampleRate = recipe.rate;
  out.channels = 1;
  out.samples.assign(static_cast<size_t>(recipe.Frames()), 0.0f);
  // One generator serves all layers in order, so adding or lengthening a noise layer changes the
  // noise of those after it.
  RandomGenerator noise(static_cast<uint64_t>(recipe.seed));
  for (const Layer& l : recipe.layers)
    RenderLayer(l, recipe.length, recipe.rate, noise, out.samples);
  // Clipping waits until all layers are summed, so loud layers may cancel each other or be brought
  // back into range by a gain below 1.
  for (float& s : out.samples) s = std::clamp(s * recipe.gain, -1.0f, 1.0f);
}

// Clip frames to move per output frame: a 22050 clip played at 44100 steps by 0.5.
double StepAt(int clipRate, int rate) {
  return static_cast<double>(clipRate) / rate;
}

}  // namespace

bool RenderSoundRecipe(const Json& recipe, AudioClip& out, LoadContext& ctx) {
  Recipe parsed;
  if (!ParseRecipe(recipe, parsed, ctx)) return false;
  Synthesize(parsed, out);
  return true;
}

bool DeferSoundRecipe(const Json& json, AudioClip& out, int rate, LoadContext& ctx) {
  Recipe recipe;
  if (!ParseRecipe(json, recipe, ctx)) return false;
  // Must equal the number of frames ResampleClip will leave, since Frames() answers with it until
  // the samples exist. Equal rates skip resampling, so the recipe's own count holds.
  const int64_t frames = recipe.rate == rate
                             ? recipe.Frames()
                             : FramesToPlay(recipe.Frames(), StepAt(recipe.rate, rate));
  // Set to the target rate already, so that Length() divides the promised frames by the rate they
  // are counted at.
  out.sampleRate = rate;
  out.channels = 1;
  out.samples.clear();
  out.Defer(
      [recipe = std::move(recipe), rate](const AudioClip& clip) {
        // The stored function receives a const clip whose samples alone may change, so rendering
        // goes through a temporary that can also hold the recipe's own rate.
        AudioClip made;
        Synthesize(recipe, made);
        ResampleClip(made, rate);
        clip.samples = std::move(made.samples);
      },
      frames);
  return true;
}

void ResampleClip(AudioClip& clip, int rate) {
  // A deferred clip has no samples to read yet, so they are made first.
  clip.Synthesize();
  const int64_t frames = clip.Frames();
  const int cc = clip.channels;
  if (frames == 0 || clip.sampleRate == rate || cc <= 0) return;
  const double step = StepAt(clip.sampleRate, rate);
  std::vector<float> out;
  out.reserve(static_cast<size_t>(FramesToPlay(frames, step) * cc));
  for (double position = 0; position < static_cast<double>(frames); position += step) {
    const auto i0 = static_cast<int64_t>(position);
    // The last frame has no successor and is blended with itself, which keeps the read inside the
    // buffer.
    const int64_t i1 = std::min(i0 + 1, frames - 1);
    const auto frac = static_cast<float>(position - static_cast<double>(i0));
    for (int c = 0; c < cc; ++c) {
      // Samples are interleaved, so frame and channel combine into one index. At position 1.5 the
      // result is the mean of frames 1 and 2.
      const float a = clip.samples[static_cast<size_t>(i0 * cc + c)];
      const float b = clip.samples[static_cast<size_t>(i1 * cc + c)];
      out.push_back(a + (b - a) * frac);
    }
  }
  clip.samples = std::move(out);
  // Changes together with the samples; the old rate would give a wrong Length().
  clip.sampleRate = rate;
}

bool LoadSound(const Json& j, const std::string& name, LoadContext& ctx) {
  auto clip = std::make_unique<AudioClip>();
  clip->name = name;
  // Faults in the recipe surface here, at load, though no sample is rendered; a failed clip never
  // reaches the library.
  if (!DeferSoundRecipe(j, *clip, kMixerRate, ctx)) return false;
  Assets<AudioClip>::Add(std::move(clip));
  return true;
}

}  // namespace platform
