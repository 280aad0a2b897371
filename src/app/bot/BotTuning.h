// The bot's tuning (what rays meet, how far it looks, how it shoots safely, walks and weighs its
// targets) and the small pieces of geometry and screen reading its three parts share: the run
// (Bot.cpp), looking (BotLooking.cpp) and acting (BotActing.cpp).
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/FloatMath.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Text.h"

namespace barrage::bot {

using platform::GameObject;
using platform::Vector3;

// What rays meet.
constexpr int32_t kWeaponLayers =
    ~((1 << 4) | (1 << 10));                     // the weapons' rays pass layers 4 and 10
constexpr int32_t kBelowHelicopter = ~(1 << 4);  // a helicopter's drop ray passes layer 4
constexpr int kGlassLayer = 10;                  // roofs and panes the weapons shoot through
// Looking and aiming.
constexpr double kFirstLook = 0.25;  // seconds to take in a level once its cover lifts
constexpr float kFogSight = 0.9f;    // what lies this far into the fog's end still shows
constexpr float kClearSight = 2000;
constexpr float kMaxDrag = 12;       // pixels of drag a frame: about 230 degrees a second
constexpr int kDeadDrags = 4;        // drags in a row that turn nothing: the finger is lifted
constexpr float kOverhead = 84;      // degrees up past which the heading is left as it is
constexpr float kKeepTarget = 0.7f;  // the target in hand counts this much nearer than it is
// Shooting safely.
constexpr float kSpread = 0.9f;      // the Gatling gun's bullets leave up to 0.7 off the sight line
constexpr float kMuzzle = 3;         // shots start this far in front of the eye
constexpr float kPointBlank = 4.5f;  // nearer than this, back off before shooting
constexpr float kDrumReach = 75;     // a drum's blast (70) and a margin
constexpr float kCarReach = 55;      // a car's blast (50) and a margin
constexpr float kBehindTarget = 8;   // how far past a target a pushed box or a stray shot goes
constexpr float kNuclearClearance = 1.7f;
constexpr double kUnsafePatience = 0.6;  // on target but unsafe this long: shoot from elsewhere
// Threats.
constexpr float kRocketReach = 58;  // a rocket's blast (50) and a margin
constexpr float kBehindHelicopter =
    -0.25f;                        // cosine of the turn past which a helicopter fires (~105)
constexpr float kShipRange = 600;  // a ship sees 1000 far; its bolts are wild past this
constexpr double kCoverSearchEvery = 0.25;
// Points of a body standing anywhere in a map cell, from its centre on the ground.
const Vector3 kBodyPoints[] = {{0, 1, 0},     {0, 2, 0},    {0.8f, 1, 0},
                               {-0.8f, 1, 0}, {0, 1, 0.8f}, {0, 1, -0.8f}};
// Walking.
constexpr float kWaypointReached = 1.5f;
constexpr float kCoverReached = 0.5f;
constexpr float kCloseBy = 6;  // nearer than this, a hidden target is looked at from around it
constexpr float kLookAround = 9;
constexpr double kReplanEvery = 1.0;
constexpr double kStuckAfter = 1.2;
constexpr float kPickupReach = 30;
constexpr double kPickupPatience = 4;  // a pickup out of reach this long is left alone
constexpr float kFullArmour = 100;

inline float YawOf(const Vector3& d) {
  return platform::Atan2(d.x, d.z) * platform::kRad2Deg;
}
inline float PitchOf(const Vector3& d) {
  return platform::Atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * platform::kRad2Deg;
}
inline float Flat(const Vector3& a, const Vector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}
inline bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

// A whole number shown on a label ("9,999" reads 9999); nullopt for any other text.
inline std::optional<long long> NumberOn(const std::string& text) {
  long long n = 0;
  bool digits = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      n = n * 10 + (c - '0');
      digits = true;
    } else if (c != ',') {
      return std::nullopt;
    }
  }
  return digits ? std::optional<long long>(n) : std::nullopt;
}

inline std::string TextOf(const GameObject* o) {
  const auto* label = o ? o->GetComponent<platform::Text>() : nullptr;
  return label ? label->text : std::string();
}

// How much a kind of target matters and how far off the bot engages it.
struct KindInfo {
  const char* kind;
  float weight;  // a nearer target wins unless another's weight makes up the distance
  float reach;   // engaged from at most this far
};
constexpr KindInfo kKinds[] = {
    {"box", 1, 80},         {"drum", 1, 80},         {"car", 1.5f, 160},
    {"tractor", 1.5f, 160}, {"helicopter", 20, 700}, {"ufo", 4, 400},
    {"ship", 2.5f, 450},    {"mothership", 8, 900},  {"other", 1, 120},
};
inline const KindInfo& Info(const std::string& kind) {
  for (const KindInfo& k : kKinds)
    if (kind == k.kind) return k;
  return kKinds[sizeof kKinds / sizeof kKinds[0] - 1];
}

inline std::string KindOf(const GameObject& root, const GameObject& body) {
  const std::string& name = body.Name();
  if (name == "ufo_1") return "ufo";
  if (name == "Helicopters") return "helicopter";
  if (name == "UFO") return "mothership";
  if (name == "SpaceShip(Clone)") return "ship";
  if (name == "Car") return "car";
  if (name == "tractor") return "tractor";
  if (root.CompareTag("Drums")) return "drum";
  if (root.CompareTag("WoodenBox")) return "box";
  return "other";
}

// Where a target is: its first active object with a collider, depth first.
inline const GameObject* BodyOf(const GameObject& root) {
  std::vector<const GameObject*> open{&root};
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    if (!o->ActiveInHierarchy()) continue;
    if (const auto* c = o->GetComponent<platform::Collider>(); c && c->Enabled()) return o;
    for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) open.push_back(*it);
  }
  return &root;
}

}  // namespace barrage::bot
