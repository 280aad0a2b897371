// The advertisement controller: asks for interstitials and decides after each level whether one
// plays, with the 25-second spacing that outlives scenes.
//
// In the game scene it sits on the level controller's object, which calls RequestInterstitial
// when the level starts and invokes "ShowAd" 0.25 s after the level ends. The rewarded-video
// side (waiting indicator, reward, the recharge screen's cooldown display) joins it with the
// gold recharge screen.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/services/Ads.h"

namespace barrage {

class AdsScr : public platform::Component {
 public:
  platform::InterstitialRef interstitial;         // the latest requested; replaced by every request
  static bool isOnGameInit;                       // the services are not initialised yet this run
  platform::Handle<platform::GameObject> NoAdsG;  // the video-availability panel, hidden
  static float nextAd;  // game time before which a level end shows nothing
  int32_t nextAdInterval = 25;
  platform::Handle<platform::GameObject> LoadingR;
  platform::Handle<platform::GameObject> LoadingRClone;
  bool isWaitingRewardClosed = false;
  bool isWaitingReward = false;
  static int32_t countTime;  // seconds left of the rewarded-video cooldown
  float IntervalTime = 60;

  void Awake() override;

  void RequestInterstitial();
  void OnStart();
  // The interstitial policy after a level: at most one decision per spacing.
  void ShowAd();
  void HandleOnAdClosed();
  // One step of the rewarded-video cooldown.
  void NextAdsCountdowning();

  static void Describe(platform::ClassBuilder<AdsScr>& c);
};

}  // namespace barrage
