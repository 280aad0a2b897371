// The start screen's progress routine.
#include "level/StartGame.h"

#include "platform/ui/Scrollbar.h"

namespace barrage {

namespace {
// Plays a progress bar driven by timers and a random middle value, not by real loading, and then
// requests the game scene. Start launches the single routine that does it all.
constexpr float kStep = 0.5f;
constexpr float kLastStep = 0.1f;
constexpr float kLeastMiddleFill = 0.5f;
constexpr float kMostMiddleFill = 0.8f;
constexpr int kNextScene = 1;  // the scene list's position of the game scene
}  // namespace

void StartGame::Describe(platform::ClassBuilder<StartGame>& c) {
  c.Field("scrBar", &StartGame::scrBar);
}

void StartGame::Start() {
  StartCoroutine(progressing());
}

platform::Routine StartGame::progressing() {
  co_await platform::WaitForSeconds(kStep);
  // The handle is read again after each wait, so a missing bar only skips its step and the scene
  // request still follows.
  if (platform::Scrollbar* bar = scrBar.Get()) bar->gameObject()->SetActive(true);
  co_await platform::WaitForSeconds(kStep);
  const float middle = platform::Rand::Range(kLeastMiddleFill, kMostMiddleFill);
  if (platform::Scrollbar* bar = scrBar.Get()) bar->SetValue(middle);
  co_await platform::WaitForSeconds(kStep);
  if (platform::Scrollbar* bar = scrBar.Get()) bar->SetValue(1);
  co_await platform::WaitForSeconds(kLastStep);
  GetWorld().RequestScene(kNextScene);
}

}  // namespace barrage
