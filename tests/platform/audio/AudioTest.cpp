// Sound recipes, the mixer and audio sources: what is heard, at which level, for how long.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/automation/EventLog.h"
#include "platform/core/Engine.h"

namespace platform {
namespace {

// Checks sound from the recipe text to the level a playing source reaches. Recipes are rendered
// into AudioClip samples, a Mixer is then fed such clips and driven in blocks of frames, and last
// AudioSource components play inside a World stepped at 60 frames a second. The inputs are a sine,
// a square wave or a constant, so the expected levels and end times follow by plain arithmetic.
// The source tests read the last frame's level from the AudioSystem, which mixes only while a
// reader or a device is attached.
constexpr double kFrame = 1.0 / 60;

// Renders `text`; the fault message or "" (the clip in `out`).
std::string Render(const char* text, AudioClip& out) {
  // The path only heads the fault messages; the recipe itself comes from `text`.
  LoadContext ctx("content/sounds/Test.json");
  const bool ok = RenderSoundRecipe(Json::parse(text), out, ctx);
  // The return value and the context have to agree on each call, so callers need only compare the
  // message.
  EXPECT_EQ(ok, !ctx.Failed());
  return ctx.Error();
}

// A one-second full-scale 441 Hz sine: exactly 441 cycles, so its level is that of a sine.
const AudioClip& SineClip() {
  // Built on the first call and handed to Assets, which takes ownership; later calls return the
  // same clip, so tests share it and must leave it unchanged.
  static const AudioClip* clip = [] {
    auto c = std::make_unique<AudioClip>();
    c->name = "TestSine";
    // At 44100 Hz one cycle of 441 Hz is 100 samples, so sample 25 falls right on the crest and
    // the peak really reaches 1.
    EXPECT_EQ(Render(R"({"length": 1, "layers": [{"wave": "sine", "frequency": 441}]})", *c), "");
    return Assets<AudioClip>::Add(std::move(c));
  }();
  return *clip;
}

// A constant level of 1 for `seconds`, so that gains read straight off the samples.
std::unique_ptr<AudioClip> ConstantClip(float seconds, int rate = 44100) {
  auto c = std::make_unique<AudioClip>();
  c->sampleRate = rate;
  c->samples.assign(static_cast<size_t>(seconds * rate), 1.0f);
  return c;
}

AudioLevel MixSeconds(Mixer& mixer, double seconds) {
  // The cast drops a part of a frame before the channels are multiplied in, so the buffer holds
  // whole frames: 0.5 s at 44100 Hz is 22050 of them. Rendering also moves the voices on, which is
  // why some callers ignore the level.
  std::vector<float> buf(static_cast<size_t>(seconds * mixer.SampleRate()) * mixer.Channels());
  mixer.Render(buf.data(), buf.size() / mixer.Channels());
  return MeasureLevel(buf.data(), buf.size());
}

TEST(SoundRecipe, SineHasTheLengthAndLevelItWasGiven) {
  const AudioClip& clip = SineClip();
  EXPECT_EQ(clip.sampleRate, 44100);
  EXPECT_EQ(clip.Frames(), 44100);
  EXPECT_FLOAT_EQ(clip.Length(), 1.0f);
  const AudioLevel level = MeasureLevel(clip.samples.data(), clip.samples.size());
  // A sine of amplitude 1 has an RMS of 1/sqrt(2), about 0.707.
  EXPECT_NEAR(level.rms, 1 / std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(level.peak, 1.0f, 1e-3f);
}

TEST(SoundRecipe, EnvelopeShapesTheLayer) {
  // A square wave is +-1, so each sample's size is the envelope's gain at that moment.
  AudioClip clip;
  // The recipe gives no length of its own and takes the layer's 1 s. Attack runs to 0.1 s, decay
  // to 0.2 s, the sustain level holds until 0.8 s, and the release uses up the last 0.2 s.
  ASSERT_EQ(
      Render(R"({"sampleRate": 10000, "layers": [{"wave": "square", "frequency": 50, "length": 1,
      "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}}]})",
             clip),
      "");
  struct Case {
    float time, gain;
  };
  // Halfway through the attack the gain is 0.5; halfway through the decay from 1 to 0.5 it is
  // 0.75; halfway through the release from 0.5 to 0 it is 0.25. With 0.001 s of the 0.2 s release
  // left it is 0.5 * 0.005 = 0.0025.
  const Case cases[] = {
      {0.05f, 0.5f}, {0.15f, 0.75f}, {0.5f, 0.5f}, {0.9f, 0.25f}, {0.999f, 0.0025f}};
  for (const Case& c : cases) {
    // Truncation may pick the sample before the one meant. The steepest slope, the attack, changes
    // by 0.001 a sample, which the tolerance of 0.002 covers.
    const float s = clip.samples[static_cast<size_t>(c.time * 10000)];
    EXPECT_NEAR(std::fabs(s), c.gain, 2e-3f) << "t=" << c.time;
  }
}

TEST(SoundRecipe, LayersStartLateAndNoiseRepeatsWithItsSeed) {
  AudioClip a, b, c;
  const char* recipe =
      R"({"seed": 3, "length": 0.5, "layers": [{"wave": "noise", "start": 0.25}]})";
  ASSERT_EQ(Render(recipe, a), "");
  ASSERT_EQ(Render(recipe, b), "");
  ASSERT_EQ(
      Render(R"({"seed": 4, "length": 0.5, "layers": [{"wave": "noise", "start": 0.25}]})", c), "");
  // Compared sample for sample: one seed has to give identical noise on each rendering, not just
  // noise of the same level.
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples, c.samples);
  // Half of the 0.5 s clip is 0.25 s, exactly where the layer starts.
  const size_t quarter = a.samples.size() / 2;
  EXPECT_EQ(MeasureLevel(a.samples.data(), quarter).peak, 0.0f);  // silent until its start
  EXPECT_GT(MeasureLevel(a.samples.data() + quarter, quarter).rms, 0.4f);
}

TEST(SoundRecipe, LowPassTakesTheHighsOut) {
  AudioClip open, dull;
  ASSERT_EQ(Render(R"({"length": 1, "layers": [{"wave": "noise"}]})", open), "");
  ASSERT_EQ(Render(R"({"length": 1, "layers": [{"wave": "noise", "lowpass": 200}]})", dull), "");
  // The recipes differ only in the lowpass key, so the drop is the filter's doing. A quarter of
  // the RMS is a sixteenth of the power.
  EXPECT_LT(MeasureLevel(dull.samples.data(), dull.samples.size()).rms,
            0.25f * MeasureLevel(open.samples.data(), open.samples.size()).rms);
}

TEST(SoundRecipe, BadRecipesNameThePlaceAndTheFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each recipe has a single fault, so the expected message does not depend on the order of the
  // checks. The path starts at the root `$` and counts layers from 0.
  const Case cases[] = {
      {R"({"length": 1})", "$.layers: expected a non-empty array of layers"},
      {R"({"layers": [{"wave": "sine"}]})",
       "$: the sound has no length: give \"length\" or a layer with a length"},
      {R"({"length": 1, "layers": [{"wave": "sinus"}]})",
       "$.layers[0].wave: unknown wave 'sinus' (known: sine, square, saw, triangle, noise)"},
      {R"({"length": 1, "layers": [{"wave": "sine", "envelope": {"sustain": 2}}]})",
       "$.layers[0].envelope.sustain: value 2 is outside 0..1"},
      {R"({"length": 1, "layers": [{"wave": "sine", "frequncy": 2}]})",
       "$.layers[0].frequncy: unknown key 'frequncy' (known: wave, start, length, frequency, "
       "frequencyEnd, "
       "amplitude, duty, lowpass, highpass, envelope)"},
      {R"({"length": 1, "sampleRate": 100, "layers": [{"wave": "sine"}]})",
       "$.sampleRate: sample rate 100 is outside 8000..192000"},
      {R"({"length": "long", "layers": [{"wave": "sine"}]})",
       "$.length: expected a number, found a string"},
  };
  for (const Case& c : cases) {
    AudioClip clip;
    // The whole text is compared, file prefix and lists of known names included, so a new wave or
    // layer key changes the expected messages too.
    EXPECT_EQ(Render(c.text, clip), std::string("content/sounds/Test.json: ") + c.error) << c.text;
  }
}

TEST(Mixer, LevelFollowsSourceVolumeAndMasterVolume) {
  struct Case {
    float volume, master, rms, peak;
  };
  const float sineRms = 1 / std::sqrt(2.0f);
  // The expected level is the sine's times volume times master: 0.5 * 1 gives a peak of 0.5 and an
  // RMS of about 0.354. A zero in either place gives silence.
  const Case cases[] = {{1, 1, sineRms, 1},
                        {0.5f, 1, 0.5f * sineRms, 0.5f},
                        {0.5f, 0, 0, 0},
                        {1, 0.25f, 0.25f * sineRms, 0.25f},
                        {0, 1, 0, 0}};
  for (const Case& c : cases) {
    Mixer mixer;
    const auto group = mixer.CreateGroup();
    mixer.SetGroup(group, c.volume, 1);
    mixer.SetMasterVolume(c.master);
    // A voice is due even at volume 0; the handle 0 would mean that none was started.
    ASSERT_NE(mixer.Play(group, &SineClip(), false), 0u);
    // Half a second holds 220.5 cycles. A whole number of half cycles has the same RMS as full
    // ones, so the cut adds no error.
    const AudioLevel level = MixSeconds(mixer, 0.5);
    EXPECT_NEAR(level.rms, c.rms, 2e-3f) << "volume " << c.volume << " master " << c.master;
    EXPECT_NEAR(level.peak, c.peak, 2e-3f) << "volume " << c.volume << " master " << c.master;
  }
}

TEST(Mixer, PitchChangesHowLongAClipPlays) {
  const auto clip = ConstantClip(1.0f);
  struct Case {
    float pitch;
    double stillPlayingAt, endedBy;
  };
  // A clip of 1 s lasts 1 / pitch seconds: 1, 0.5 and 2. Each end is bracketed by 10 ms on both
  // sides.
  const Case cases[] = {{1, 0.99, 1.01}, {2, 0.49, 0.51}, {0.5f, 1.99, 2.01}};
  for (const Case& c : cases) {
    Mixer mixer;
    const auto group = mixer.CreateGroup();
    mixer.SetGroup(group, 1, c.pitch);
    const auto voice = mixer.Play(group, clip.get(), false);
    MixSeconds(mixer, c.stillPlayingAt);
    EXPECT_TRUE(mixer.IsPlaying(voice)) << "pitch " << c.pitch;
    // Rendering goes on from where the previous call stopped, so only the difference is mixed
    // here.
    MixSeconds(mixer, c.endedBy - c.stillPlayingAt);
    EXPECT_FALSE(mixer.IsPlaying(voice)) << "pitch " << c.pitch;
  }
}

TEST(Mixer, ClipsOfAnotherRateKeepTheirLength) {
  const auto clip = ConstantClip(0.5f, 22050);
  Mixer mixer(44100);
  const auto group = mixer.CreateGroup();
  // The clip has 11025 samples. Each output frame moves half a clip sample, so they last 22050
  // output frames, or 0.5 s; read one for one they would be over after 0.25 s.
  const auto voice = mixer.Play(group, clip.get(), false);
  MixSeconds(mixer, 0.49);
  EXPECT_TRUE(mixer.IsPlaying(voice));
  // The position is in seconds of the clip, not in samples.
  EXPECT_NEAR(mixer.PositionOf(voice), 0.49, 1e-3);
  MixSeconds(mixer, 0.02);
  EXPECT_FALSE(mixer.IsPlaying(voice));
}

TEST(Mixer, LoopingVoicesPlayOnAndStoppingAGroupEndsAllItsVoices) {
  const auto clip = ConstantClip(0.1f);
  Mixer mixer;
  const auto a = mixer.CreateGroup(), b = mixer.CreateGroup();
  const auto looped = mixer.Play(a, clip.get(), true);
  // The last argument is this voice's own volume, on top of its group's.
  const auto once = mixer.Play(a, clip.get(), false, 0.5f);
  const auto other = mixer.Play(b, clip.get(), true);
  // After 0.05 s all three voices are still in their first pass of 0.1 s. The sum above 1 shows
  // that the mixer does not clamp its output.
  EXPECT_NEAR(MixSeconds(mixer, 0.05).peak, 2.5f, 1e-4f);  // voices add: 1 + 0.5 + 1
  // Ten clip lengths: enough to end the single play and to take the loops round many times.
  MixSeconds(mixer, 1.0);
  EXPECT_TRUE(mixer.IsPlaying(looped));
  EXPECT_FALSE(mixer.IsPlaying(once));
  mixer.StopGroup(a);
  EXPECT_FALSE(mixer.IsPlaying(looped));
  EXPECT_TRUE(mixer.IsPlaying(other));
  EXPECT_NEAR(MixSeconds(mixer, 0.05).peak, 1.0f, 1e-4f);
}

// Advancing without a sample computed lands every voice where rendering puts it, to the last bit,
// across clip rates, pitches (held at 0, odd ones), loops, silent voices and block sizes.
TEST(Mixer, AdvancingMovesEveryVoiceExactlyAsRenderingDoes) {
  struct Case {
    int rate;
    float pitch, volume;
    bool loop;
    size_t block;
  };
  // A block of 735 frames is 1/60 s at 44100 Hz. The other sizes put the block edges at different
  // places in the clip, and pitch 0 holds a voice where it is.
  const Case cases[] = {{44100, 1, 1, false, 735},    {22050, 1, 1, true, 735},
                        {48000, 0.37f, 1, true, 735}, {44100, 2.999f, 1, false, 512},
                        {11025, 1.3f, 0, true, 1001}, {44100, 0, 1, false, 735},
                        {32000, 0.71f, 1, false, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rate << " Hz, pitch " << c.pitch << (c.loop ? ", looped" : ""));
    const auto clip = ConstantClip(0.3f, c.rate);
    Mixer rendered, advanced;
    std::vector<float> buf(c.block * rendered.Channels());
    const auto gr = rendered.CreateGroup(), ga = advanced.CreateGroup();
    rendered.SetGroup(gr, c.volume, c.pitch);
    advanced.SetGroup(ga, c.volume, c.pitch);
    const auto vr = rendered.Play(gr, clip.get(), c.loop),
               va = advanced.Play(ga, clip.get(), c.loop);
    for (int i = 0; i < 200; ++i) {
      rendered.Render(buf.data(), c.block);
      advanced.Advance(c.block);
      // The comparisons are exact, since a tiny difference per block would add up over a long run.
      // ASSERT leaves the test at the first mismatch, so the printed block is where the two
      // parted. Voices that have ended are still compared.
      ASSERT_EQ(rendered.IsPlaying(vr), advanced.IsPlaying(va)) << "block " << i;
      ASSERT_EQ(rendered.PositionOf(vr), advanced.PositionOf(va)) << "block " << i;
    }
  }
}

TEST(Mixer, LongAdvancesCrossManyBinadesAsFrameByFrameAdditionsDo) {
  // A binade is the range between two powers of two, within which doubles are evenly spaced. Each
  // addition rounds to the spacing of its sum, so one multiplication by the count need not give
  // the same bits. Step 0.1 climbs from 0.125 to about 300000 and crosses 21 powers of two; step
  // 1e-9 adds only 0.003 and stays in its first binade.
  for (const double step : {0.1, 1.0 / 3, 0.7071067811865476, 2.5000000000000004, 1e-9}) {
    double fast = 0.125, slow = 0.125;
    AdvanceVoicePosition(fast, step, 3000000, 1e9, false);
    for (int i = 0; i < 3000000; ++i) slow += step;
    EXPECT_EQ(fast, slow) << "step " << step;
  }
  // The count is the clip's frames divided by the step, rounded up: 22050 / 0.5 = 44100.
  EXPECT_EQ(FramesToPlay(22050, 0.5), 44100);
  // 1000 / 1.0884 is 918.75. Frame 918 still reads at about 999.2, inside the clip, and frame 919
  // would read past its end, so 919 frames are played.
  EXPECT_EQ(FramesToPlay(1000, 48000.0 / 44100), 919);
}

// A content sound is checked at once but synthesised when first heard, at the mixer's rate; its
// length is known before its samples, and the samples are those the mixer made of the recipe's
// own rate at pitch 1.
TEST(SoundRecipe, ContentSoundsWaitToBeSynthesisedAndComeResampledToTheMixersRate) {
  const Json recipe = Json::parse(R"({"sampleRate": 22050, "seed": 5, "length": 0.2,
      "layers": [{"wave": "noise", "lowpass": 2000}, {"wave": "sine", "frequency": 300, "length": 0.1}]})");
  LoadContext ctx("content/sounds/Test.json");
  AudioClip deferred, direct;
  ASSERT_TRUE(DeferSoundRecipe(recipe, deferred, kMixerRate, ctx));
  ASSERT_TRUE(RenderSoundRecipe(recipe, direct, ctx));
  EXPECT_FALSE(deferred.Synthesized());
  EXPECT_TRUE(deferred.samples.empty());
  EXPECT_EQ(deferred.sampleRate, kMixerRate);
  // 0.2 s at 22050 Hz is 4410 frames, and the clip already reports 8820 at the mixer's rate while
  // its samples are empty. Before synthesis the length therefore cannot be taken from `samples`.
  EXPECT_EQ(deferred.Frames(), 2 * direct.Frames());
  deferred.Synthesize();
  EXPECT_TRUE(deferred.Synthesized());
  ASSERT_EQ(deferred.Frames(), 2 * direct.Frames());

