// Particle effects: emit, move and age particles on the main loop; play, stop, and say whether
// they still run.
//
//   DistortionPar->Play();          // restarts the emission from time 0
//   if (!fx->isPlaying()) ...
//
// A playing effect emits `emissionRate` particles a second plus its bursts for `duration`
// seconds, then starts over when `loop` is set; otherwise it ends once the duration is over and
// its last particle has died. Stop() ends the emission at once (particles alive fly on unless
// cleared); isPlaying() is then false, IsAlive() tells whether particles remain. Particles
// start at the object (in a sphere of `shapeRadius`, or a cone of `shapeAngle` degrees around the
// object's +z), move by `startSpeed` along their direction plus gravity x `gravityModifier`, and
// live `startLifetime` seconds. An effect plays when its object becomes active if `playOnAwake`
// (true by default). Random draws come from the effect's own generator (`seed`), never the game's.
//
// Content fields: duration (5), loop (true), playOnAwake (true), startDelay (0),
// startLifetime (5), startSpeed (5), startSize (1), startColor, gravityModifier (0),
// emissionRate (10), bursts ([{"time": 0, "count": 30}]), maxParticles (1000),
// shape ("cone", "sphere" or "point"), shapeAngle (25), shapeRadius (1), seed (1).
// Run-time state in the dump: playing, emitting, time, particleCount.
#pragma once

#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"

namespace platform {

struct ParticleBurst {
  float time = 0;
  int count = 0;
};

template <>
struct FieldCodec<ParticleBurst> {
  static bool Load(const Json& j, ParticleBurst& out, LoadContext& ctx);
  static Json Dump(const ParticleBurst& v, const DumpContext&) {
    return Json{{"time", v.time}, {"count", v.count}};
  }
  static void Remap(ParticleBurst&, const CloneMap&) {}
};

struct Particle {
  Vector3 position;  // world space
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color;
};

class ParticleSystem : public Component {
 public:
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float startDelay = 0;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::White();
  float gravityModifier = 0;
  float emissionRate = 10;
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  std::string shape = "cone";
  float shapeAngle = 25;
  float shapeRadius = 1;
  int seed = 1;

  // Starts the effect from time 0 (child effects too, by default); particles alive stay.
  void Play(bool withChildren = true);
  // Ends the emission; with `clear` the particles alive go too.
  void Stop(bool withChildren = true, bool clear = false);
  void Clear();
  // Emits `count` particles now, playing or not.
  void Emit(int count);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& Particles() const { return particles_; }

  // Moves the effect on by `dt` seconds (the late phase calls it with the frame's time).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

  static void Describe(ClassBuilder<ParticleSystem>& c);

  // Play() and Stop() with their defaults, as named operations for content bindings.
  void PlayAll();
  void StopAll();

 private:
  void EmitOne();
  std::vector<ParticleSystem*> WithChildren(bool withChildren);

  std::vector<Particle> particles_;
  RandomGenerator random_;
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0;  // time into the current cycle, after the start delay
  float delayLeft_ = 0;
  float emitCarry_ = 0;  // fractional particles owed by the emission rate
  size_t nextBurst_ = 0;
  int particleCount_ = 0;  // mirrors particles_.size() for the dump
};

}  // namespace platform
