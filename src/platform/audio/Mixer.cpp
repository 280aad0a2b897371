// The software mixer: voices resampled by pitch, scaled by their group and the master volume.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/AudioClip.h"

namespace platform {

Mixer::Mixer(int sampleRate, int channels)
    : sampleRate_(std::max(1, sampleRate)), channels_(std::clamp(channels, 1, 2)) {}

Mixer::GroupId Mixer::CreateGroup() {
  const GroupId id = nextGroup_++;
  groups_[id] = Group{};
  return id;
}

void Mixer::RemoveGroup(GroupId group) {
  StopGroup(group);
  groups_.erase(group);
}

void Mixer::SetGroup(GroupId group, float volume, float pitch, bool mute) {
  const auto it = groups_.find(group);
  if (it == groups_.end()) return;
  it->second.volume = std::clamp(volume, 0.0f, 1.0f);
  it->second.pitch = std::clamp(pitch, 0.0f, 3.0f);
  it->second.mute = mute;
}

Mixer::VoiceId Mixer::Play(GroupId group, const AudioClip* clip, bool loop, float gain) {
  if (!clip || clip->Frames() == 0 || clip->sampleRate <= 0 || !groups_.count(group)) return 0;
  Voice v;
  v.id = nextVoice_++;
  v.group = group;
  v.clip = clip;
  v.loop = loop;
  v.gain = std::max(0.0f, gain);
  voices_.push_back(v);
  return v.id;
}

void Mixer::Stop(VoiceId voice) {
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void Mixer::StopGroup(GroupId group) {
  std::erase_if(voices_, [group](const Voice& v) { return v.group == group; });
}

bool Mixer::IsPlaying(VoiceId voice) const {
  return voice != 0 && std::any_of(voices_.begin(), voices_.end(),
                                   [voice](const Voice& v) { return v.id == voice; });
}

double Mixer::PositionOf(VoiceId voice) const {
  for (const Voice& v : voices_)
    if (v.id == voice) return v.position / v.clip->sampleRate;
  return 0;
}

void Mixer::SetMasterVolume(float volume) {
  master_ = std::clamp(volume, 0.0f, 1.0f);
}

double Mixer::StepOf(const Voice& v, const Group& g) const {
  return g.pitch * static_cast<double>(v.clip->sampleRate) / sampleRate_;
}

bool Mixer::MixVoice(Voice& v, const Group& g, float* out, size_t frames) const {
  const AudioClip& clip = *v.clip;
  const int64_t clipFrames = clip.Frames();
  const double step = StepOf(v, g);
  const float level = g.mute ? 0.0f : g.volume * v.gain * master_;
  if (level == 0.0f)
    return AdvanceVoicePosition(v.position, step, frames, static_cast<double>(clipFrames), v.loop);
  clip.Synthesize();
  const float* samples = clip.samples.data();
  const int cc = clip.channels;
  const int oc = channels_;
  size_t f = 0;
  while (f < frames) {
    if (v.position >= static_cast<double>(clipFrames)) {
      if (!v.loop) return false;
      v.position = std::fmod(v.position, static_cast<double>(clipFrames));
    }
    const auto i0 = static_cast<int64_t>(v.position);
    if (step == 1.0 && static_cast<double>(i0) == v.position) {
      // Whole frames at the output rate: each sample is the clip's own (the interpolation
      // weight is 0), a plain scaled add the compiler vectorises.
      const size_t run = std::min(frames - f, static_cast<size_t>(clipFrames - i0));
      const float* src = samples + i0 * cc;
      float* dst = out + f * oc;
      if (cc == 1 && oc == 2) {
        for (size_t k = 0; k < run; ++k) {
          dst[2 * k] += src[k] * level;
          dst[2 * k + 1] += src[k] * level;
        }
      } else if (cc == oc) {
        for (size_t k = 0; k < run * static_cast<size_t>(oc); ++k) dst[k] += src[k] * level;
      } else {
        for (size_t k = 0; k < run; ++k)
          for (int c = 0; c < oc; ++c) dst[k * oc + c] += src[k * cc + std::min(c, cc - 1)] * level;
      }
      v.position += static_cast<double>(run);
      f += run;
      continue;
    }
    const double frac = v.position - static_cast<double>(i0);
    int64_t i1 = i0 + 1;
    if (i1 >= clipFrames) i1 = v.loop ? 0 : i0;
    for (int c = 0; c < oc; ++c) {
      const int src = std::min(c, cc - 1);
      const float a = samples[i0 * cc + src];
      const float b = samples[i1 * cc + src];
      out[f * oc + c] += (a + (b - a) * static_cast<float>(frac)) * level;
    }
    v.position += step;
    ++f;
  }
  return v.loop || v.position < static_cast<double>(clipFrames);
}

void Mixer::DropEnded() {
  std::erase_if(voices_, [](const Voice& v) {
    return !v.loop && v.position >= static_cast<double>(v.clip->Frames());
  });
}

void Mixer::Render(float* out, size_t frames) {
  std::fill(out, out + frames * channels_, 0.0f);
  for (Voice& v : voices_) MixVoice(v, groups_[v.group], out, frames);
  DropEnded();
}

void Mixer::Advance(size_t frames) {
  for (Voice& v : voices_)
    AdvanceVoicePosition(v.position, StepOf(v, groups_[v.group]), frames,
                         static_cast<double>(v.clip->Frames()), v.loop);
  DropEnded();
}

namespace {

// Takes up to `steps` steps from `p` (below `limit`), one rounded addition each, and stops after
// the first that reaches `limit`. Returns the steps taken.
size_t StepUntil(double& p, double step, size_t steps, double limit) {
  size_t taken = 0;
  while (taken < steps && p < limit) {
    if (step == 0) return steps;  // the voice holds where it is
    if (p == 0) {
      p = step;
      ++taken;
      continue;
    }
    // Within one binade [2^(e-1), 2^e) every addition of `step` rounds it to the same multiple d of
    // the binade's spacing (ties aside), so k steps add exactly k·d.
    int e = 0;
    std::frexp(p, &e);
    const double spacing = std::ldexp(1.0, e - 53);
    const double top = std::ldexp(1.0, e);
    const double q = step / spacing;
    const double whole = std::floor(q);
    if (q - whole == 0.5) {  // a tie rounds to even, which depends on p: one step at a time
      p += step;
      ++taken;
      continue;
    }
    const double d = (q - whole < 0.5 ? whole : whole + 1) * spacing;
    if (d == 0) return steps;  // too small a step to move p at all
    // The steps that stay inside the binade and below the limit, then one more.
    const double end = std::min(top, limit);
    auto k = static_cast<size_t>(std::max(0.0, std::floor((end - p) / d)));
    while (k > 0 && p + static_cast<double>(k) * d >= end) --k;
    while (p + static_cast<double>(k + 1) * d < end) ++k;
    k = std::min(k, steps - taken);
    p += static_cast<double>(k) * d;
    taken += k;
    if (taken < steps && p < limit) {
      p += step;  // the step that reaches the limit or the next binade, rounded on its own
      ++taken;
    }
  }
  return taken;
}

}  // namespace

int64_t FramesToPlay(int64_t clipFrames, double step) {
  if (clipFrames <= 0) return 0;
  if (!(step > 0)) return -1;
  double p = 0;
  return static_cast<int64_t>(StepUntil(p, step, SIZE_MAX, static_cast<double>(clipFrames)));
}

bool AdvanceVoicePosition(double& position, double step, size_t frames, double clipFrames,
                          bool loop) {
  size_t left = frames;
  while (left > 0) {
    if (position >= clipFrames) {
      if (!loop) return false;
      position = std::fmod(position, clipFrames);
    }
    left -= StepUntil(position, step, left, clipFrames);
  }
  return loop || position < clipFrames;
}

AudioLevel MeasureLevel(const float* samples, size_t count) {
  AudioLevel level;
  if (count == 0) return level;
  double sum = 0;
  for (size_t i = 0; i < count; ++i) {
    level.peak = std::max(level.peak, std::fabs(samples[i]));
    sum += static_cast<double>(samples[i]) * samples[i];
  }
  level.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(count)));
  return level;
}

}  // namespace platform