  // One channel, so that a frame is one sample and the output compares directly with the clip.
  Mixer mixer(kMixerRate, 1);
  const auto group = mixer.CreateGroup();
  mixer.Play(group, &direct, false);
  std::vector<float> heard(static_cast<size_t>(deferred.Frames()));
  mixer.Render(heard.data(), heard.size());
  // The last output frame reads at 4409.5, beyond the recipe's last sample at 4409, so it is left
  // out on both sides. The rest must match exactly.
  EXPECT_EQ(std::vector<float>(heard.begin(), heard.end() - 1),
            std::vector<float>(deferred.samples.begin(), deferred.samples.end() - 1));
  // A bad recipe is refused when it is deferred, not at its first playing.
  EXPECT_FALSE(DeferSoundRecipe(Json::parse(R"({"length": 1, "layers": [{"wave": "sinus"}]})"),
                                deferred, kMixerRate, ctx));
}

// Gives each test a world with one object, "Speaker", whose source holds the shared sine but does
// not play yet. Tests set the source's fields, step frames and read the level of the last one.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.RunFrame(kFrame);
    audio = world.GetSystem<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    audio->AttachReader(true);  // these tests listen to the mix
    GameObject* o = world.CreateObject("Speaker");
    source = o->AddComponent<AudioSource>();
    source->clip = &SineClip();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }

  // Declared before the event log, which is built from it and so is destroyed first. The two
  // pointers below refer to things living in this world.
  World world;
  EventLog eventLog{world};  // the test reads what left the game
  AudioSystem* audio = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(AudioSourceTest, AClipAtHalfVolumeAndThenAtMasterVolumeZero) {
  source->volume = 0.5f;
  source->Play();
  Frames(6);  // 0.1 s: 44.1 whole cycles per frame block on average
  EXPECT_NEAR(audio->LastLevel().peak, 0.5f, 5e-3f);
  // A frame is 735 samples or 7.35 cycles, not a whole number of half cycles, so the RMS gets a
  // wider margin than the peak.
  EXPECT_NEAR(audio->LastLevel().rms, 0.5f / std::sqrt(2.0f), 1e-2f);
  AudioListener::volume = 0;
  Frames(1);
  // Exactly 0 after one frame: the new volume holds for the whole block, with no fade from the old
  // one.
  EXPECT_EQ(audio->LastLevel().peak, 0.0f);
  EXPECT_TRUE(source->isPlaying());  // silenced, not stopped
}

