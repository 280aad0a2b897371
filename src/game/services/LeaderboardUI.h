// The leaderboard screen of the local game services: the levels the player has won, best first,
// as the local profile keeps them in its file, shown over whatever screen asked for it (the
// store's TOP button, the result screen's Leaderboard button) until Close is pressed.
//
// GameCenterManager opens it when the game services have a local profile; a build with real
// services shows the service's own display instead. One row a score: "1.  Player  Level 12"; a
// board without scores says so. The texts are the leaderboard table's in the player's language.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/GameServices.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class LeaderboardUI : public platform::Component {
 public:
  // --- scene data ---
  platform::Handle<platform::Text> titleText;  // "Leaderboard"
  platform::Handle<platform::Text> emptyText;  // "No levels won yet", shown only without scores
  platform::Handle<platform::Text> closeText;  // the Close button's label
  std::vector<platform::Handle<platform::Text>> rowTexts;  // one label a score, best first

  // --- run-time state ---
  int32_t rowsShown = 0;  // scores on the screen

  // Writes `board` on the screen: a row for each score, as many as there are labels; the rest
  // of the rows hidden.
  void Fill(const platform::GameServices::LocalBoard& board);
  // The Close button: the screen goes.
  void OnClose();

  static void Describe(platform::ClassBuilder<LeaderboardUI>& c);
};

}  // namespace barrage
