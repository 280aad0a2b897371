// The outside services: choosing their backends at start-up, the script lines that drive the
// scripted advertisement backend, and what the services show on screen.
//
//   std::string err;
//   if (!SelectAdsBackend("scripted", err) ||
//       !SelectGameServicesBackend("local", dataDir, err)) { ... exit 2 ... }
//   SetLanguageOverride(options.language);
//
// Script lines after "ads" (only with --ads scripted):
//   interstitial-loaded true|false    loads that were asked for succeed from now on (or fail)
//   rewarded-loaded true|false        the same for the shared rewarded video
//   video-ready PLACEMENT true|false  a video-ads placement ("default" for the default one)
//   interstitial-closed               the interstitial on screen closes
//   rewarded-closed                   the rewarded video on screen closes
//   rewarded-reward                   the rewarded video on screen grants its reward
// "-loaded true|false" sets every load already asked for and every later one. Notifications from
// these lines reach the game in the same frame, before its updates, where a real service's
// notifications arrive too.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Ads.h"
#include "platform/services/AppServices.h"
#include "platform/services/GameServices.h"

namespace platform {

class World;

// name: none | demo | scripted. Replaces the backend and forgets every ad made so far.
bool SelectAdsBackend(const std::string& name, std::string& err);
// name: none | local; dataDir holds the local profile's leaderboard file. `folderHeld`: this run
// holds the data folder (the key-value store's lock); without it the local leaderboard lives in
// memory only and its file is neither written nor moved.
bool SelectGameServicesBackend(const std::string& name, const std::string& dataDir,
                               std::string& err, bool folderHeld = true);
// For the end of a run: tries once more to save the game services' changes (the local
// leaderboard's file); returns how many are still unsaved.
size_t SaveRemainingServiceChanges();
const std::string& AdsBackendName();
const std::string& GameServicesBackendName();

// Checks the words after "ads" (syntax only, for exit status 2 at parse time).
bool ParseAdsScript(const std::vector<std::string>& words, std::string& error);
// Runs them; false with `error` when they cannot apply now (no scripted backend, nothing on
// screen to close).
bool HandleAdsScript(World& world, const std::vector<std::string>& words, std::string& error);

// A full-screen display of a service (the demo advertisement, the local leaderboard) that a
// window backend draws over the game; headless runs only record it.
struct ServiceOverlay {
  std::string title;
  std::vector<std::string> lines;
  bool closesItself = false;  // a demo advertisement ends on its own; a leaderboard on a click
};
std::optional<ServiceOverlay> CurrentServiceOverlay();
// The player closed the display (click or Escape in a window).
void DismissServiceOverlay();

// How long the demo advertisements take to load and stay on screen, in seconds of real time.
void SetDemoAdTiming(double loadSeconds, double showSeconds);

}  // namespace platform