// The player's volumes: master over everything, music over the sources marked as music, effects
// over the rest, on top of the source's own volume.
TEST_F(AudioSourceTest, ThePlayersVolumesScaleMusicAndEffectsApart) {
  source->loop = true;
  source->volume = 0.5f;
  source->Play();
  struct Case {
    bool music;
    float master, musicShare, effects, peak;
  };
  // Only the share of the source's own kind counts: an effect with music at 0 and effects at 0.5
  // gives 0.5 * 0.5 = 0.25. For music at master 0.5 and share 0.5 it is 0.5 * 0.5 * 0.5 = 0.125.
  for (const Case& c :
       {Case{false, 1, 1, 1, 0.5f}, Case{false, 1, 0, 0.5f, 0.25f}, Case{true, 1, 0.5f, 0, 0.25f},
        Case{true, 0.5f, 0.5f, 1, 0.125f}, Case{false, 0, 1, 1, 0}}) {
    // The mark is changed while the clip plays, so the source has to move to the other volume
    // without a new Play.
    source->music = c.music;
    SoundSettings::master = c.master;
    SoundSettings::music = c.musicShare;
    SoundSettings::effects = c.effects;
    Frames(6);
    EXPECT_NEAR(audio->LastLevel().peak, c.peak, 5e-3f)
        << (c.music ? "music" : "effects") << " master " << c.master;
  }
  // These settings are not part of the fixture, so they go back to full for the tests that follow.
  SoundSettings::master = SoundSettings::music = SoundSettings::effects = 1;
}

