// The identifiers of the outside services and the store addresses, from content/settings.json:
//
//   "services": {
//     "leaderboardId":      "...",   the leaderboard the won levels are reported to
//     "storeListing":       "...",   the app's store-listing page (a details page, query key id)
//     "interstitialAdUnit": "...",   the mobile-ads unit of the interstitials
//     "rewardedAdUnit":     "...",   the mobile-ads unit of the rewarded video
//     "videoAdsGameId":     "...",   the video-ads service's game identifier
//     "marketAppId":        "...",   the app the video-availability panel opens ("market" scheme)
//     "makerApps":          "..."    the app-store page listing the maker's other apps
//   }
//
// Every key is optional and falls back to the game's own identifier; a value that is not text
// is said once on standard error and the fallback is used.
#pragma once

#include <string>

namespace barrage {

struct ServiceSettings {
  static std::string LeaderboardId();
  static std::string StoreListingUrl();
  static std::string InterstitialAdUnit();
  static std::string RewardedAdUnit();
  static std::string VideoAdsGameId();
  static std::string MarketAppId();
  static std::string MakerAppsUrl();
};

}  // namespace barrage
