// What the level bot looks at: its targets, the threats to it, and what a shot would hit.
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
using platform::Vector3;

// --- looking ---

bool Bot::InTree(const GameObject* o, const GameObject* root) const {
  for (; o; o = o->Parent())
    if (o == root) return true;
  return false;
}

std::vector<Bot::Target> Bot::Targets() const {
  std::vector<Target> out;
  const GameObject* level = level_.Get();
  const GameObject* counted = level ? level->Find("DynamicObjects") : nullptr;
  if (counted)
    for (GameObject* root : counted->Children()) {
      if (root->IsMarkedForRemoval()) continue;
      const GameObject* body = BodyOf(*root);
      out.push_back({root, body->Position(), KindOf(*root, *body), true});
    }
  // Space ships are not counted but fire back.
  std::vector<const GameObject*> open;
  if (level) open.push_back(level);
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    if (o->Name() == "SpaceShip(Clone)") {
      if (o->GetComponent<platform::Collider>()) out.push_back({o, o->Position(), "ship", false});
      continue;
    }
    if (o == counted) continue;
    for (const GameObject* c : o->Children()) open.push_back(c);
  }
  return out;
}

bool Bot::Blocked(const Vector3& from, const Vector3& to) const {
  // Something other than the player's own body stands between the two points.
  Vector3 start = from;
  for (int tries = 0; tries < 3; ++tries) {
    const Vector3 way = to - start;
    const float length = way.Magnitude() - 0.8f;
    RaycastHit hit;
    if (length <= 0 || !Physics::Raycast(start, way, hit, length)) return false;
    if (!hit.gameObject || !hit.gameObject->CompareTag("Player")) return true;
    start = hit.point + way.Normalized() * 1.2f;
  }
  return false;
}

bool Bot::FiresOn(const FiringPoint& p, const Vector3& body) const {
  const Vector3 toBody = body - p.at;
  const float behind = Vector3::Dot(p.heading, Vector3(toBody.x, 0, toBody.z).Normalized());
  return behind < kBehindHelicopter && !Blocked(p.at, body);
}

bool Bot::CanSee(const Target& t) const {
  const GameObject* eye = FindPath(world_, "Player/MainCamera");
  if (!eye || !t.root) return false;
  const Vector3 from = eye->Position();
  const Vector3 to = t.point - from;
  if (to.Magnitude() > sight_) return false;  // lost in the fog
  RaycastHit hit;
  if (!Physics::Raycast(from, to, hit, to.Magnitude() + 6, kWeaponLayers)) return false;
  return hit.gameObject && InTree(hit.gameObject.Get(), t.root.Get());
}

bool Bot::DangerousToHit(const GameObject* o) const {
  if (!o || nuclear_.empty()) return false;
  for (const GameObject* p = o; p; p = p->Parent())
    if (p->Name() == "DrumsNuclear") return true;
  // A drum or a car whose blast reaches a nuclear drum, directly or through other drums.
  std::vector<Vector3> hot = nuclear_;
  std::vector<std::pair<const GameObject*, float>> blasts;
  std::vector<const GameObject*> open(world_.Roots().begin(), world_.Roots().end());
  while (!open.empty()) {
    const GameObject* x = open.back();
    open.pop_back();
    for (const GameObject* c : x->Children()) open.push_back(c);
    if (x->Name() == "DrumsNuclear" || !x->ActiveInHierarchy()) continue;
    if (x->CompareTag("Drums"))
      blasts.emplace_back(x, kDrumReach);
    else if (x->Name() == "Car" || x->Name() == "tractor")
      blasts.emplace_back(x, kCarReach);
  }
  std::vector<bool> isHot(blasts.size(), false);
  for (bool grew = true; grew;) {
    grew = false;
    for (size_t i = 0; i < blasts.size(); ++i) {
      if (isHot[i]) continue;
      for (const Vector3& h : hot)
        if (Vector3::Distance(blasts[i].first->Position(), h) < blasts[i].second) {
          isHot[i] = grew = true;
          hot.push_back(blasts[i].first->Position());
          break;
        }
    }
  }
  for (size_t i = 0; i < blasts.size(); ++i)
    if (isHot[i] && InTree(o, blasts[i].first)) return true;
  return false;
}

