// The software mixer: voices resampled by pitch, scaled by their group and the master volume.
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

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
  return voice != 0 && std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

double Mixer::PositionOf(VoiceId voice) const {
  for (const Voice& v : voices_)
    if (v.id == voice) return v.position / v.clip->sampleRate;
  return 0;
}

void Mixer::SetMasterVolume(float volume) { master_ = std::clamp(volume, 0.0f, 1.0f); }

void Mixer::Render(float* out, size_t frames) {
  std::fill(out, out + frames * channels_, 0.0f);
  for (Voice& v : voices_) {
    const Group& g = groups_[v.group];
    const AudioClip& clip = *v.clip;
    const int64_t clipFrames = clip.Frames();
    const double step = g.pitch * static_cast<double>(clip.sampleRate) / sampleRate_;
    const float level = g.mute ? 0.0f : g.volume * v.gain * master_;
    const int cc = clip.channels;
    for (size_t f = 0; f < frames; ++f) {
      if (v.position >= static_cast<double>(clipFrames)) {
        if (!v.loop) break;
        v.position = std::fmod(v.position, static_cast<double>(clipFrames));
      }
      const int64_t i0 = static_cast<int64_t>(v.position);
      const double frac = v.position - static_cast<double>(i0);
      int64_t i1 = i0 + 1;
      if (i1 >= clipFrames) i1 = v.loop ? 0 : i0;
      for (int c = 0; c < channels_; ++c) {
        const int src = std::min(c, cc - 1);
        const float a = clip.samples[static_cast<size_t>(i0 * cc + src)];
        const float b = clip.samples[static_cast<size_t>(i1 * cc + src)];
        out[f * channels_ + c] += (a + (b - a) * static_cast<float>(frac)) * level;
      }
      v.position += step;
    }
  }
  std::erase_if(voices_, [](const Voice& v) {
    return !v.loop && v.position >= static_cast<double>(v.clip->Frames());
  });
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
