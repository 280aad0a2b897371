// Interstitials between levels and the cooldown count.
#include "services/AdsScr.h"

#include "services/ServiceSettings.h"

namespace barrage {

// Chooses what plays after a level and spaces those choices out. The initialisation flag, the next
// allowed time and the countdown are static, so they carry over from one component to the next,
// while the interstitial belongs to one instance. ShowAd can use an interstitial only after
// RequestInterstitial; without a loaded one it turns to a ready video, then to the panel.
bool AdsScr::isOnGameInit = true;
float AdsScr::nextAd = 25;
int32_t AdsScr::countTime = 0;

void AdsScr::Describe(platform::ClassBuilder<AdsScr>& c) {
  c.State("interstitial", &AdsScr::interstitial)
      .Static("isOnGameInit", &AdsScr::isOnGameInit)
      .Field("NoAdsG", &AdsScr::NoAdsG)
      .Static("nextAd", &AdsScr::nextAd)
      .Field("nextAdInterval", &AdsScr::nextAdInterval)
      .Field("LoadingR", &AdsScr::LoadingR)
      .State("LoadingRClone", &AdsScr::LoadingRClone)
      .State("isWaitingRewardClosed", &AdsScr::isWaitingRewardClosed)
      .State("isWaitingReward", &AdsScr::isWaitingReward)
      .Static("countTime", &AdsScr::countTime)
      .Field("IntervalTime", &AdsScr::IntervalTime)
      .Operation("RequestInterstitial", &AdsScr::RequestInterstitial)
      .Operation("OnStart", &AdsScr::OnStart)
      .Operation("ShowAd", &AdsScr::ShowAd)
      .Operation("HandleOnAdClosed", &AdsScr::HandleOnAdClosed)
      .Operation("NextAdsCountdowning", &AdsScr::NextAdsCountdowning);
}

BARRAGE_COMPONENT(AdsScr);

void AdsScr::Awake() {
  if (isOnGameInit) {
    platform::VideoAds::Initialize(ServiceSettings::VideoAdsGameId(), false);
    platform::MobileAds::Initialize();
    isOnGameInit = false;
  }
  InvokeRepeating("NextAdsCountdowning", 0, 1);
}

void AdsScr::RequestInterstitial() {
  interstitial = platform::MobileAds::CreateInterstitial(ServiceSettings::InterstitialAdUnit());
  interstitial->Load();
}

void AdsScr::OnStart() {
  RequestInterstitial();
}

void AdsScr::ShowAd() {
  const float now = platform::Time::time();
  if (nextAd > now) return;
  // The spacing is taken before a source is chosen, so ending at the panel uses it up too. At time
  // 30 the default interval of 25 gives 55.
  nextAd = now + static_cast<float>(nextAdInterval);
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->OnAdClosed(this, [this] { HandleOnAdClosed(); });
    interstitial->Show();
  } else if (platform::VideoAds::IsReady()) {
    platform::VideoAds::Show();
  } else if (NoAdsG) {
    NoAdsG->SetActive(true);
  }
}

void AdsScr::HandleOnAdClosed() {
  // Counts again from the close, leaving out the time the ad was open: closing at 42 gives 67.
  nextAd = platform::Time::time() + static_cast<float>(nextAdInterval);
  if (interstitial && interstitial->IsLoaded()) interstitial->Destroy();
}

void AdsScr::NextAdsCountdowning() {
  // From 3 the steps give 2, 1, 0 and the third cancels the repeat; from 0 the first step cancels
  // it and restores 0.
  --countTime;
  if (countTime <= 0) {
    CancelInvoke("NextAdsCountdowning");
    countTime = 0;
  }
}

}  // namespace barrage
