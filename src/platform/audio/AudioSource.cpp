// Audio sources and the audio system: sources feed mixer groups, the late phase mixes the frame.
#include "platform/audio/AudioSource.h"
#include "platform/automation/EventLog.h"
#include "platform/automation/Paths.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace platform {

namespace {
// Connects game objects' sound sources to the mixer and hands the mixed result to a device. Each
// source gets a mixer group when it registers in Awake, and its own clip and one-shots play as
// voices in that group. Once per frame the system copies volumes and pitches to the groups, then
// renders the frame's time or, with nobody listening, just advances the voices. Rendered samples
// pass through a queue guarded by a mutex, because the device may read from another thread.
AudioSystem* SystemOf(const Component& c) {
  return c.GetWorld().GetSystem<AudioSystem>();
}
constexpr size_t kDeviceQueueLimitFrames = AudioSystem::kSampleRate / 2;  // half a second
}  // namespace

// --- AudioSource ---

bool AudioSource::CanPlay(const char* what) const {
  // A group of 0 means the source is not registered. A nonzero group comes only from Register,
  // which is why Play and PlayOneShot use the system without a null check after this.
  if (IsActiveAndEnabled() && group_ != 0) return true;
  LogOnce(PathOf(gameObject()), std::string("AudioSource cannot ") + what +
                                    ": it is switched off or its object is inactive");
  return false;
}

void AudioSource::Play() {
  if (!clip || !CanPlay("play")) return;
  AudioSystem* sys = SystemOf(*this);
  Mixer& mixer = sys->GetMixer();
  // Ends only the source's own voice, so one-shots in the same group ring on.
  mixer.Stop(voice_);
  // Distance and the player's settings are left out here; SyncSources puts them in before the next
  // block is mixed.
  mixer.SetGroup(group_, volume, pitch, mute);
  voice_ = mixer.Play(group_, clip, loop);
  playing_ = voice_ != 0;
  RecordEvent(GetWorld(), "sound", gameObject(), clip->name, Json::array({"play", volume, pitch}));
}

void AudioSource::PlayOneShot(const AudioClip* shot, float volumeScale) {
  if (!shot || !CanPlay("play a one-shot")) return;
  Mixer& mixer = SystemOf(*this)->GetMixer();
  mixer.SetGroup(group_, volume, pitch, mute);
  // The voice id is not kept, so isPlaying and time go on describing the source's own clip.
  mixer.Play(group_, shot, false, volumeScale);
  RecordEvent(GetWorld(), "sound", gameObject(), shot->name, Json::array({"once", volumeScale}));
}

void AudioSource::Stop() {
  // Stopping the whole group is what ends the one-shots too, as their voice ids are not stored.
  if (AudioSystem* sys = SystemOf(*this); sys && group_ != 0) sys->GetMixer().StopGroup(group_);
  voice_ = 0;
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  AudioSystem* sys = SystemOf(*this);
  return sys && sys->GetMixer().IsPlaying(voice_);
}

float AudioSource::time() const {
  AudioSystem* sys = SystemOf(*this);
  return sys ? static_cast<float>(sys->GetMixer().PositionOf(voice_)) : 0.0f;
}

void AudioSource::Awake() {
  if (AudioSystem* sys = SystemOf(*this)) sys->Register(this);
}

void AudioSource::OnEnable() {
  // Runs at each enabling, not just the first, and needs the group from Awake, or CanPlay refuses.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  if (AudioSystem* sys = SystemOf(*this)) sys->Unregister(this);
}

void AudioSource::Describe(ClassBuilder<AudioSource>& c) {
  c.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("mute", &AudioSource::mute)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatialBlend", &AudioSource::spatialBlend)
      .Field("minDistance", &AudioSource::minDistance)
      .Field("maxDistance", &AudioSource::maxDistance)
      .Field("music", &AudioSource::music)
      .State("isPlaying", &AudioSource::playing_)
      .Operation("Play", &AudioSource::Play)
      .Operation("Stop", &AudioSource::Stop);
}

// --- AudioSystem ---

AudioSystem::AudioSystem(World& world) : System(world), mixer_(kSampleRate, kChannels) {
  // The listener volume is static and would otherwise carry over from an earlier World;
  // SoundSettings is left alone on purpose of outliving it.
  AudioListener::volume = 1.0f;
}

void AudioSystem::Register(AudioSource* source) {
  if (source->group_ == 0) source->group_ = mixer_.CreateGroup();
  sources_.emplace_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
  // The ids are zeroed along with the group, so a later Play is refused and a later Stop does not
  // touch the mixer.
  mixer_.RemoveGroup(source->group_);
  source->group_ = 0;
  source->voice_ = 0;
  // Handles that have already gone dead are dropped in the same pass.
  std::erase_if(sources_,
                [source](const Handle<AudioSource>& h) { return !h || h.Get() == source; });
}

float AudioSource::DistanceGain(float distance) const {
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  if (blend == 0) return 1;
  // A floor above zero keeps the division below valid even at distance 0 with minDistance 0.
  const float nearest = std::max(minDistance, 1e-3f);
  const float d = std::clamp(distance, nearest, std::max(maxDistance, nearest));
  // With minDistance 5 and distance 20 the faded part is 0.25, so blend 1 gives 0.25 and blend 0.5
  // gives 0.625. Beyond maxDistance 500 the faded part stays at 0.01.
  return 1 - blend + blend * (nearest / d);
}

