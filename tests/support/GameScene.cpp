// Scenario tests' game scene.
#include "support/GameScene.h"

#include <gtest/gtest.h>

#include "level/FinishPlane.h"
#include "level/GameSettings.h"
#include "platform/automation/EventLog.h"
#include "platform/automation/Paths.h"
#include "platform/core/ClassInfo.h"
#include "platform/physics/Collider.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"

namespace barrage::test {

// Statics are reset before the world is made, so values left in them by an earlier test do not
// carry over. The EXPECT checks record a failure but let construction go on.
GameScene::GameScene(uint64_t seed) {
  platform::ClassRegistry::ResetStatics();
  std::string error;
  EXPECT_TRUE(platform::SelectAdsBackend("none", error)) << error;
  EXPECT_TRUE(platform::SelectGameServicesBackend("none", "", error)) << error;
  world_ = std::make_unique<platform::World>();
  eventLog_ = std::make_unique<platform::EventLog>(*world_);
  world_->Random().Seed(seed);
  content_ =
      std::make_unique<platform::Content>(std::vector<std::string>{BARRAGE_SOURCE_CONTENT_DIR});
  EXPECT_TRUE(content_->Load(*world_)) << content_->Error();
}

// The event log was built on a reference to the world, so it goes first. Statics are reset last,
// which also undoes any change made to them while the world is torn down.
GameScene::~GameScene() {
  eventLog_.reset();
  barrage::settings::ApplyDefaults();
  world_.reset();
  platform::ClassRegistry::ResetStatics();
}

// As a run of the game does, the stored settings apply before the first scene.
void GameScene::Load(const std::string& scene) {
  barrage::settings::ApplyAll();
  // A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
  // failure itself.
  ASSERT_TRUE(world_->LoadSceneNow(scene)) << content_->Error();
}

void GameScene::Frame() {
  // Time is worked out from the frame number, not summed, so rounding does not build up: frame 90
  // runs at 1.5.
  world_->RunFrameAt(static_cast<double>(nextFrame_) / 60.0);
  ++nextFrame_;
}

// The time counts from frame 0, not from the call: RunUntil(0.1) on a new scene runs frames 0 to
// 6, and a time already passed runs nothing.
void GameScene::RunUntil(double seconds) {
  // Frame n is due when n/60 <= seconds; n*1 <= seconds*60 compared in integers where exact.
  while (static_cast<double>(nextFrame_) <= seconds * 60.0 + 1e-9) Frame();
}

void GameScene::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) Frame();
}

double GameScene::Now() const {
  // The counter names the next frame, hence the minus one.
  return nextFrame_ > 0 ? static_cast<double>(nextFrame_ - 1) / 60.0 : 0.0;
}

platform::GameObject* GameScene::Find(const std::string& path) {
  platform::GameObject* o = FindPath(*world_, path);
  // ASSERT cannot be used in a function that returns a value, so callers still receive the null.
  EXPECT_NE(o, nullptr) << "no object at " << path;
  return o;
}

std::string GameScene::TextAt(const std::string& path) {
  const auto* label = Get<platform::Text>(path);
  return label ? label->text : std::string();
}

std::vector<platform::EventRecord> GameScene::Events(const std::string& kind) const {
  std::vector<platform::EventRecord> out;
  for (const auto& e : EventsOf(*world_))
    if (e.kind == kind) out.push_back(e);
  return out;
}

void GameScene::ClearLevel() {
  if (auto* level = Get<FinishPlane>("LevelController")) platform::Destroy(level->ModClone);
  platform::GameObject* ground = world_->CreateObject("Ground");
  ground->SetTag("Ground");
  // At scale 1, a unit box centred at -0.5 has its top at y = 0.
  ground->SetPosition(platform::Vector3(0, -0.5f, 0));
  ground->SetLocalScale(platform::Vector3(400, 1, 400));
  ground->AddComponent<platform::BoxCollider>();
}

}  // namespace barrage::test
