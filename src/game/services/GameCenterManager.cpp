// Sign-in, score reports and the displays of the game services.
#include "services/GameCenterManager.h"

#include "level/msgText.h"
#include "platform/services/GameServices.h"
#include "services/LeaderboardUI.h"
#include "services/ServiceSettings.h"

namespace barrage {

using platform::GameServices;

namespace {
// The service's answers change nothing in the game.
void Ignore(bool) {}
}  // namespace

// ReportScore, IncrementAchievement and msgShow are not registered as operations; C++ code calls
// them directly.
void GameCenterManager::Describe(platform::ClassBuilder<GameCenterManager>& c) {
  c.Field("msgTextT", &GameCenterManager::msgTextT)
      .Field("LeaderboardUIT", &GameCenterManager::LeaderboardUIT)
      .State("leaderboardG", &GameCenterManager::leaderboardG)
      .Operation("SignIn", &GameCenterManager::SignIn)
      .Operation("ShowLeaderboard", &GameCenterManager::ShowLeaderboard)
      .Operation("UnlocAchievement", &GameCenterManager::UnlocAchievement)
      .Operation("ShowAcheivements", &GameCenterManager::ShowAcheivements);
}

void GameCenterManager::Start() {
  // A player who is already signed in skips both calls; otherwise the services are activated
  // before sign-in is requested.
  if (GameServices::IsAuthenticated()) return;
  GameServices::Activate();
  SignIn();
}

void GameCenterManager::SignIn() {
  // The answer goes to Ignore, so a refused sign-in is neither reported nor retried here.
  GameServices::Authenticate(this, Ignore);
}

void GameCenterManager::ReportScore(const std::string& leaderboardId, int32_t score) {
  GameServices::ReportScore(score, leaderboardId, this, Ignore);
}

void GameCenterManager::ShowLeaderboard() {
  // Asked on every press, before the checks below, so the service's own display does not depend on
  // a local board or on the template.
  GameServices::ShowLeaderboard();
  // A press while the screen is open stops here. After OnClose the handle may still reach the old
  // copy, but that copy is marked for removal, so a new screen can open at once.
  if (leaderboardG && !leaderboardG->IsMarkedForRemoval()) return;
  const auto board = GameServices::LocalLeaderboard(ServiceSettings::LeaderboardId());
  // No local board means no screen of the game's own.
  if (!board) return;
  platform::GameObject* screen = platform::Instantiate(
      LeaderboardUIT.Get(), platform::Vector3::Zero(), platform::Quaternion::Identity());
  if (!screen) return;
  // Stored only once the copy exists, so after a failed copy the next press tries again.
  leaderboardG = screen;
  if (LeaderboardUI* ui = screen->GetComponent<LeaderboardUI>()) ui->Fill(*board);
}

void GameCenterManager::UnlocAchievement(const std::string& id) {
  // Progress is always sent as 100.0; partial steps go through IncrementAchievement.
  GameServices::ReportProgress(id, 100.0, this, Ignore);
}

void GameCenterManager::IncrementAchievement(const std::string& id, int32_t steppsToIncrement) {
  GameServices::IncrementAchievement(id, steppsToIncrement, this, Ignore);
}

void GameCenterManager::ShowAcheivements() {
  GameServices::ShowAchievements();
}

void GameCenterManager::msgShow(const std::string& str, const platform::Color& color) {
  platform::GameObject* message = platform::Instantiate(msgTextT.Get(), platform::Vector3::Zero(),
                                                        platform::Quaternion::Identity());
  // Without a copy of the template the message is dropped silently.
  if (!message) return;
  message->SetParent(gameObject()->Root(), false);
  if (msgText* text = message->GetComponent<msgText>()) text->msg(str, color);
}

}  // namespace barrage
