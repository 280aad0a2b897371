// The software mixer: every playing voice summed into an interleaved float buffer.
//
// A voice plays one clip once or in a loop; voices belong to a group (one per audio source)
// whose volume and pitch apply live to all of its voices, so a source's volume change is heard
// at once on its clip and its one-shots alike. The sum is scaled by the master volume. Pitch
// resamples (2 = an octave up and twice as fast); clips of another sample rate are resampled.
// Rendering advances the voices; a voice that reaches the end of a clip without looping ends.
// Advancing without rendering moves every voice exactly as far as rendering would (to the last
// bit of its position), so a game nobody listens to ends its sounds at the same moments. The
// output is not clipped: a backend that needs -1..1 clamps it.
//
// Not thread-safe: the audio system renders on the main loop, a device reads what it rendered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

struct AudioClip;

// The rate the game mixes at; content's sounds are synthesised at it.
inline constexpr int kMixerRate = 44100;

class Mixer {
 public:
  using GroupId = uint32_t;
  using VoiceId = uint64_t;

  explicit Mixer(int sampleRate = kMixerRate, int channels = 2);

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
  // Advances every voice by `frames` frames without computing a sample: the voices end and loop
  // exactly as Render would have made them.
  void Advance(size_t frames);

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

  // The steps of 1 / the clip's frames a voice moves per output frame.
  double StepOf(const Voice& v, const Group& g) const;
  // Adds one voice into `out` for `frames` frames, advancing it; false once it has ended.
  bool MixVoice(Voice& v, const Group& g, float* out, size_t frames) const;
  void DropEnded();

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

// Where a voice at clip frame `position` stands after `frames` output frames of `step` each, as the
// frame-by-frame loop of Render reaches it: at the start of each frame a position at or past
// `clipFrames` wraps (fmod) when looping and ends the voice otherwise; then the step is added,
// rounded as one double addition. Computed a stretch of equal roundings at a time, not frame by
// frame. Returns false when the voice ended (position is then where it stopped).
bool AdvanceVoicePosition(double& position, double step, size_t frames, double clipFrames,
                          bool loop);
// How many output frames a voice of `step` plays of a clip of `clipFrames` frames, from its start
// to its end without looping.
int64_t FramesToPlay(int64_t clipFrames, double step);

}  // namespace platform
