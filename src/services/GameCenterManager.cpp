// Sign-in, score reports and the displays of the game services.
#include "services/GameCenterManager.h"

#include "platform/services/GameServices.h"

namespace barrage {

using platform::GameServices;

// Passes leaderboard and achievement requests straight to GameServices and keeps no state of its
// own about the player or the results. Start activates the service before it signs in, and the
// other methods forward their arguments without checking for a sign-in first.
void GameCenterManager::Describe(platform::ClassBuilder<GameCenterManager>& c) {
  c.Field("msgTextT", &GameCenterManager::msgTextT)
      .Operation("SignIn", &GameCenterManager::SignIn)
      .Operation("ShowLeaderboard", &GameCenterManager::ShowLeaderboard)
      .Operation("UnlocAchievement", &GameCenterManager::UnlocAchievement)
      .Operation("ShowAcheivements", &GameCenterManager::ShowAcheivements);
}

BARRAGE_COMPONENT(GameCenterManager);

void GameCenterManager::Start() {
  // A player who is still signed in, for instance when the scene starts again, is neither
  // activated nor asked a second time.
  if (GameServices::IsAuthenticated()) return;
  GameServices::Activate();
  SignIn();
}

void GameCenterManager::SignIn() {
  GameServices::Authenticate(this, {});
}

void GameCenterManager::ReportScore(const std::string& leaderboardId, int32_t score) {
  GameServices::ReportScore(score, leaderboardId, this, {});
}

void GameCenterManager::ShowLeaderboard() {
  GameServices::ShowLeaderboard();
}

void GameCenterManager::UnlocAchievement(const std::string& id) {
  // The progress is fixed at 100.0, so one call is enough, unlike IncrementAchievement, which
  // takes a number of steps.
  GameServices::ReportProgress(id, 100.0, this, {});
}

void GameCenterManager::IncrementAchievement(const std::string& id, int32_t steppsToIncrement) {
  GameServices::IncrementAchievement(id, steppsToIncrement, this, {});
}

void GameCenterManager::ShowAcheivements() {
  GameServices::ShowAchievements();
}

}  // namespace barrage