// A paused world mixes nothing and its clips wait where they were.
TEST_F(AudioSourceTest, APausedWorldIsSilentAndItsClipsWait) {
  source->Play();
  Frames(3);
  const float at = source->time();
  world.SetPaused(true);
  Frames(2);  // the frame that paused, then a paused one
  // Read only after both frames, because the test leaves open whether the clip still moves in the
  // first of them. From here on the position must not change at all.
  const float paused = source->time();
  Frames(30);
  EXPECT_EQ(audio->LastLevel().peak, 0.0f);
  EXPECT_EQ(source->time(), paused);
  EXPECT_GT(paused, at - 1e-6f);
  world.SetPaused(false);
  Frames(3);
  EXPECT_GT(source->time(), paused);
  EXPECT_GT(audio->LastLevel().peak, 0.0f);
}

// A spatial source fades with its distance from the camera: full up to minDistance, then as
// minDistance / distance, never fainter than at maxDistance; a flat one is heard the same anywhere.
TEST_F(AudioSourceTest, ASpatialSourceFadesWithItsDistanceFromTheCamera) {
  GameObject* camera = world.CreateObject("Camera");
  // The camera stays at the origin, so the speaker's z below is its distance.
  camera->SetTag("MainCamera");
  source->loop = true;
  source->minDistance = 5;
  source->maxDistance = 100;
  source->Play();
  struct Case {
    float blend, distance, peak;
  };
  // With minDistance 5, a distance of 20 gives 5 / 20 = 0.25, and 400 is held at maxDistance: 5 /
  // 100 = 0.05. Blend 0.5 takes half of the flat level and half of the spatial one: 0.5 + 0.5 *
  // 0.25 = 0.625.
  for (const Case c : {Case{1, 3, 1}, Case{1, 20, 0.25f}, Case{1, 400, 0.05f},
                       Case{0.5f, 20, 0.625f}, Case{0, 400, 1}}) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << " at " << c.distance);
    source->spatialBlend = c.blend;
    source->gameObject()->SetPosition({0, 0, c.distance});
    Frames(3);
    EXPECT_NEAR(audio->LastLevel().peak, c.peak, 5e-3f);
  }
}

