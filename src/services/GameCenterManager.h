// The leaderboard controller: signs the player in when its scene starts, reports won levels and
// opens the service's displays. Every result of the service is ignored.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"

namespace barrage {

class GameCenterManager : public platform::Component {
 public:
  platform::Handle<platform::GameObject> msgTextT;  // the transient message template

  void Start() override;

  void SignIn();
  // Posts `score` to the leaderboard `leaderboardId`.
  void ReportScore(const std::string& leaderboardId, int32_t score);
  void ShowLeaderboard();
  void UnlocAchievement(const std::string& id);
  void IncrementAchievement(const std::string& id, int32_t steppsToIncrement);
  void ShowAcheivements();

  static void Describe(platform::ClassBuilder<GameCenterManager>& c);
};

}  // namespace barrage
