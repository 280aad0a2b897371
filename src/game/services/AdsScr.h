// The advertisement controller: the game's one link to the mobile-ads and video-ads services.
//
// It decides after each level whether an interstitial plays (at most one decision per 25 s of
// game time, and never within 25 s of an interstitial closing), shows the video-availability
// panel when nothing can be shown, plays the rewarded video the gold recharge screen asks for
// with a waiting indicator in between, pays the reward once the video has closed, and counts
// down the 60-second cooldown of the rewarded video.
//
// One controller lives in each scene that needs one: in the game scene on the level controller's
// object (which calls RequestInterstitial at the start and invokes "ShowAd" 0.25 s after a level
// ends), in the store scene on the recharge screen's object (which calls OnRechargeUIInit when it
// starts). What must outlive scene switches is static: `nextAd`, `countTime` and the one-time
// initialisation of the services.
//
// The service's notifications only touch state: the interstitial's closed notification moves
// `nextAd`; the rewarded video's closed and rewarded notifications clear and set the two flags
// that the routine WaitingRewardClosed reads frame by frame. Paying gold and asking for the next
// video (after every rewarded video, earned or closed early) happen in that routine, on the frame
// loop; a reward still due when the controller goes is paid as it goes.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/services/Ads.h"

namespace barrage {

class RechargeUI;

class AdsScr : public platform::Component {
 public:
  template <class T>
  using Handle = platform::Handle<T>;
  using GameObject = platform::GameObject;

  platform::InterstitialRef interstitial;  // the latest requested; replaced by every request
  static bool isOnGameInit;                // the services are not initialised yet this run
  Handle<GameObject> NoAdsG;               // the video-availability panel, hidden in the scene
  static float nextAd;                     // game time before which a level end shows nothing
  int32_t nextAdInterval = 25;             // spacing of interstitials, seconds
  platform::RewardedVideoAd* rewardBasedVideo = nullptr;  // the service's shared video, once asked
  Handle<GameObject> LoadingR;                            // the waiting indicator's template
  Handle<GameObject> LoadingRClone;                       // the indicator on screen, if any
  bool isWaitingRewardClosed = false;                     // a rewarded video is on screen
  bool isWaitingReward = false;  // its reward was granted and is not paid yet
  Handle<RechargeUI> recUI;      // the recharge screen served, or none
  static int32_t countTime;      // seconds left of the rewarded-video cooldown
  float IntervalTime = 60;       // length of the cooldown, seconds

  // The first controller of a run initialises both services; every controller starts the
  // once-a-second cooldown step.
  void Awake() override;
  // A reward earned whose payment was still due (the 0.2 s after the video's close) is paid here:
  // leaving the screen or the scene never loses it.
  void OnDestroy() override;

  // --- interstitials ---
  void RequestInterstitial();
  void OnStart();
  // The interstitial policy after a level: an interstitial, else the video-ads fallback, else
  // the panel; nothing at all before `nextAd`.
  void ShowAd();
  void HandleOnAdClosed();

  // --- the rewarded video ---
  void RequestRewardBasedVideo();
  // The player asked for a video: the cooldown starts now, the video follows when one is ready.
  void ShowRewardAd();
  platform::Routine WaitingRewardAdShow();
  platform::Routine WaitingRewardClosed();
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoRewarded(const platform::AdReward& reward);
  // 3500 gold through the recharge screen, or 2000 through the game controller without one.
  void OfferAdsReward();

  // --- the recharge screen's cooldown ---
  void OnRechargeUIInit(RechargeUI* rUI);
  // One step of the cooldown: one second off, stopping at 0; the screen shows the state.
  void NextAdsCountdowning();

  static void Describe(platform::ClassBuilder<AdsScr>& c);

 private:
  bool RewardedLoaded() const;

  bool servesScreen_ = false;  // a recharge screen was bound: its reward is the one earned
};

}  // namespace barrage
