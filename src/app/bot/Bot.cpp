// The level bot: what it looks at, what it decides each frame, and its report per level.
//
// Sections: constants and geometry · the run (frames, levels, reports) · looking (targets,
// threats, what a shot would hit) · acting (aiming, walking, cover).
#include "app/bot/Bot.h"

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

// --- constants and geometry ---

namespace {
// What rays meet.
constexpr int32_t kWeaponLayers = ~((1 << 4) | (1 << 10));  // the weapons' rays pass layers 4 and 10
constexpr int32_t kBelowHelicopter = ~(1 << 4);             // a helicopter's drop ray passes layer 4
constexpr int kGlassLayer = 10;                              // roofs and panes the weapons shoot through
// Looking and aiming.
constexpr double kFirstLook = 0.25;   // seconds to take in a level once its cover lifts
constexpr float kFogSight = 0.9f;     // what lies this far into the fog's end still shows
constexpr float kClearSight = 2000;
constexpr float kMaxDrag = 12;        // pixels of drag a frame: about 230 degrees a second
constexpr int kDeadDrags = 4;         // drags in a row that turn nothing: the finger is lifted
constexpr float kOverhead = 84;       // degrees up past which the heading is left as it is
constexpr float kKeepTarget = 0.7f;   // the target in hand counts this much nearer than it is
// Shooting safely.
constexpr float kSpread = 0.9f;       // the Gatling gun's bullets leave up to 0.7 off the sight line
constexpr float kMuzzle = 3;          // shots start this far in front of the eye
constexpr float kPointBlank = 4.5f;   // nearer than this, back off before shooting
constexpr float kDrumReach = 75;      // a drum's blast (70) and a margin
constexpr float kCarReach = 55;       // a car's blast (50) and a margin
constexpr float kBehindTarget = 8;    // how far past a target a pushed box or a stray shot goes
constexpr float kNuclearClearance = 1.7f;
constexpr double kUnsafePatience = 0.6;  // on target but unsafe this long: shoot from elsewhere
// Threats.
constexpr float kRocketReach = 58;           // a rocket's blast (50) and a margin
constexpr float kBehindHelicopter = -0.25f;  // cosine of the turn past which a helicopter fires (~105)
constexpr float kShipRange = 600;            // a ship sees 1000 far; its bolts are wild past this
constexpr double kCoverSearchEvery = 0.25;
// Points of a body standing anywhere in a map cell, from its centre on the ground.
const Vector3 kBodyPoints[] = {{0, 1, 0}, {0, 2, 0}, {0.8f, 1, 0}, {-0.8f, 1, 0}, {0, 1, 0.8f}, {0, 1, -0.8f}};
// Walking.
constexpr float kWaypointReached = 1.5f;
constexpr float kCoverReached = 0.5f;
constexpr float kCloseBy = 6;         // nearer than this, a hidden target is looked at from around it
constexpr float kLookAround = 9;
constexpr double kReplanEvery = 1.0;
constexpr double kStuckAfter = 1.2;
constexpr float kPickupReach = 30;
constexpr double kPickupPatience = 4;  // a pickup out of reach this long is left alone
constexpr float kFullArmour = 100;

float YawOf(const Vector3& d) { return platform::Atan2(d.x, d.z) * platform::kRad2Deg; }
float PitchOf(const Vector3& d) {
  return platform::Atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * platform::kRad2Deg;
}
float Flat(const Vector3& a, const Vector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// A whole number shown on a label ("9,999" reads 9999); nullopt for any other text.
std::optional<long long> NumberOn(const std::string& text) {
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

std::string TextOf(const GameObject* o) {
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
    {"box", 1, 80},          {"drum", 1, 80},     {"car", 1.5f, 160},   {"tractor", 1.5f, 160},
    {"helicopter", 20, 700},  {"ufo", 4, 400},     {"ship", 2.5f, 450},  {"mothership", 8, 900},
    {"other", 1, 120},
};
const KindInfo& Info(const std::string& kind) {
  for (const KindInfo& k : kKinds)
    if (kind == k.kind) return k;
  return kKinds[sizeof kKinds / sizeof kKinds[0] - 1];
}

std::string KindOf(const GameObject& root, const GameObject& body) {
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
const GameObject* BodyOf(const GameObject& root) {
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
}  // namespace

// --- the run ---

Bot::Bot(platform::World& world, Options options, std::ostream& out)
    : world_(world), options_(options), out_(out), hands_(world) {
  world.AddFrameHook([this](platform::World& w) { OnFrame(w); });
}

void Bot::PrepareProfile(platform::PrefsStore& prefs, const Options& options) {
  prefs.Set(saved::kGuide, 1);
  if (options.level) prefs.Set(saved::kLv, *options.level - 1);
}

void Bot::OnFrame(platform::World& world) {
  if (finished_) return;
  GameObject* level = nullptr;
  for (GameObject* root : world.Roots())
    if (StartsWith(root->Name(), "Models") && root->Name().size() > 7 &&
        root->Name().compare(root->Name().size() - 7, 7, "(Clone)") == 0 && !root->IsMarkedForRemoval())
      level = root;
  if (level && level != level_.Get()) StartLevel(*level);

  if (GameObject* result = FindPath(world, "Canvas/ResultUI(Clone)")) {
    hands_.Walk(Vector2{0, 0});
    hands_.Fire(false);
    if (!reported_ && levelNumber_ > 0) {
      const GameObject* won = result->Find("Won");
      const GameObject* done = result->Find("Finished");
      const bool isWon = (won && won->ActiveSelf()) || (done && done->ActiveSelf());
      Report(isWon);
      const bool last = done && done->ActiveSelf();
      if (!isWon || last || options_.level) finished_ = true;
    }
    if (!finished_ && !nextPressed_)
      if (const GameObject* next = result->Find("Next")) nextPressed_ = hands_.Tap(*next);
    return;
  }
  if (level_) {
    Play();
    LookAround();
  }
}

void Bot::StartLevel(GameObject& level) {
  level_ = &level;
  hands_.NewScene();
  nav_.Build(level);
  reported_ = nextPressed_ = false;
  startTime_ = world_.GameTime();
  levelNumber_ = 0;
  const std::string lv = TextOf(FindPath(world_, "Canvas/Level"));
  if (StartsWith(lv, "Lv ")) levelNumber_ = static_cast<int>(NumberOn(lv.substr(3)).value_or(0));
  shots_ = 0;
  gold_ = 0;
  coverLifted_ = startTime_;
  armour_ = static_cast<int>(kFullArmour);
  counters_.clear();
  goldTextsSeen_.clear();
  lastSeen_.clear();
  path_.clear();
  pathTime_ = -100;
  progressFrom_ = Vector3::Zero();
  progressTime_ = startTime_;
  unstickUntil_ = coverUntil_ = -1;
  aimedAt_ = nullptr;
  pickup_ = nullptr;
  givenUp_.clear();
  unsafeSince_ = startTime_;
  coverSearched_ = -100;
  const platform::RenderSettings* air = platform::RenderSettings::Find(world_);
  sight_ = air && air->fog ? air->fogEndDistance * kFogSight : kClearSight;
  nuclear_.clear();
  std::vector<const GameObject*> open{&level};
  while (!open.empty()) {
    const GameObject* o = open.back();
    open.pop_back();
    for (const GameObject* c : o->Children()) open.push_back(c);
    if (o->Name() == "DrumsNuclear") nuclear_.push_back(o->Position());
  }
}

void Bot::Report(bool won) {
  reported_ = true;
  ++played_;
  if (won) ++won_;
  char line[160];
  std::snprintf(line, sizeof line, "level %d: %s in %.1f s, %lld shots, %d hits, %d gold", levelNumber_,
                won ? "won" : "lost", world_.GameTime() - startTime_, shots_,
                static_cast<int>(kFullArmour) - armour_, gold_);
  out_ << line << std::endl;
}

void Bot::CountFromScreen() {
  if (const auto left = NumberOn(TextOf(FindPath(world_, "Canvas/Armour/Count")))) armour_ = static_cast<int>(*left);
  // Shots: every fall of an ammunition counter on the weapon's panel.
  std::vector<std::pair<std::string, long long>> now;
  if (const GameObject* panels = FindPath(world_, "Canvas/WeaponsUIShowPos")) {
    std::vector<const GameObject*> open{panels};
    while (!open.empty()) {
      const GameObject* o = open.back();
      open.pop_back();
      for (const GameObject* c : o->Children()) open.push_back(c);
      if (const auto n = NumberOn(TextOf(o))) now.emplace_back(PathOf(o), *n);
    }
  }
  for (const auto& [path, n] : now)
    for (const auto& [before, m] : counters_)
      if (before == path && n < m) {
        shots_ += m - n;
        lastShot_ = world_.GameTime();
      }
  counters_ = std::move(now);
  // Gold: the floating "$ x 950" of every coin collected.
  if (const GameObject* canvas = FindPath(world_, "Canvas"))
    for (const GameObject* c : canvas->Children()) {
      if (c->Name() != "AddGoldsText(Clone)") continue;
      const bool seen = std::any_of(goldTextsSeen_.begin(), goldTextsSeen_.end(),
                                    [c](const Handle<GameObject>& h) { return h.Get() == c; });
      if (seen) continue;
      goldTextsSeen_.emplace_back(c);
      const std::string text = TextOf(c);
      if (StartsWith(text, "$ x ")) gold_ += static_cast<int>(NumberOn(text.substr(4)).value_or(0));
    }
  goldTextsSeen_.erase(std::remove_if(goldTextsSeen_.begin(), goldTextsSeen_.end(),
                                      [](const Handle<GameObject>& h) { return !h; }),
                       goldTextsSeen_.end());
}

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
    if (x->CompareTag("Drums")) blasts.emplace_back(x, kDrumReach);
    else if (x->Name() == "Car" || x->Name() == "tractor") blasts.emplace_back(x, kCarReach);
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
  const float reach = Physics::Raycast(muzzle, forward, first, 5000, kWeaponLayers) ? first.distance + kBehindTarget : 5000;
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
      if (Physics::Raycast(hit.point + forward * 0.02f, forward, behind, kBehindTarget, kWeaponLayers) &&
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
      if (Vector3::Distance(o->Position(), me) < kShipRange && !Blocked(o->Position(), me)) t.ships = true;
    } else if (name == "Rocket(Clone)") {
      Vector3 before = o->Position();
      for (const auto& [h, p] : lastSeen_)
        if (h.Get() == o) before = p;
      const Vector3 v = (o->Position() - before) * 60.0f;
      // Where it will burst: the first thing on its way. Too near that, run from it.
      RaycastHit ahead;
      if (v.SqrMagnitude() > 1 &&
          Physics::Raycast(o->Position() + v.Normalized() * 1.0f, v, ahead, 2000, Physics::kDefaultRaycastLayers,
                           QueryTriggers::Ignore)) {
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
        if (Physics::Raycast(at - Vector3(0, 3, 0), Vector3::Down(), 3000, kBelowHelicopter)) continue;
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

// --- acting ---

Vector3 Bot::Around(const Vector3& point) const {
  // Eight places on a circle round the point, a new one every two seconds.
  static constexpr float kCircle[8][2] = {{0, 1}, {0.7f, 0.7f}, {1, 0}, {0.7f, -0.7f},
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
    if (measured > 0.02f && measured < 2) degreesPerPixel_ = degreesPerPixel_ * 0.6f + measured * 0.4f;
    // Drags that turn nothing: the finger's press went astray (something sat over the panel
    // as it went down). Lift it and press again.
    deadDrags_ = std::fabs(turned) < 1e-3f ? deadDrags_ + 1 : 0;
    if (deadDrags_ >= kDeadDrags) {
      hands_.LiftAim();
      deadDrags_ = 0;
    }
  }
  // Straight overhead the heading does not matter (and swings wildly): only look up.
  const float dYaw = PitchOf(want) > kOverhead ? 0.0f : platform::math::DeltaAngle(yaw, YawOf(want));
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
  nextForward_ = platform::Quaternion::Euler(-nextPitch, yaw + px * degreesPerPixel_, 0) * Vector3::Forward();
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
  const double now = world_.GameTime();
  const Threats threats = AssessThreats();
  const std::vector<Target> targets = Targets();

  // The target: one whose beam has caught the player, else the best one in sight.
  const Target* best = nullptr;
  float bestScore = 0;
  for (const Target& t : targets) {
    const float distance = Vector3::Distance(t.point, eye->Position());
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

  // Aim and fire.
  bool fire = false;
  if (best) {
    float error = 0;
    const Vector3 point = Predict(*best);
    if (Aim(point, error)) {
      const float distance = Vector3::Distance(point, eye->Position());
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
    const Vector3 ahead = path_.empty() ? eye->Position() + body->Forward() * 10 : path_.front();
    Aim(Vector3(ahead.x, eye->Position().y, ahead.z), error);
  }
  // A press that brings no shot (the gun was not in hand yet, or is empty) is lifted and tried
  // again, as a player would.
  if (fire && !hands_.Firing()) fireSince_ = now;
  if (fire && hands_.Firing() && now - fireSince_ > 0.8 && now - lastShot_ > 0.8) {
    fire = false;
    fireSince_ = now;
  }
  hands_.Fire(fire);
  // Where to go.
  // Under a roof where the body stands (the map's cells are coarser than a roof's edge).
  RaycastHit overhead;
  const bool roofed = Physics::Raycast(me + Vector3(0, 1.2f, 0), Vector3::Up(), overhead, 80,
                                       Physics::kDefaultRaycastLayers, QueryTriggers::Ignore);
  const bool underGlass = roofed && overhead.gameObject && overhead.gameObject->Layer() == kGlassLayer;
  if (threats.rocket) return Steer(me - threats.rocketBurst);
  if (threats.beam) return hands_.Walk(Vector2{0, 0});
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
      if (cover >= 0) coverGoal_ = nav_.CentreOf(cover);
      else if (threats.ufos) coverUntil_ = -1;  // nowhere better than the glass it is under
      if (cover >= 0 || !threats.ufos) coverUntil_ = now + 2.5;
    }
    if (now < coverUntil_) return WalkTo(coverGoal_, false, kCoverReached);
  }
  // A cell well inside a glass roof: the gun's kick does not push the body out from under it.
  auto deepGlass = [&](int cell) {
    const Vector3 c = nav_.CentreOf(cell);
    for (const Vector3 d : {Vector3(0, 0, 0), Vector3(3, 0, 0), Vector3(-3, 0, 0), Vector3(0, 0, 3), Vector3(0, 0, -3)}) {
      const int near = nav_.CellAt(c + d);
      if (near < 0 || !nav_.At(near).glassRoof) return false;
    }
    return true;
  };
  if (threats.ufos && underGlass) {
    const int here = nav_.CellAt(me);
    if (here >= 0 && deepGlass(here)) return hands_.Walk(Vector2{0, 0});  // shoot them from here
    const int inside = nav_.Nearest(me, 40, deepGlass);
    if (inside >= 0) return Steer(nav_.CentreOf(inside) - me);  // straight: it is under the same roof
    return hands_.Walk(Vector2{0, 0});
  }
  if (threats.ufos && !underGlass) {
    int shelter = nav_.Nearest(me, 400, deepGlass);
    if (shelter < 0) shelter = nav_.Nearest(me, 400, [&](int cell) { return nav_.At(cell).glassRoof; });
    if (shelter < 0) shelter = nav_.Nearest(me, 400, [&](int cell) { return nav_.At(cell).roof; });
    if (shelter >= 0 && !(roofed && !nav_.At(shelter).glassRoof))
      return WalkTo(nav_.CentreOf(shelter), false, kCoverReached);
    // No roof to reach: never stand still in the open.
    return Steer(Around(me) - me);
  }
  // Space ships see it: it presses on, weaving as it walks, and shoots those that come near.
  underFire_ = threats.ships;

  // Coins and fire ammunition close by.
  if (!best || Info(best->kind).weight <= 1.5f)
    for (const GameObject* root : world_.Roots()) {
      if ((root->Name() != "PickupGold(Clone)" && root->Name() != "PickupFire(Clone)") ||
          Flat(root->Position(), me) > kPickupReach || !nav_.OnGround(root->Position()))
        continue;
      // One it cannot get to in a few seconds (on top of something) is left alone.
      if (pickup_.Get() != root) {
        if (std::any_of(givenUp_.begin(), givenUp_.end(), [root](const Handle<GameObject>& h) { return h.Get() == root; }))
          continue;
        pickup_ = root;
        pickupSince_ = now;
      } else if (now - pickupSince_ > kPickupPatience) {
        givenUp_.emplace_back(root);
        pickup_ = nullptr;
        continue;
      }
      return Steer(root->Position() - me);
    }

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
    if (Vector3::Distance(best->point, eye->Position()) < kPointBlank) return WalkTo(Around(best->point), false);
    if (threats.ships) {
      // Under fire: keep moving across the line of fire.
      const Vector3 to = best->point - me;
      const bool left = (world_.FrameCount() / 90) % 2 == 0;
      return Steer(left ? Vector3(-to.z, 0, to.x) : Vector3(to.z, 0, -to.x));
    }
    if (distance > Info(best->kind).reach * 0.5f && best->counted) return WalkTo(best->point, false, kCloseBy + 2);
    return hands_.Walk(Vector2{0, 0});
  }
  // Nothing in sight: walk to the nearest counted target.
  if (nearest && Flat(nearest->point, me) > kCloseBy) return WalkTo(nearest->point, false, kCloseBy - 1);
  // Close by but hidden (under a crate, behind a rock): look from around it.
  if (nearest) return WalkTo(Around(nearest->point), false);
  hands_.Walk(Vector2{0, 0});
}

}  // namespace barrage::bot