bool Bot::SafeToFire(const Vector3& forward) const {
  const GameObject* eye = FindPath(world_, "Player/MainCamera");
  if (!eye) return false;
  const Vector3 right = Vector3::Cross(Vector3::Up(), forward).Normalized();
  const Vector3 up = Vector3::Cross(forward, right).Normalized();
  // The line of fire keeps clear of every nuclear drum up to a little past what it meets: the
  // spread, a pushed box or the ground's slope may bring the next bullets that close.
  RaycastHit first;
  const Vector3 muzzle = eye->Position() + forward * kMuzzle;
  const float reach = Physics::Raycast(muzzle, forward, first, 5000, kWeaponLayers)
                          ? first.distance + kBehindTarget
                          : 5000;
  for (const Vector3& n : nuclear_) {
    const float t = std::clamp(Vector3::Dot(n - muzzle, forward), 0.0f, reach);
    if (Vector3::Distance(muzzle + forward * t, n) < kNuclearClearance) return false;
  }
  // Every line a bullet may take, over the square the spread covers; and on each, what lies just
  // behind the thing it meets, which the next bullets meet once that thing breaks or is pushed.
  constexpr int kLines = 5;
  for (int i = 0; i < kLines; ++i)
    for (int j = 0; j < kLines; ++j) {
      const float ox = kSpread * (2.0f * static_cast<float>(i) / (kLines - 1) - 1);
      const float oy = kSpread * (2.0f * static_cast<float>(j) / (kLines - 1) - 1);
      const Vector3 from = eye->Position() + right * ox + up * oy + forward * kMuzzle;
      RaycastHit hit;
      if (!Physics::Raycast(from, forward, hit, 5000, kWeaponLayers)) continue;
      if (DangerousToHit(hit.gameObject.Get())) return false;
      RaycastHit behind;  // a ray starting inside what was met passes through it
      if (Physics::Raycast(hit.point + forward * 0.02f, forward, behind, kBehindTarget,
                           kWeaponLayers) &&
          DangerousToHit(behind.gameObject.Get()))
        return false;
    }
  return true;
}

Bot::Threats Bot::AssessThreats() const {
  Threats t;
  const GameObject* body = FindPath(world_, "Player");
  const GameObject* level = level_.Get();
  if (!body || !level) return t;
  const Vector3 me = body->Position();
  std::vector<const GameObject*> open{level};
  for (const GameObject* root : world_.Roots())
    if (root->Name() == "Rocket(Clone)") open.push_back(root);
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    for (const GameObject* c : o->Children()) open.push_back(c);
    if (!o->ActiveInHierarchy()) continue;
    const std::string& name = o->Name();
    if (name == "ufo_1" && o->GetComponent<platform::Collider>()) {
      t.ufos = true;
      if (const GameObject* beam = o->Find("Lightbeam"); beam && beam->ActiveSelf()) {
        t.beam = true;
        t.beamUfo = o;
      }
    } else if (name == "SpaceShip(Clone)" && o->GetComponent<platform::Collider>()) {
      // One that can see the player fires on it.
      if (Vector3::Distance(o->Position(), me) < kShipRange && !Blocked(o->Position(), me))
        t.ships = true;
    } else if (name == "Rocket(Clone)") {
      Vector3 before = o->Position();
      for (const auto& [h, p] : lastSeen_)
        if (h.Get() == o) before = p;
      const Vector3 v = (o->Position() - before) * 60.0f;
      // Where it will burst: the first thing on its way. Too near that, run from it.
      RaycastHit ahead;
      if (v.SqrMagnitude() > 1 &&
          Physics::Raycast(o->Position() + v.Normalized() * 1.0f, v, ahead, 2000,
                           Physics::kDefaultRaycastLayers, QueryTriggers::Ignore)) {
        const Vector3 burst = ahead.point;
        if (Vector3::Distance(burst, me) < kRocketReach) {
          t.rocket = true;
          t.rocketBurst = burst;
        }
      }
    } else if (name == "Helicopters" && o->GetComponent<platform::Collider>()) {
      Vector3 before = o->Position();
      for (const auto& [h, p] : lastSeen_)
        if (h.Get() == o) before = p;
      const Vector3 v = (o->Position() - before) * 60.0f;
      const Vector3 heading = Vector3(o->Forward().x, 0, o->Forward().z).Normalized();
      // Where it will be over nothing in the next seconds: from there it fires on what it sees
      // behind itself.
      for (const float ahead : {0.0f, 0.75f, 1.5f, 2.25f, 3.0f}) {
        const Vector3 at = o->Position() + v * ahead;
        if (Physics::Raycast(at - Vector3(0, 3, 0), Vector3::Down(), 3000, kBelowHelicopter))
          continue;
        t.firingPoints.push_back({at, heading});
        if (FiresOn(t.firingPoints.back(), me)) {
          t.helicopterFire = true;
        }
      }
    }
  }
  return t;
}

void Bot::LookAround() {
  std::vector<std::pair<Handle<GameObject>, Vector3>> seen;
  auto note = [&seen](GameObject* o) { seen.emplace_back(o, o->Position()); };
  std::vector<GameObject*> open;
  if (level_) open.push_back(level_.Get());
  while (!open.empty()) {
    GameObject* o = open.back();
    open.pop_back();
    for (GameObject* c : o->Children()) open.push_back(c);
    if (o->GetComponent<platform::Collider>() &&
        (o->CompareTag("GameController") || o->Name() == "SpaceShip(Clone)"))
      note(o);
  }
  for (GameObject* root : world_.Roots())
    if (root->Name() == "Rocket(Clone)") note(root);
  lastSeen_ = std::move(seen);
}

}  // namespace barrage::bot