TEST_F(AudioSourceTest, ASourcePlaysForItsClipsLengthOfGameTime) {
  source->Play();
  // 59 frames are 0.983 s and two more make 1.017 s; the exact end at frame 60 is stepped over.
  // The last frame lies wholly behind the end, so its level is exactly 0.
  Frames(59);
  EXPECT_TRUE(source->isPlaying());
  Frames(2);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(audio->LastLevel().peak, 0.0f);
}

TEST_F(AudioSourceTest, VolumeAndPitchChangesApplyToWhatIsPlaying) {
  source->Play();
  Frames(3);
  // Volume and pitch are plain fields: writing them is enough, and the next frame picks them up.
  source->volume = 0.2f;
  Frames(1);
  EXPECT_NEAR(audio->LastLevel().peak, 0.2f, 5e-3f);
  source->pitch = 2;
  Frames(27);  // 1/15 s at pitch 1, then 0.45 s at pitch 2: 0.967 s into the clip
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 1.0f / 15 + 0.9f, 1e-3f);
  // Two more frames at pitch 2 add 1/15 s, which takes the position from 0.967 to 1.033 s, past
  // the end.
  Frames(2);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, OneShotsPlayBesideTheClipAndStopEndsBoth) {
  // Two seconds long, so that it is Stop that silences the shot and not its own end.
  auto shot = ConstantClip(2.0f);
  shot->name = "TestShot";
  const AudioClip* shotClip = Assets<AudioClip>::Add(std::move(shot));
  source->volume = 0.5f;
  source->PlayOneShot(shotClip, 0.5f);  // 0.5 x 0.5
  Frames(1);
  EXPECT_NEAR(audio->LastLevel().peak, 0.25f, 1e-4f);
  EXPECT_FALSE(source->isPlaying());  // one-shots are not the source's clip
  source->Stop();
  Frames(1);
  EXPECT_EQ(audio->LastLevel().peak, 0.0f);
  const auto& events = EventsOf(world);
  // One entry only: Stop leaves no record of its own.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, "sound");
  EXPECT_EQ(events[0].object, "Speaker");
  EXPECT_EQ(events[0].name, "TestShot");
  EXPECT_EQ(events[0].args, Json::array({"once", 0.5}));
}

