// The gold recharge screen: 3500 gold for a rewarded video, with a 60-second cooldown between
// videos, and a one-time reward for rating the game on its store page (3500 gold on return from
// the page, or 200 gold at the next start when the return came within 3 seconds).
//
// It is child 1 of the store root and starts the first time it is shown after the store scene
// loads: over the store panel (the store's recharge button, the gold shortage dialog) or alone
// (the store entered with a negative page). Its own object carries the advertisement controller
// AdsScr, which plays the videos and drives the cooldown display through NextAdsCountdowning,
// and the audio source of the reward sound; the store root's audio source is the click sound.
//
// The rating flow across visits lives in the stored presence flags "Commenting" (the rate button
// was pressed, the reward is open) and "Commented" (settled, the rate row is gone for good).
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace barrage {

class AdsScr;

class RechargeUI : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  static constexpr int32_t kVideoReward = 3500;  // gold for a rewarded video watched here

  Handle<GameObject> CommentG;                  // the rate row, with the rate button
  Handle<GameObject> StoreUIG;                  // the store panel; active: opened over the store
  Handle<AdsScr> _ads;                          // the controller on this object, found at start
  Handle<platform::Image> RewardButIma;         // the watch-video button's image
  Handle<platform::Image> RewardButCoolingIma;  // the cooldown overlay, filled 0..1
  bool isRateing = false;       // the rate button was pressed and focus has not come back since
  float rateTiming = 0;         // real time since start at that press
  Handle<GameObject> ContentT;  // the list of rows; the rate row is one of them
  Handle<platform::Text> CoolingText;  // seconds left of the cooldown, empty when ready
  Handle<platform::Text> MyGoldsText;  // the balance, on this screen

  // Every time the screen is shown: the balance, which the store may have spent meanwhile.
  void OnEnable() override;
  void Start() override;

  void ObtainGolds(int32_t Amount);
  // The watch-video button.
  void OnTaskAToAds();
  // The cooldown display: `countTime` seconds left of `IntervalTime`.
  void NextAdsCountdowning(float countTime, float IntervalTime);
  void OfferAdsReward();
  // The rate button.
  void OnRate();
  // The platform's named message; pays the rating reward on return from the store page.
  void OnApplicationFocus(bool isFocus);
  // Run only as a delayed call by this name, once the rate row has left the list.
  void ContentImagesColor();
  // The close button.
  void OnClose();

  static void Describe(platform::ClassBuilder<RechargeUI>& c);

 private:
  // Removes the rate row and recolours the rows left once it is gone.
  void SettleRating();
  void ShowGold();
  void PlayReward() const;  // the audio source on this object
  void PlayClick() const;   // the store root's audio source
};

}  // namespace barrage
