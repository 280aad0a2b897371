// Reading the services' identifiers from the content settings.
#include "services/ServiceSettings.h"

#include "platform/content/AssetLoaders.h"
#include "platform/core/Log.h"

namespace barrage {

namespace {
// Looks up one text under "services" in the content settings and returns a copy, or the caller's
// fallback. Each getter below is one such lookup with its own key and fallback, and nothing is
// cached here, so every call reads the settings again. A missing section, a section that is not an
// object and a missing key fall back silently.
std::string Setting(const char* key, const char* fallback) {
  const platform::Json& settings = platform::ContentSettings();
  const auto services = settings.find("services");
  if (services == settings.end() || !services->is_object()) return fallback;
  const auto value = services->find(key);
  if (value == services->end()) return fallback;
  if (!value->is_string()) {
    // The message carries the full path, such as $.services.leaderboardId, so the wrong entry can
    // be found.
    platform::LogOnce("settings.json", std::string("$.services.") + key +
                                           ": expected text, found " +
                                           platform::JsonTypeName(*value));
    return fallback;
  }
  // An empty text counts as a value and does not bring the fallback; an empty marketAppId
  // therefore reaches noAds as empty.
  return value->get<std::string>();
}
}  // namespace

std::string ServiceSettings::LeaderboardId() {
  return Setting("leaderboardId", "barrage.levels");
}

std::string ServiceSettings::StoreListingUrl() {
  return Setting("storeListing", "https://play.google.com/store/apps/details?id=com.barrage.game");
}

std::string ServiceSettings::InterstitialAdUnit() {
  return Setting("interstitialAdUnit", "barrage-interstitial");
}

std::string ServiceSettings::RewardedAdUnit() {
  return Setting("rewardedAdUnit", "barrage-rewarded");
}

std::string ServiceSettings::VideoAdsGameId() {
  return Setting("videoAdsGameId", "barrage-video");
}

std::string ServiceSettings::MarketAppId() {
  return Setting("marketAppId", "com.barrage.game");
}

std::string ServiceSettings::MakerAppsUrl() {
  return Setting("makerApps", "https://play.google.com/store/apps/developer?id=Barrage+Games");
}

}  // namespace barrage