TEST_F(AudioSourceTest, PlayRecordsTheClipAndASwitchedOffSourceStaysSilent) {
  source->Play();
  // Switching the source off ends the clip at once, before another frame runs.
  source->SetEnabled(false);
  EXPECT_FALSE(source->isPlaying());
  source->Play();  // refused: switched off
  // The object goes inactive before the source is switched on again, so the two are never on
  // together and only the inactive object can be the reason for the refusal.
  source->gameObject()->SetActive(false);
  source->SetEnabled(true);
  source->PlayOneShot(&SineClip());  // refused: inactive object
  Frames(1);
  EXPECT_EQ(audio->LastLevel().peak, 0.0f);
  // Refused calls are not recorded, so the first Play is the only entry.
  ASSERT_EQ(EventsOf(world).size(), 1u);
  EXPECT_EQ(EventsOf(world)[0].name, "TestSine");
  EXPECT_EQ(EventsOf(world)[0].args, Json::array({"play", 1.0, 1.0}));
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsWhenTheObjectBecomesActive) {
  GameObject* o = world.CreateObject("Music");
  // Made inactive before the source is added, so that playOnAwake cannot start it during the
  // setup.
  o->SetActive(false);
  auto* music = o->AddComponent<AudioSource>();
  music->clip = &SineClip();
  music->loop = true;
  music->playOnAwake = true;
  Frames(1);
  EXPECT_FALSE(music->isPlaying());
  o->SetActive(true);
  // Two seconds, twice the clip's length: still playing then means that it started and that it
  // loops.
  Frames(120);
  EXPECT_TRUE(music->isPlaying());
}

