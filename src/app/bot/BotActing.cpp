// What the level bot does: one frame's play, aiming, walking and taking cover.
#include "app/bot/Bot.h"
#include "app/bot/BotTuning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "core/SavedProgress.h"
#include "platform/automation/Paths.h"
#include "platform/core/FloatMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Text.h"

namespace barrage::bot {

using platform::GameObject;
using platform::Handle;
using platform::Physics;
using platform::QueryTriggers;
using platform::RaycastHit;
using platform::Vector2;
using platform::Vector3;

// --- acting ---

Vector3 Bot::Around(const Vector3& point) const {
  // Eight places on a circle round the point, a new one every two seconds.
  static constexpr float kCircle[8][2] = {{0, 1},  {0.7f, 0.7f},   {1, 0},  {0.7f, -0.7f},
                                          {0, -1}, {-0.7f, -0.7f}, {-1, 0}, {-0.7f, 0.7f}};
  const auto& d = kCircle[(world_.FrameCount() / 120) % 8];
  return point + Vector3(d[0], 0, d[1]) * kLookAround;
}

Vector3 Bot::Predict(const Target& t) const {
  const GameObject* body = BodyOf(*t.root.Get());
  for (const auto& [h, p] : lastSeen_)
    if (h.Get() == body) return t.point + (body->Position() - p) * 2.0f;  // two frames ahead
  return t.point;
}

bool Bot::Aim(const Vector3& point, float& error) {
  const GameObject* eye = FindPath(world_, "Player/MainCamera");
  if (!eye) return false;
  const Vector3 forward = eye->Forward();
  const Vector3 want = point - eye->Position();
  const float yaw = YawOf(forward), pitch = PitchOf(forward);
  // Learn how far a pixel of drag turns the view from the last drag (the laser slows it).
  const float turned = platform::math::DeltaAngle(lastYaw_, yaw);
  if (std::fabs(lastDragX_) >= 3) {
    const float measured = turned / lastDragX_;
    if (measured > 0.02f && measured < 2)
      degreesPerPixel_ = degreesPerPixel_ * 0.6f + measured * 0.4f;
    // Drags that turn nothing: the finger's press went astray (something sat over the panel
    // as it went down). Lift it and press again.
    deadDrags_ = std::fabs(turned) < 1e-3f ? deadDrags_ + 1 : 0;
    if (deadDrags_ >= kDeadDrags) {
      hands_.LiftAim();
      deadDrags_ = 0;
    }
  }
  // Straight overhead the heading does not matter (and swings wildly): only look up.
  const float dYaw =
      PitchOf(want) > kOverhead ? 0.0f : platform::math::DeltaAngle(yaw, YawOf(want));
  const float dPitch = PitchOf(want) - pitch;
  const float px = std::clamp(dYaw / degreesPerPixel_, -kMaxDrag, kMaxDrag);
  const float py = std::clamp(dPitch / degreesPerPixel_, -kMaxDrag, kMaxDrag);
  hands_.Drag(px, py);
  lastDragX_ = px;
  lastYaw_ = yaw;
  const float leftYaw = dYaw - px * degreesPerPixel_, leftPitch = dPitch - py * degreesPerPixel_;
  error = std::sqrt(leftYaw * leftYaw + leftPitch * leftPitch);
  // The view this frame's drag gives, which the shots of this frame follow.
  const float nextPitch = std::clamp(pitch + py * degreesPerPixel_, -80.0f, 90.0f);
  nextForward_ =
      platform::Quaternion::Euler(-nextPitch, yaw + px * degreesPerPixel_, 0) * Vector3::Forward();
  return true;
}

void Bot::Steer(const Vector3& direction) {
  const GameObject* body = FindPath(world_, "Player");
  if (!body) return;
  const Vector3 flat = Vector3(direction.x, 0, direction.z);
  if (flat.SqrMagnitude() < 1e-6f) return hands_.Walk(Vector2{0, 0});
  const Vector3 d = flat.Normalized();
  hands_.Walk(Vector2{Vector3::Dot(d, body->Right()), Vector3::Dot(d, body->Forward())});
}

void Bot::WalkTo(const Vector3& goal, bool keepMoving, float reached) {
  const GameObject* body = FindPath(world_, "Player");
  if (!body) return;
  const Vector3 me = body->Position();
  const double now = world_.GameTime();
  // A walk that begins now (not carried on from the last frame) starts the stuck check afresh.
  if (world_.FrameCount() - lastWalkFrame_ > 2) {
    progressFrom_ = me;
    progressTime_ = now;
  }
  lastWalkFrame_ = world_.FrameCount();
  if (now < unstickUntil_) return Steer(unstickDirection_);
  if (Flat(me, goal) < reached && !keepMoving) {
    // Standing still is no lack of progress: the stuck check starts again from here.
    progressFrom_ = me;
    progressTime_ = now;
    return hands_.Walk(Vector2{0, 0});
  }
  if (path_.empty() || now - pathTime_ > kReplanEvery || Flat(goal, pathGoal_) > 4) {
    path_ = nav_.Path(me, goal);
    pathGoal_ = goal;
    pathTime_ = now;
  }
  while (path_.size() > 1 && Flat(me, path_.front()) < kWaypointReached) path_.erase(path_.begin());
  const Vector3 next = path_.empty() ? goal : path_.front();
  // Stuck against something the map does not know of: side-step for a moment.
  if (Flat(me, progressFrom_) > 2) {
    progressFrom_ = me;
    progressTime_ = now;
  } else if (now - progressTime_ > kStuckAfter) {
    const Vector3 to = next - me;
    const bool left = (world_.FrameCount() / 60) % 2 == 0;
    unstickDirection_ = left ? Vector3(-to.z, 0, to.x) : Vector3(to.z, 0, -to.x);
    unstickUntil_ = now + 0.6;
    progressTime_ = now;
    path_.clear();
    return Steer(unstickDirection_);
  }
  Vector3 way = next - me;
  if (underFire_) {
    // Weave across the line of fire: 40 degrees to one side, then the other.
    const bool left = (world_.FrameCount() / 45) % 2 == 0;
    const Vector3 side = left ? Vector3(-way.z, 0, way.x) : Vector3(way.z, 0, -way.x);
    way = way.Normalized() + side.Normalized() * 0.84f;
  }
  Steer(way);
}

void Bot::Play() {
  CountFromScreen();
  // Nothing to see while the screen is still covered, then a moment to take in the level.
  if (FindPath(world_, "Canvas/BackPanel")) coverLifted_ = world_.GameTime();
  if (world_.GameTime() - coverLifted_ < kFirstLook) return;
  const GameObject* body = FindPath(world_, "Player");
  const GameObject* eye = FindPath(world_, "Player/MainCamera");
  if (!body || !eye) return;
  const Vector3 me = body->Position();
  const Threats threats = AssessThreats();
  const std::vector<Target> targets = Targets();
  const Target* best = ChooseTarget(targets, threats, eye->Position());
  AimAndFire(best, *body, eye->Position());
  if (Evade(threats, me)) return;
  // Space ships see it: it presses on, weaving as it walks, and shoots those that come near.
  underFire_ = threats.ships;
  if ((!best || Info(best->kind).weight <= 1.5f) && CollectPickup(me)) return;
  Approach(targets, best, me, eye->Position(), threats.ships);
}

const Bot::Target* Bot::ChooseTarget(const std::vector<Target>& targets, const Threats& threats,
                                     const Vector3& eye) const {
  // One whose beam has caught the player, else the best one in sight.
  const Target* best = nullptr;
  float bestScore = 0;
  for (const Target& t : targets) {
    const float distance = Vector3::Distance(t.point, eye);
    const KindInfo& info = Info(t.kind);
    const bool caughtBy = threats.beam && InTree(threats.beamUfo.Get(), t.root.Get());
    if (!caughtBy && (distance > info.reach || !CanSee(t))) continue;
    // Whatever can end the level at once comes first: a UFO whose beam is on, then helicopters
    // (they bomb and fire), then UFOs; the rest by distance, weighed by kind.
    const float tier = caughtBy ? 0 : t.kind == "helicopter" ? 1 : t.kind == "ufo" ? 2 : 3;
    // The one it is already shooting keeps its place unless another is clearly better.
    const float keep = t.root == aimedAt_ ? kKeepTarget : 1.0f;
    const float score = tier * 1e6f + distance / info.weight * keep;
    if (!best || score < bestScore) {
      best = &t;
      bestScore = score;
    }
  }
  return best;
}

void Bot::AimAndFire(const Target* best, const GameObject& body, const Vector3& eye) {
  const double now = world_.GameTime();
  bool fire = false;
  if (best) {
    float error = 0;
    const Vector3 point = Predict(*best);
    if (Aim(point, error)) {
      const float distance = Vector3::Distance(point, eye);
      const float tolerance = std::clamp(150.0f / std::max(distance, 1.0f), 1.0f, 6.0f);
      const bool aimed = error < tolerance;
      fire = aimed && SafeToFire(nextForward_);
      // On target but a shot could reach a nuclear drum: look for another side to shoot from.
      if (!aimed || fire) unsafeSince_ = now;
    }
    aimedAt_ = best->root;
  } else {
    aimedAt_ = nullptr;
    unsafeSince_ = now;
    float error = 0;
    // Look where it walks, level with the ground.
    const Vector3 ahead = path_.empty() ? eye + body.Forward() * 10 : path_.front();
    Aim(Vector3(ahead.x, eye.y, ahead.z), error);
  }
  // A press that brings no shot (the gun was not in hand yet, or is empty) is lifted and tried
  // again, as a player would.
  if (fire && !hands_.Firing()) fireSince_ = now;
  if (fire && hands_.Firing() && now - fireSince_ > 0.8 && now - lastShot_ > 0.8) {
    fire = false;
    fireSince_ = now;
  }
  hands_.Fire(fire);
}

bool Bot::Evade(const Threats& threats, const Vector3& me) {
  const double now = world_.GameTime();
  // Under a roof where the body stands (the map's cells are coarser than a roof's edge).
  RaycastHit overhead;
  const bool roofed = Physics::Raycast(me + Vector3(0, 1.2f, 0), Vector3::Up(), overhead, 80,
                                       Physics::kDefaultRaycastLayers, QueryTriggers::Ignore);
  const bool underGlass =
      roofed && overhead.gameObject && overhead.gameObject->Layer() == kGlassLayer;
  if (threats.rocket) {
    Steer(me - threats.rocketBurst);
    return true;
  }
  if (threats.beam) {
    hands_.Walk(Vector2{0, 0});
    return true;
  }
  if (threats.helicopterFire || now < coverUntil_) {
    if (threats.helicopterFire && now - coverSearched_ > kCoverSearchEvery) {
      coverSearched_ = now;
      // Cover that hides the whole body wherever in the cell it stands.
      // With UFOs about, only cover under glass will do.
      const int cover = nav_.Nearest(me, 90, [&](int cell) {
        if (threats.ufos && !nav_.At(cell).glassRoof) return false;
        const Vector3 c = nav_.CentreOf(cell);
        for (const Vector3 d : kBodyPoints)
          for (const FiringPoint& p : threats.firingPoints)
            if (FiresOn(p, c + d)) return false;
        return true;
      });
      if (cover >= 0)
        coverGoal_ = nav_.CentreOf(cover);
      else if (threats.ufos)
        coverUntil_ = -1;  // nowhere better than the glass it is under
      if (cover >= 0 || !threats.ufos) coverUntil_ = now + 2.5;
    }
    if (now < coverUntil_) {
      WalkTo(coverGoal_, false, kCoverReached);
      return true;
    }
  }
  if (threats.ufos) {
    ShelterFromUfos(me, roofed, underGlass);
    return true;
  }
  return false;
}

void Bot::ShelterFromUfos(const Vector3& me, bool roofed, bool underGlass) {
  // A cell well inside a glass roof: the gun's kick does not push the body out from under it.
  auto deepGlass = [&](int cell) {
    const Vector3 c = nav_.CentreOf(cell);
    for (const Vector3 d : {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(-3, 0, 0), Vector3(0, 0, 3),
                            Vector3(0, 0, -3)}) {
      const int near = nav_.CellAt(c + d);
      if (near < 0 || !nav_.At(near).glassRoof) return false;
    }
    return true;
  };
  if (underGlass) {
    const int here = nav_.CellAt(me);
    if (here >= 0 && deepGlass(here)) return hands_.Walk(Vector2{0, 0});  // shoot them from here
    const int inside = nav_.Nearest(me, 40, deepGlass);
    if (inside >= 0)
      return Steer(nav_.CentreOf(inside) - me);  // straight: it is under the same roof
    return hands_.Walk(Vector2{0, 0});
  }
  int shelter = nav_.Nearest(me, 400, deepGlass);
  if (shelter < 0)
    shelter = nav_.Nearest(me, 400, [&](int cell) { return nav_.At(cell).glassRoof; });
  if (shelter < 0) shelter = nav_.Nearest(me, 400, [&](int cell) { return nav_.At(cell).roof; });
  if (shelter >= 0 && !(roofed && !nav_.At(shelter).glassRoof))
    return WalkTo(nav_.CentreOf(shelter), false, kCoverReached);
  // No roof to reach: never stand still in the open.
  Steer(Around(me) - me);
}

bool Bot::CollectPickup(const Vector3& me) {
  const double now = world_.GameTime();
  for (const GameObject* root : world_.Roots()) {
    if ((root->Name() != "PickupGold(Clone)" && root->Name() != "PickupFire(Clone)") ||
        Flat(root->Position(), me) > kPickupReach || !nav_.OnGround(root->Position()))
      continue;
    // One it cannot get to in a few seconds (on top of something) is left alone.
    if (pickup_.Get() != root) {
      if (std::any_of(givenUp_.begin(), givenUp_.end(),
                      [root](const Handle<GameObject>& h) { return h.Get() == root; }))
        continue;
      pickup_ = root;
      pickupSince_ = now;
    } else if (now - pickupSince_ > kPickupPatience) {
      givenUp_.emplace_back(root);
      pickup_ = nullptr;
      continue;
    }
    Steer(root->Position() - me);
    return true;
  }
  return false;
}

void Bot::Approach(const std::vector<Target>& targets, const Target* best, const Vector3& me,
                   const Vector3& eye, bool underShipFire) {
  const double now = world_.GameTime();
  // Shooting a space ship is no reason to stop: go on to the nearest target meanwhile.
  const Target* nearest = nullptr;
  for (const Target& t : targets)
    if (t.counted && (!nearest || Flat(t.point, me) < Flat(nearest->point, me))) nearest = &t;
  if (best && !best->counted && nearest && Flat(nearest->point, me) > kCloseBy)
    return WalkTo(nearest->point, false, kCloseBy - 1);
  if (best) {
    const float distance = Vector3::Distance(best->point, me);
    if (now - unsafeSince_ > kUnsafePatience) return WalkTo(Around(best->point), false);
    // Shots start three units in front of the eye: one pressed against the target misses it.
    if (Vector3::Distance(best->point, eye) < kPointBlank)
      return WalkTo(Around(best->point), false);
    if (underShipFire) {
      // Under fire: keep moving across the line of fire.
      const Vector3 to = best->point - me;
      const bool left = (world_.FrameCount() / 90) % 2 == 0;
      return Steer(left ? Vector3(-to.z, 0, to.x) : Vector3(to.z, 0, -to.x));
    }
    if (distance > Info(best->kind).reach * 0.5f && best->counted)
      return WalkTo(best->point, false, kCloseBy + 2);
    return hands_.Walk(Vector2{0, 0});
  }
  // Nothing in sight: walk to the nearest counted target.
  if (nearest && Flat(nearest->point, me) > kCloseBy)
    return WalkTo(nearest->point, false, kCloseBy - 1);
  // Close by but hidden (under a crate, behind a rock): look from around it.
  if (nearest) return WalkTo(Around(nearest->point), false);
  hands_.Walk(Vector2{0, 0});
}

}  // namespace barrage::bot
