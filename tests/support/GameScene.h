// A game scene run headless for scenario tests: the real content, a fixed seed, frames of 1/60 s.
//
//   GameScene game;                       // world + content, every class's statics reset
//   game.Prefs().Set("_lv", 2);           // a stored state before the scene starts
//   game.Load();                          // "Gatling", creation steps done, nothing started
//   game.RunUntil(1.0);                   // every frame n with n/60 <= 1.0
//   auto* level = game.Get<barrage::FinishPlane>("LevelController");
//
// Frame n runs at exactly n/60 s, the first frame (n = 0) at time 0, as the headless runner does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/automation/EventLog.h"
#include "platform/content/Content.h"
#include "platform/core/Engine.h"

namespace barrage::test {

class GameScene {
 public:
  explicit GameScene(uint64_t seed = 0);
  ~GameScene();
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  platform::World& World() { return *world_; }
  platform::PrefsStore& Prefs() { return world_->Prefs(); }
  platform::Content& Content() { return *content_; }

  // Loads the scene (the game scene by default); fails the test on a content fault.
  void Load(const std::string& scene = "Gatling");
  // Runs the next frame.
  void Frame();
  // Runs every frame up to and including the last one whose time is at or before `seconds`.
  void RunUntil(double seconds);
  // Runs `frames` more frames.
  void RunFrames(int frames);
  // Time of the last frame run.
  double Now() const;
  int64_t FramesRun() const { return nextFrame_; }

  // The object at a PATH of the automation interface; fails the test when there is none.
  platform::GameObject* Find(const std::string& path);
  template <class T>
  T* Get(const std::string& path) {
    platform::GameObject* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Takes the placed level away (with its ground) and lays a plain, wide ground of the same
  // height where it stood, for tests that want nothing else in the way.
  void ClearLevel();
  // The text of the label on the object at `path` ("" when it has none).
  std::string TextAt(const std::string& path);
  // The events of one kind ("sound", "anim", "ads", "services", "open") recorded so far.
  std::vector<platform::EventRecord> Events(const std::string& kind) const;

 private:
  std::unique_ptr<platform::World> world_;
  std::unique_ptr<platform::EventLog> eventLog_;  // tests read what left the game
  std::unique_ptr<platform::Content> content_;
  int64_t nextFrame_ = 0;
};

}  // namespace barrage::test