TEST_F(AudioSourceTest, OutOfFocusTheGameIsSilentAndTheClipWaits) {
  source->Play();
  Frames(30);
  world.SetFocused(false);
  // The two seconds out of focus would carry the clip past its end if it moved; it has to stay at
  // the 0.5 s reached before.
  Frames(120);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.5f, 1e-3f);
}

TEST_F(AudioSourceTest, AnAttachedDeviceReadsWhatWasMixedThenSilence) {
  audio->AttachDevice(true);
  source->Play();
  Frames(1);
  const auto mixed = static_cast<size_t>(audio->FramesMixed());
  ASSERT_GT(mixed, 0u);
  // Room for two frames of sound where only one was mixed. It is filled with -9, so a sample that
  // ReadDevice left unwritten in the second half would show as a peak of 9 instead of silence.
  std::vector<float> buf(AudioSystem::kSampleRate / 60 * 2 * AudioSystem::kChannels, -9.0f);
  audio->ReadDevice(buf.data(), buf.size() / AudioSystem::kChannels);
  const size_t heard = (AudioSystem::kSampleRate / 60) * AudioSystem::kChannels;
  EXPECT_GT(MeasureLevel(buf.data(), heard).peak, 0.9f);
  EXPECT_EQ(MeasureLevel(buf.data() + heard, buf.size() - heard).peak, 0.0f);
}

// Nobody listens to a headless run: nothing is mixed, but the clip ends in the same frame.
TEST_F(AudioSourceTest, WithoutDeviceOrReaderNothingIsMixedYetClipsEndOnTime) {
  audio->AttachReader(false);
  source->Play();
  // The same frame counts as in the test with a reader, so a clip ends in the same frame whether
  // it is mixed or only moved on.
  Frames(59);
  EXPECT_FALSE(audio->Mixing());
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(audio->LastLevel().peak, 0.0f);
  Frames(2);
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace platform
