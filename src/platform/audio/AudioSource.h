// Audio sources, the master volume, and the audio system that mixes them.
//
//   Handle<AudioSource> aud;
//   aud->clip = buffHitAudClip; aud->Play();   // "sound" event: name = clip name
//   aud->PlayOneShot(buffHitAudClip);          // plays beside the source's own clip
//   aud->volume = 0.2f; aud->pitch = 0.5f;     // heard from the next mixed block on
//   AudioListener::volume = 0;                  // master volume of all game sound
//
// Sound advances with game time: each frame's late phase mixes that frame's time of every playing
// source, so headless runs hear exactly what a window would, and a game out of focus is silent.
// A source on an inactive object or switched off does not play (and stops when switched off).
// Content fields: clip, volume (1), pitch (1), loop (false), mute (false), playOnAwake (false),
// music (false).
// Run-time state in the dump: isPlaying.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/World.h"

namespace platform {

struct AudioListener {
  // Master volume 0..1 of all game sound; back to 1 when a World (a run of the game) starts.
  static inline float volume = 1.0f;
};

// The player's volume settings, 0..1 each, on top of everything above: `master` over all sound,
// `music` over the sources marked as music, `effects` over every other source. Set by the
// game's settings; they outlive Worlds, as the player's choice does.
struct SoundSettings {
  static inline float master = 1.0f;
  static inline float music = 1.0f;
  static inline float effects = 1.0f;
};

class AudioSource : public Component {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;
  // 0: heard the same everywhere; 1: fades with the distance to the listener (the camera tagged
  // "MainCamera"), full up to minDistance, then as minDistance / distance, no fainter than at
  // maxDistance. Values between blend the two.
  float spatialBlend = 0;
  float minDistance = 5;
  float maxDistance = 500;
  // The source plays music: the player's music volume applies to it instead of the effects'.
  bool music = false;

  // The share of the source's volume heard at `distance` from the listener.
  float DistanceGain(float distance) const;

  // Plays `clip` from the start (restarting it if it plays). Records a "sound" event with args
  // ["play", volume, pitch].
  void Play();
  // Plays `shot` once beside the source's clip, at volume x volumeScale. Records a "sound" event
  // with args ["once", volumeScale].
  void PlayOneShot(const AudioClip* shot, float volumeScale = 1);
  // Ends the clip and every one-shot of this source.
  void Stop();
  // The source's own clip is playing (one-shots do not count).
  bool isPlaying() const;
  // Seconds into the source's clip.
  float time() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<AudioSource>& c);

 private:
  friend class AudioSystem;
  bool CanPlay(const char* what) const;

  Mixer::GroupId group_ = 0;
  Mixer::VoiceId voice_ = 0;
  bool playing_ = false;  // mirrors the voice after each mixed block, for the dump
};

// The world's audio: owns the mixer, mixes each frame's game time in the late phase, measures
// what was mixed and, when a device is attached, queues it for the device to read. With neither a
// device nor a reader attached (a headless run) nothing is heard, so nothing is mixed: the voices
// only advance, ending and looping at the very moments a mix would have made them.
class AudioSystem final : public System {
 public:
  static constexpr int kSampleRate = kMixerRate;
  static constexpr int kChannels = 2;

  explicit AudioSystem(World& world);

  Mixer& GetMixer() { return mixer_; }
  // Level of the block mixed in the latest frame, and the loudest peak since the start (silence
  // while nothing is mixed).
  AudioLevel LastLevel() const { return last_; }
  float PeakSinceStart() const { return peakSinceStart_; }
  // Frames mixed since the start.
  int64_t FramesMixed() const { return framesMixed_; }

  // A device backend attaches to receive the mixed sound; ReadDevice may be called from the
  // device's own thread and fills silence where nothing is queued.
  void AttachDevice(bool attached);
  void ReadDevice(float* out, size_t frames);
  // Someone on this side reads what is mixed (its level, as a test does): the sound is mixed even
  // without a device.
  void AttachReader(bool attached) { readerAttached_ = attached; }
  // Whether this frame's sound is mixed: a device or a reader is attached.
  bool Mixing() const;

  // Mixes `seconds` of sound now (the late phase calls it with the frame's time).
  void MixFor(double seconds);

  void LatePhase() override;
  void AfterRemovals() override;

 private:
  friend class AudioSource;
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);
  // Gives each source's volume and pitch to its group; the distance to the listener only when
  // the sound is heard.
  void SyncSources(bool heard);
  // Synthesises one clip that is still waiting, so that a window's first shots find theirs ready.
  void SynthesizeAhead();

  Mixer mixer_;
  bool readerAttached_ = false;
  size_t synthesizedAhead_ = 0;  // clips of the library looked at by SynthesizeAhead
  std::vector<Handle<AudioSource>> sources_;
  std::vector<float> block_;
  double pendingFrames_ = 0;
  int64_t framesMixed_ = 0;
  AudioLevel last_;
  float peakSinceStart_ = 0;

  mutable std::mutex deviceMutex_;
  bool deviceAttached_ = false;
  std::deque<float> deviceQueue_;
};

}  // namespace platform
