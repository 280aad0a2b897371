// The level bot: plays the campaign (or one level) through the same input a player's fingers
// give — joystick drags, aiming-panel drags, the fire button, weapon rows and the result screen's
// buttons — queued as the automation script's pointer events are. It never calls game code and
// reads only what a player can see: the objects of the scene (names, tags, where they are and
// whether they are shown), lines of sight through the scene's shapes, and the screen's labels.
//
// Each frame it looks at the level, picks the nearest target it can see (things that hunt the
// player first), turns to it and holds fire; with none in sight it walks to the nearest one. It
// collects coins and fire ammunition near its way, takes cover from helicopters that can fire on
// it, shelters under a roof from UFOs and keeps moving under space ships' fire, and never fires
// where a shot or a drum's blast could reach a nuclear drum. When a level ends it prints
//   level N: won|lost in S s, SHOTS shots, HITS hits, GOLD gold
// (N the level's number from 1, S the game seconds from the level's start to its result), then
// presses Next after a win, and stops after a loss, after the campaign's last level, or after
// the one level it was given.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/bot/Hands.h"
#include "app/bot/NavGrid.h"
#include "platform/core/Engine.h"

namespace barrage::bot {

struct Options {
  std::optional<int> level;  // play only this level (from 1); otherwise from the stored level on
};

class Bot {
 public:
  Bot(platform::World& world, Options options, std::ostream& out);

  // Every level it played has its result, and it plays no more.
  bool Finished() const { return finished_; }
  bool AllWon() const { return played_ > 0 && won_ == played_; }

  // The fresh profile the bot plays with: the tutorial seen, and the level to start at.
  static void PrepareProfile(platform::PrefsStore& prefs, const Options& options);

 private:
  struct Target {
    platform::Handle<platform::GameObject> root;  // the counted target or the hostile
    platform::Vector3 point;                      // where to aim
    std::string kind;                             // "box", "drum", "car", "helicopter", "ufo", ...
    bool counted = true;
  };
  struct FiringPoint {
    platform::Vector3 at;       // a helicopter over nothing, now or in a moment
    platform::Vector3 heading;  // level, unit length
  };
  struct Threats {
    bool beam = false;  // a UFO's beam has caught the player
    platform::Handle<platform::GameObject> beamUfo;
    bool ufos = false;            // a UFO is hunting
    bool helicopterFire = false;  // a helicopter can fire on the player (now or soon)
    std::vector<FiringPoint> firingPoints;
    bool rocket = false;            // a rocket will burst near here
    platform::Vector3 rocketBurst;  // where
    bool ships = false;             // space ships that see the player
  };

  void OnFrame(platform::World& world);
  void StartLevel(platform::GameObject& level);
  void Report(bool won);
  // One frame's play: picks a target, aims and fires, then moves (away from threats, to a pickup
  // or towards the targets).
  void Play();
  const Target* ChooseTarget(const std::vector<Target>& targets, const Threats& threats,
                             const platform::Vector3& eye) const;
  void AimAndFire(const Target* best, const platform::GameObject& body,
                  const platform::Vector3& eye);
  // Moves away from a rocket's burst, into cover from helicopters or under a roof from UFOs, or
  // stands in a beam; false when nothing threatens.
  bool Evade(const Threats& threats, const platform::Vector3& me);
  void ShelterFromUfos(const platform::Vector3& me, bool roofed, bool underGlass);
  // Walks to a coin or fire ammunition close by; false when there is none to get.
  bool CollectPickup(const platform::Vector3& me);
  // Closes on the best target or, with none in sight, the nearest counted one.
  void Approach(const std::vector<Target>& targets, const Target* best, const platform::Vector3& me,
                const platform::Vector3& eye, bool underShipFire);

  // --- looking ---
  void LookAround();
  std::vector<Target> Targets() const;
  bool CanSee(const Target& t) const;
  bool Blocked(const platform::Vector3& from, const platform::Vector3& to) const;
  // A helicopter there would fire on a body at `body`: behind its heading and in its sight.
  bool FiresOn(const FiringPoint& p, const platform::Vector3& body) const;
  bool InTree(const platform::GameObject* o, const platform::GameObject* root) const;
  Threats AssessThreats() const;
  bool SafeToFire(const platform::Vector3& forward) const;
  bool DangerousToHit(const platform::GameObject* o) const;
  void CountFromScreen();

  // --- acting ---
  bool Aim(const platform::Vector3& point, float& error);
  // Walks the map's path to `goal` and stops within `reached` of it (unless `keepMoving`).
  void WalkTo(const platform::Vector3& goal, bool keepMoving, float reached = 1.5f);
  void Steer(const platform::Vector3& direction);
  platform::Vector3 Predict(const Target& t) const;
  // A place near `point` to look at it from, going round it as time passes.
  platform::Vector3 Around(const platform::Vector3& point) const;

  platform::World& world_;
  Options options_;
  std::ostream& out_;
  Hands hands_;
  NavGrid nav_;

  // --- per run ---
  bool finished_ = false;
  int played_ = 0, won_ = 0;

  // --- per level ---
  platform::Handle<platform::GameObject> level_;
  bool reported_ = false;
  bool nextPressed_ = false;
  double startTime_ = 0;
  double coverLifted_ = 0;  // the screen's covering panel was last seen
  int levelNumber_ = 0;
  long long shots_ = 0;
  int gold_ = 0;
  int armour_ = 100;
  std::vector<std::pair<std::string, long long>> counters_;  // ammunition labels last read
  std::vector<platform::Handle<platform::GameObject>> goldTextsSeen_;
  std::vector<platform::Vector3> nuclear_;  // nuclear drums, where they stand
  float sight_ = 2000;                      // how far it sees through the air
  std::vector<std::pair<platform::Handle<platform::GameObject>, platform::Vector3>> lastSeen_;
  float degreesPerPixel_ = 0.3f;
  float lastDragX_ = 0;
  float lastYaw_ = 0;
  int deadDrags_ = 0;
  platform::Vector3 nextForward_;  // the view once this frame's drag has turned it
  platform::Handle<platform::GameObject> aimedAt_;
  double fireSince_ = 0;    // the fire button went down
  double unsafeSince_ = 0;  // on target, but a shot could set off a nuclear drum
  platform::Handle<platform::GameObject> pickup_;  // the coin or ammunition it walks to
  double pickupSince_ = 0;
  std::vector<platform::Handle<platform::GameObject>> givenUp_;
  double lastShot_ = 0;  // an ammunition counter fell

  // walking
  std::vector<platform::Vector3> path_;
  platform::Vector3 pathGoal_;
  double pathTime_ = -100;
  platform::Vector3 progressFrom_;
  double progressTime_ = 0;
  int64_t lastWalkFrame_ = -100;
  double unstickUntil_ = -1;
  platform::Vector3 unstickDirection_;
  double coverUntil_ = -1;
  double coverSearched_ = -100;
  bool underFire_ = false;  // space ships see it: it weaves as it walks
  platform::Vector3 coverGoal_;
};

}  // namespace barrage::bot
