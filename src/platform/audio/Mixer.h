// The software mixer: every playing voice summed into an interleaved float buffer.
//
// A voice plays one clip once or in a loop; voices belong to a group (one per audio source)
// whose volume and pitch apply live to all of its voices, so a source's volume change is heard
// at once on its clip and its one-shots alike. The sum is scaled by the master volume. Pitch
// resamples (2 = an octave up and twice as fast); clips of another sample rate are resampled.
// Rendering advances the voices; a voice that reaches the end of a clip without looping ends.
// The output is not clipped: a backend that needs -1..1 clamps it.
//
// Not thread-safe: the audio system renders on the main loop, a device reads what it rendered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

struct AudioClip;

class Mixer {
 public:
  using GroupId = uint32_t;
  using VoiceId = uint64_t;

  explicit Mixer(int sampleRate = 44100, int channels = 2);

  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }

  GroupId CreateGroup();
  // Ends the group's voices and forgets it.
  void RemoveGroup(GroupId group);
  // Volume 0..1 (clamped), pitch 0..3 (clamped; 0 holds the voices where they are).
  void SetGroup(GroupId group, float volume, float pitch, bool mute = false);

  // Starts `clip` in `group` with an extra gain (a one-shot's volume scale); 0 when the clip is
  // empty or the group unknown.
  VoiceId Play(GroupId group, const AudioClip* clip, bool loop, float gain = 1);
  void Stop(VoiceId voice);
  void StopGroup(GroupId group);
  bool IsPlaying(VoiceId voice) const;
  // Seconds into the clip, 0 for a voice that is not playing.
  double PositionOf(VoiceId voice) const;
  size_t VoiceCount() const { return voices_.size(); }

  void SetMasterVolume(float volume);
  float MasterVolume() const { return master_; }

  // Writes `frames` frames (frames x channels floats) and advances every voice by them.
  void Render(float* out, size_t frames);

 private:
  struct Group {
    float volume = 1, pitch = 1;
    bool mute = false;
  };
  struct Voice {
    VoiceId id = 0;
    GroupId group = 0;
    const AudioClip* clip = nullptr;
    double position = 0;  // in frames of the clip
    bool loop = false;
    float gain = 1;
  };

  int sampleRate_;
  int channels_;
  float master_ = 1;
  GroupId nextGroup_ = 1;
  VoiceId nextVoice_ = 1;
  std::unordered_map<GroupId, Group> groups_;
  std::vector<Voice> voices_;
};

// Peak and root-mean-square level of an interleaved buffer (all channels together).
struct AudioLevel {
  float peak = 0;
  float rms = 0;
};
AudioLevel MeasureLevel(const float* samples, size_t count);

}  // namespace platform