void AudioSystem::SyncSources(bool heard) {
  // Must come first: the loops here and in MixFor dereference every handle left in the list.
  std::erase_if(sources_, [](const Handle<AudioSource>& h) { return !h; });
  const GameObject* listener = nullptr;  // looked up once, and only for a spatial source
  bool lookedUp = false;
  for (const Handle<AudioSource>& h : sources_) {
    float gain = 1;
    if (heard && h->spatialBlend > 0) {
      if (!lookedUp) {
        listener = GetWorld().FindWithTag("MainCamera");
        lookedUp = true;
      }
      // Without a listener the gain stays 1 and the source is heard at full volume.
      if (listener)
        gain = h->DistanceGain((h->gameObject()->Position() - listener->Position()).Magnitude());
    }
    const float share = h->music ? SoundSettings::music : SoundSettings::effects;
    mixer_.SetGroup(h->group_, h->volume * gain * share, h->pitch, h->mute);
  }
  mixer_.SetMasterVolume(AudioListener::volume * SoundSettings::master);
}

bool AudioSystem::Mixing() const {
  if (readerAttached_) return true;
  const std::lock_guard<std::mutex> lock(deviceMutex_);
  return deviceAttached_;
}

void AudioSystem::MixFor(double seconds) {
  const bool mixing = Mixing();
  // Comes before rendering or advancing, because pitch also decides how fast a voice moves and
  // when it ends.
  SyncSources(mixing);
  pendingFrames_ += std::max(0.0, seconds) * kSampleRate;
  // Only whole frames are mixed and the fraction waits for the next call: 735.4 pending frames mix
  // 735 and keep 0.4. The small addition lets a sum that rounding left just under a whole number
  // count as that number.
  const auto frames = static_cast<size_t>(std::floor(pendingFrames_ + 1e-6));
  // The addition above can round up past the pending amount, so the remainder is held at 0 or
  // more.
  pendingFrames_ = std::max(0.0, pendingFrames_ - static_cast<double>(frames));
  framesMixed_ += static_cast<int64_t>(frames);
  if (!mixing) {
    mixer_.Advance(frames);
    // Resets the level, so a reading from an earlier mixed block does not linger.
    last_ = {};
    for (const Handle<AudioSource>& h : sources_) h->playing_ = mixer_.IsPlaying(h->voice_);
    return;
  }
  block_.resize(frames * kChannels);
  if (frames > 0) mixer_.Render(block_.data(), frames);
  last_ = MeasureLevel(block_.data(), block_.size());
  peakSinceStart_ = std::max(peakSinceStart_, last_.peak);
  for (const Handle<AudioSource>& h : sources_) h->playing_ = mixer_.IsPlaying(h->voice_);
  const std::lock_guard<std::mutex> lock(deviceMutex_);
  // Asked again under the lock, since the device may have detached after the check at the top, or
  // only a reader may be attached.
  if (!deviceAttached_) return;
  deviceQueue_.insert(deviceQueue_.end(), block_.begin(), block_.end());
  const size_t limit = kDeviceQueueLimitFrames * kChannels;
  // Drops the oldest samples when the device reads too slowly, which bounds the delay to half a
  // second. The limit is a whole number of frames, so the channels stay in step.
  if (deviceQueue_.size() > limit)
    deviceQueue_.erase(deviceQueue_.begin(), deviceQueue_.end() - limit);
}

void AudioSystem::SynthesizeAhead() {
  const auto& clips = Assets<AudioClip>::All();
  if (synthesizedAhead_ >= clips.size()) return;
  auto it = clips.begin();
  // The position is kept as a count, not an iterator, and is walked to again on each call.
  std::advance(it, static_cast<std::ptrdiff_t>(synthesizedAhead_));
  for (; it != clips.end(); ++it) {
    ++synthesizedAhead_;
    if (!it->second->Synthesized()) {
      it->second->Synthesize();
      // One synthesis per call spreads the cost over frames; clips that are already made are
      // passed over without using up the turn.
      return;
    }
  }
}

void AudioSystem::LatePhase() {
  MixFor(GetWorld().DeltaTime());
}

// After the frame is drawn, so a window's first frames are not held up by it.
void AudioSystem::AfterRemovals() {
  // A headless run skips this, so its clips stay unsynthesised.
  if (Mixing()) SynthesizeAhead();
}

void AudioSystem::AttachDevice(bool attached) {
  const std::lock_guard<std::mutex> lock(deviceMutex_);
  deviceAttached_ = attached;
  // Sound queued before the switch would otherwise play late on the next device.
  deviceQueue_.clear();
}

void AudioSystem::ReadDevice(float* out, size_t frames) {
  const std::lock_guard<std::mutex> lock(deviceMutex_);
  const size_t wanted = frames * kChannels;
  const size_t have = std::min(wanted, deviceQueue_.size());
  std::copy(deviceQueue_.begin(), deviceQueue_.begin() + static_cast<std::ptrdiff_t>(have), out);
  deviceQueue_.erase(deviceQueue_.begin(),
                     deviceQueue_.begin() + static_cast<std::ptrdiff_t>(have));
  // The caller gets the full amount it asked for even when the queue runs short, with silence
  // after the last queued sample.
  std::fill(out + have, out + wanted, 0.0f);
}

}  // namespace platform
