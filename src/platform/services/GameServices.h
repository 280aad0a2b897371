// Game services, in the game's terms: sign-in of the local player, score reports to leaderboards,
// achievements and the service's displays.
//
//   if (!GameServices::IsAuthenticated()) { GameServices::Activate();
//   GameServices::Authenticate(this, {}); } GameServices::ReportScore(lv + 1, leaderboardId, this,
//   {}); GameServices::ShowLeaderboard();
//
// The backend is chosen at start-up (SelectGameServicesBackend, Services.h): "none" never signs
// in, answers every report with false and shows nothing; "local" keeps a local profile that signs
// in at once, stores the leaderboards and achievements in "leaderboard.json" in the data folder
// (written whole and renamed into place, so a crash never leaves half a file) and shows the
// leaderboard as a ServiceOverlay. Results arrive on the main loop at the start of a later frame,
// never for a removed owner. Every call is recorded as a "services" event.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Component;

struct GameServices {
  using Done = std::function<void(bool success)>;

  static bool IsAuthenticated();
  // Builds the default client configuration and activates the service as the game's platform.
  static void Activate();
  static void Authenticate(Component* owner, Done done);
  static void ReportScore(int64_t score, const std::string& leaderboardId, Component* owner,
                          Done done);
  static void ShowLeaderboard();
  // Progress 0..100 (100 completes the achievement).
  static void ReportProgress(const std::string& achievementId, double progress, Component* owner,
                             Done done);
  static void IncrementAchievement(const std::string& achievementId, int steps, Component* owner,
                                   Done done);
  static void ShowAchievements();

  // What the local profile keeps of one leaderboard, for a screen of the game's own: the player's
  // name and the scores, best first (at most ten). Nothing for a backend without a local
  // profile ("none"), whose leaderboard the game cannot show.
  struct LocalBoard {
    std::string player;
    std::vector<int64_t> scores;
  };
  static std::optional<LocalBoard> LocalLeaderboard(const std::string& leaderboardId);
};

}  // namespace platform
