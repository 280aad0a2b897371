// Particle effects: emission over a cycle, bursts, motion, ageing, and whether the effect runs.
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/content/JsonReader.h"
#include "platform/core/FloatMath.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace platform {

namespace {
// Runs a particle effect as a small simulation stepped once a frame. Play resets the clock, the
// delay and the burst index; LateUpdate then passes the frame time to Simulate, which emits,
// moves, ages and removes particles. Playing and emitting are separate flags: emission can be over
// while the effect still plays out its last particles. New particles come from EmitOne, which
// enforces the cap and draws from the effect's own generator. Methods that change the particle
// list must refresh particleCount_ afterwards, because the dump reads that copy.
constexpr float kGravity = -9.81f;
// Shortest cycle Simulate works with. A cycle of 0 would give steps of 0, and its emission loop
// would never use up the remaining time.
constexpr float kMinDuration = 0.01f;
}  // namespace

// A count of 0 is accepted and emits nothing.
bool FieldCodec<ParticleBurst>::Load(const Json& j, ParticleBurst& out, LoadContext& ctx) {
  JsonReader r(j, ctx, {"time", "count"});
  if (!r.Number("time", out.time, 0, 1e6f) || !r.Required("count", out.count)) return false;
  if (out.count < 0) return ctx.FailAt("count", "a burst cannot emit a negative count");
  return true;
}

std::vector<ParticleSystem*> ParticleSystem::WithChildren(bool withChildren) {
  if (!withChildren) return {this};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(false);
}

// Particles alive and the random generator are left alone, so a replay continues the random
// sequence instead of repeating it.
void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : WithChildren(withChildren)) {
    p->playing_ = true;
    p->emitting_ = true;
    p->time_ = 0;
    p->delayLeft_ = std::max(0.0f, p->startDelay);
    p->emitCarry_ = 0;
    p->nextBurst_ = 0;
    // Simulate walks the bursts with one index that only moves forward within a cycle, so they
    // must be in time order. The stable sort keeps bursts of equal time in their content order.
    std::stable_sort(
        p->bursts.begin(), p->bursts.end(),
        [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  }
}

// Leaves time_ as it was. Simulate still moves and ages the remaining particles, since that part
// does not depend on playing_.
void ParticleSystem::Stop(bool withChildren, bool clear) {
  for (ParticleSystem* p : WithChildren(withChildren)) {
    p->playing_ = false;
    p->emitting_ = false;
    if (clear) p->Clear();
  }
}

void ParticleSystem::Clear() {
  particles_.clear();
  particleCount_ = 0;
}

// Works under the same cap as normal emission, so fewer than `count` may appear; zero or a
// negative count adds none.
void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
  particleCount_ = particleCount();
}

void ParticleSystem::EmitOne() {
  // At the cap the particle is dropped, not queued, and no random number is drawn. The signed
  // comparison makes a negative maxParticles emit nothing.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  const GameObject* o = gameObject();
  const Quaternion rot = o->Rotation();
  Vector3 offset, direction = Vector3::Forward();
  if (shape == "sphere") {
    offset = random_.InsideUnitSphere() * shapeRadius;
    // A point at the centre, as with shapeRadius 0, has no outward direction, so it goes up along
    // the object's own y.
    direction = offset.SqrMagnitude() > 1e-12f ? offset.Normalized() : Vector3::Up();
  } else if (shape == "cone") {
    const Vector2 disc = random_.InsideUnitCircle();
    offset = Vector3{disc.x, disc.y, 0} * shapeRadius;
    // A direction within shapeAngle of +z, leaning outwards with the point's place on the disc.
    const float tilt = Tan(std::clamp(shapeAngle, 0.0f, 89.0f) * kDeg2Rad);
    // A point on the rim leans by the full angle and one in the middle goes straight ahead: at 25
    // degrees tilt is about 0.47. The clamp to 89 keeps the tangent finite.
    direction = Vector3{disc.x * tilt, disc.y * tilt, 1}.Normalized();
  }
  Particle p;
  // Position and velocity are fixed in world space at birth, so later moves of the object do not
  // carry the particle along.
  p.position = o->Position() + rot * offset;
  p.velocity = rot * direction * startSpeed;
  p.lifetime = std::max(1e-3f, startLifetime);
  p.size = startSize;
  p.color = startColor;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  float remaining = dt;
  // The delay uses up its share of the step and the rest emits: with 0.2 s left and dt 0.5,
  // emission gets 0.3 s.
  if (playing_ && delayLeft_ > 0) {
    const float used = std::min(delayLeft_, remaining);
    delayLeft_ -= used;
    remaining -= used;
  }
  const float cycle = std::max(kMinDuration, duration);
  while (emitting_ && remaining > 0) {
    // Cuts the step at the end of the cycle, so a long frame can run through several cycles
    // without losing bursts.
    const float step = std::min(remaining, cycle - time_);
    // The fraction is carried over, or low rates would never emit: at 10 a second and 0.016 s
    // frames each frame owes 0.16, and the seventh reaches 1.12, emits one and keeps 0.12.
    emitCarry_ += std::max(0.0f, emissionRate) * step;
    const int due = static_cast<int>(std::floor(emitCarry_));
    emitCarry_ -= static_cast<float>(due);
    for (int i = 0; i < due; ++i) EmitOne();
    // The window includes its start and excludes its end, so a burst on the border between two
    // steps fires once, in the later one.
    while (nextBurst_ < bursts.size() && bursts[nextBurst_].time < time_ + step) {
      // A burst whose time has already passed is stepped over without emitting.
      if (bursts[nextBurst_].time >= time_)
        for (int i = 0; i < bursts[nextBurst_].count; ++i) EmitOne();
      ++nextBurst_;
    }
    time_ += step;
    remaining -= step;
    // The tolerance covers rounding in the summed time, which could otherwise leave a tiny extra
    // step.
    if (time_ >= cycle - 1e-6f) {
      if (loop) {
        time_ = 0;
        nextBurst_ = 0;
      } else {
        time_ = cycle;
        emitting_ = false;
      }
    }
  }
  const Vector3 gravity{0, kGravity * gravityModifier, 0};
  // Covers particles born in this call too, and they get the whole dt. Velocity changes before
  // position, so gravity already acts on the first move.
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  // Must follow the removal above, so that the effect ends in the same step as its last particle.
  // A looping effect keeps emitting_ set and does not end here.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
  particleCount_ = particleCount();
}

void ParticleSystem::Awake() {
  random_.Seed(static_cast<uint64_t>(seed));
}

void ParticleSystem::OnEnable() {
  // Starts this effect alone, without its children.
  if (playOnAwake) Play(false);
}

void ParticleSystem::LateUpdate() {
  Simulate(static_cast<float>(GetWorld().DeltaTime()));
}

// Operations take methods without parameters, and a pointer to Play or Stop would not carry their
// default arguments; PlayAll and StopAll fill them in.
void ParticleSystem::Describe(ClassBuilder<ParticleSystem>& c) {
  c.Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startDelay", &ParticleSystem::startDelay)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("shape", &ParticleSystem::shape)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("seed", &ParticleSystem::seed)
      .State("playing", &ParticleSystem::playing_)
      .State("emitting", &ParticleSystem::emitting_)
      .State("time", &ParticleSystem::time_)
      .State("particleCount", &ParticleSystem::particleCount_)
      .Operation("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::PlayAll))
      .Operation("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::StopAll));
}

void ParticleSystem::PlayAll() {
  Play(true);
}
void ParticleSystem::StopAll() {
  Stop(true, false);
}

}  // namespace platform
