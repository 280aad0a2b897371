// The leaderboard controller: signs the player in when its scene starts (unless the service
// already has the player), reports won levels, opens the service's displays and shows transient
// messages. Every result of the service is ignored: the game plays the same signed in or not.
// With the local game services the leaderboard is the game's own screen (LeaderboardUI, a copy
// of `LeaderboardUIT` at the scene's top level with a canvas of its own, drawn over the scene's
// screens and gone with the scene), one at a time.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"

namespace barrage {

class GameCenterManager : public platform::Component {
 public:
  platform::Handle<platform::GameObject> msgTextT;        // the transient message template
  platform::Handle<platform::GameObject> LeaderboardUIT;  // the local leaderboard screen template
  platform::Handle<platform::GameObject> leaderboardG;    // that screen while it is open

  void Start() override;

  void SignIn();
  // Posts `score` to the leaderboard `leaderboardId`.
  void ReportScore(const std::string& leaderboardId, int32_t score);
  void ShowLeaderboard();
  void UnlocAchievement(const std::string& id);
  void IncrementAchievement(const std::string& id, int32_t steppsToIncrement);
  void ShowAcheivements();
  // Places a copy of the message template under the top of this object's hierarchy and shows
  // `str` in `color` on it for 2 s.
  void msgShow(const std::string& str, const platform::Color& color);

  static void Describe(platform::ClassBuilder<GameCenterManager>& c);
};

}  // namespace barrage
