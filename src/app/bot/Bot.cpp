// The level bot's run: its frames, the levels it starts and the report of each. What it looks at
// is in BotLooking.cpp, what it does in BotActing.cpp, its tuning in BotTuning.h.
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
using platform::Vector2;
using platform::Vector3;

// --- the run ---

Bot::Bot(platform::World& world, Options options, std::ostream& out)
    : world_(world), options_(options), out_(out), hands_(world) {
  // The hook holds a bare pointer to this bot, so the bot must stay alive and in place while the
  // world runs its hooks.
  world.AddFrameHook([this](platform::World& w) { OnFrame(w); });
}

void Bot::PrepareProfile(platform::PrefsStore& prefs, const Options& options) {
  prefs.Set(saved::kGuide, 1);
  // The stored level counts from 0 and the option from 1: level 3 is stored as 2. Without the
  // option the stored level stands.
  if (options.level) prefs.Set(saved::kLv, *options.level - 1);
}

void Bot::OnFrame(platform::World& world) {
  if (finished_) return;
  GameObject* level = nullptr;
  for (GameObject* root : world.Roots())
    if (StartsWith(root->Name(), "Models") && root->Name().size() > 7 &&
        root->Name().compare(root->Name().size() - 7, 7, "(Clone)") == 0 &&
        !root->IsMarkedForRemoval())
      level = root;
  // A root other than the one held means a new level was loaded; the per-level state is reset once
  // for it, before anything below reads that state.
  if (level && level != level_.Get()) StartLevel(*level);

  // While the result is up, play is skipped and both walking and firing are released every frame.
  if (GameObject* result = FindPath(world, "Canvas/ResultUI(Clone)")) {
    hands_.Walk(Vector2{0, 0});
    hands_.Fire(false);
    // A level number of 0 means the label could not be read: nothing is reported and the run does
    // not finish here, but Next is still pressed.
    if (!reported_ && levelNumber_ > 0) {
      const GameObject* won = result->Find("Won");
      const GameObject* done = result->Find("Finished");
      const bool isWon = (won && won->ActiveSelf()) || (done && done->ActiveSelf());
      Report(isWon);
      const bool last = done && done->ActiveSelf();
      if (!isWon || last || options_.level) finished_ = true;
    }
    // Tried each frame until Tap returns true; StartLevel then clears the flag for the next
    // result.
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
  // "Lv 12" gives 12; a missing label or number leaves 0, which holds back the report.
  if (StartsWith(lv, "Lv ")) levelNumber_ = static_cast<int>(NumberOn(lv.substr(3)).value_or(0));
  shots_ = 0;
  gold_ = 0;
  // Play counts its first wait from here, even if the covering panel is never seen.
  coverLifted_ = startTime_;
  armour_ = static_cast<int>(kFullArmour);
  counters_.clear();
  goldTextsSeen_.clear();
  lastSeen_.clear();
  path_.clear();
  pathTime_ = -100;
  progressFrom_ = Vector3::Zero();
  progressTime_ = startTime_;
  // No game time is below -1, so neither a side-step nor a stay in cover carries over from the
  // last level.
  unstickUntil_ = coverUntil_ = -1;
  aimedAt_ = nullptr;
  pickup_ = nullptr;
  givenUp_.clear();
  unsafeSince_ = startTime_;
  coverSearched_ = -100;
  const platform::RenderSettings* air = platform::RenderSettings::Find(world_);
  sight_ = air && air->fog ? air->fogEndDistance * kFogSight : kClearSight;
  nuclear_.clear();
  // Walks the whole tree with its own stack. Positions are copied once, as the drums stand at the
  // level's start.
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
  // Hits are the armour points missing from full, as last read from the screen, not a count of
  // impacts.
  std::snprintf(line, sizeof line, "level %d: %s in %.1f s, %lld shots, %d hits, %d gold",
                levelNumber_, won ? "won" : "lost", world_.GameTime() - startTime_, shots_,
                static_cast<int>(kFullArmour) - armour_, gold_);
  out_ << line << '\n' << std::flush;  // seen as each level ends
}

// Play runs this first each frame, even while the screen is covered. An armour label that cannot
// be read leaves the last value standing.
void Bot::CountFromScreen() {
  if (const auto left = NumberOn(TextOf(FindPath(world_, "Canvas/Armour/Count"))))
    armour_ = static_cast<int>(*left);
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
  // Labels are matched by path between two reads: 30 falling to 27 adds 3 shots, while a rise, as
  // from a refill, adds none. A label with no earlier reading adds none either. AimAndFire uses
  // the time of the last fall to notice a press that brings no shot.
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
      // A text stays up for many frames, so its handle is remembered and its amount added once: "$
      // x 950" adds 950.
      const bool seen = std::any_of(goldTextsSeen_.begin(), goldTextsSeen_.end(),
                                    [c](const Handle<GameObject>& h) { return h.Get() == c; });
      if (seen) continue;
      goldTextsSeen_.emplace_back(c);
      const std::string text = TextOf(c);
      if (StartsWith(text, "$ x ")) gold_ += static_cast<int>(NumberOn(text.substr(4)).value_or(0));
    }
  // Handles whose text is gone are dropped, which keeps the list as short as the texts still
  // alive.
  goldTextsSeen_.erase(std::remove_if(goldTextsSeen_.begin(), goldTextsSeen_.end(),
                                      [](const Handle<GameObject>& h) { return !h; }),
                       goldTextsSeen_.end());
}

}  // namespace barrage::bot
