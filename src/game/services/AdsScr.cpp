// Interstitials between levels, the rewarded video of the recharge screen and its cooldown.
#include "services/AdsScr.h"

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "services/ServiceSettings.h"
#include "store/RechargeUI.h"

namespace barrage {

using platform::GameObject;
using platform::MobileAds;
using platform::Routine;
using platform::VideoAds;

namespace {
constexpr const char* kRewardedPlacement = "rewardedVideo";
constexpr float kIndicatorAtLeast = 3.0f;  // the waiting indicator stays this long at least
constexpr float kAfterClose = 0.2f;        // from the video's close to the reward
constexpr float kNextVideoDelay = 0.2f;    // from the reward to the next video's request
constexpr int32_t kRewardWithoutScreen = 2000;
}  // namespace

bool AdsScr::isOnGameInit = true;
float AdsScr::nextAd = 25;
int32_t AdsScr::countTime = 0;

void AdsScr::Describe(platform::ClassBuilder<AdsScr>& c) {
  c.State("interstitial", &AdsScr::interstitial)
      .Static("isOnGameInit", &AdsScr::isOnGameInit)
      .Field("NoAdsG", &AdsScr::NoAdsG)
      .Static("nextAd", &AdsScr::nextAd)
      .Field("nextAdInterval", &AdsScr::nextAdInterval)
      .State("rewardBasedVideo", &AdsScr::rewardBasedVideo)
      .Field("LoadingR", &AdsScr::LoadingR)
      .State("LoadingRClone", &AdsScr::LoadingRClone)
      .State("isWaitingRewardClosed", &AdsScr::isWaitingRewardClosed)
      .State("isWaitingReward", &AdsScr::isWaitingReward)
      .State("recUI", &AdsScr::recUI)
      .Static("countTime", &AdsScr::countTime)
      .Field("IntervalTime", &AdsScr::IntervalTime)
      .Operation("RequestInterstitial", &AdsScr::RequestInterstitial)
      .Operation("OnStart", &AdsScr::OnStart)
      .Operation("ShowAd", &AdsScr::ShowAd)
      .Operation("HandleOnAdClosed", &AdsScr::HandleOnAdClosed)
      .Operation("RequestRewardBasedVideo", &AdsScr::RequestRewardBasedVideo)
      .Operation("ShowRewardAd", &AdsScr::ShowRewardAd)
      .Operation("WaitingRewardAdShow", &AdsScr::WaitingRewardAdShow)
      .Operation("WaitingRewardClosed", &AdsScr::WaitingRewardClosed)
      .Operation("HandleRewardBasedVideoClosed", &AdsScr::HandleRewardBasedVideoClosed)
      .Operation("OfferAdsReward", &AdsScr::OfferAdsReward)
      .Operation("NextAdsCountdowning", &AdsScr::NextAdsCountdowning);
}

void AdsScr::Awake() {
  if (isOnGameInit) {
    VideoAds::Initialize(ServiceSettings::VideoAdsGameId(), false);
    MobileAds::Initialize();
    isOnGameInit = false;
  }
  InvokeRepeating("NextAdsCountdowning", 0, 1);
}

// --- interstitials ---

void AdsScr::RequestInterstitial() {
  interstitial = MobileAds::CreateInterstitial(ServiceSettings::InterstitialAdUnit());
  interstitial->Load();
}

void AdsScr::OnStart() {
  RequestInterstitial();
}

void AdsScr::ShowAd() {
  const float now = platform::Time::time();
  if (nextAd > now) return;
  nextAd = now + static_cast<float>(nextAdInterval);
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->OnAdClosed(this, [this] { HandleOnAdClosed(); });
    interstitial->Show();
  } else if (VideoAds::IsReady()) {
    VideoAds::Show();
  } else if (NoAdsG) {
    NoAdsG->SetActive(true);
  }
}

void AdsScr::HandleOnAdClosed() {
  nextAd = platform::Time::time() + static_cast<float>(nextAdInterval);
  if (interstitial && interstitial->IsLoaded()) interstitial->Destroy();
}

// --- the rewarded video ---

void AdsScr::RequestRewardBasedVideo() {
  rewardBasedVideo = &MobileAds::RewardedVideo();
  rewardBasedVideo->Load(ServiceSettings::RewardedAdUnit());
}

void AdsScr::ShowRewardAd() {
  countTime = static_cast<int32_t>(IntervalTime);
  InvokeRepeating("NextAdsCountdowning", 0, 1);
  StartCoroutine(WaitingRewardAdShow());
}

bool AdsScr::RewardedLoaded() const {
  return rewardBasedVideo && rewardBasedVideo->IsLoaded();
}

Routine AdsScr::WaitingRewardAdShow() {
  if (GameObject* indicator = platform::Instantiate(LoadingR.Get(), gameObject(), false)) {
    indicator->SetLocalPosition(platform::Vector3::Zero());
    LoadingRClone = indicator;
  }
  co_await platform::WaitForSeconds(kIndicatorAtLeast);
  do {
    co_await platform::NextFrame();
  } while (!RewardedLoaded() && !VideoAds::IsReady(kRewardedPlacement));

  if (LoadingRClone) platform::Destroy(LoadingRClone);
  if (RewardedLoaded()) {
    rewardBasedVideo->OnAdClosed(this, [this] { HandleRewardBasedVideoClosed(); });
    rewardBasedVideo->OnAdRewarded(
        this, [this](const platform::AdReward& reward) { HandleRewardBasedVideoRewarded(reward); });
    isWaitingRewardClosed = true;
    StartCoroutine(WaitingRewardClosed());
    rewardBasedVideo->Show();
  } else {
    VideoAds::Show(kRewardedPlacement);
  }
}

// A video closed before its reward is used up as well: the next one is asked for either way, so
// the next wait for a video can end. One frame, then frames until the close is heard, in one
// do-while: clang 14 crashes splitting the coroutine of a wait followed by a separate waiting
// loop at -O2 and above.
Routine AdsScr::WaitingRewardClosed() {
  do {
    co_await platform::NextFrame();
  } while (isWaitingRewardClosed);
  co_await platform::WaitForSeconds(kAfterClose);
  if (!isWaitingReward) {
    Invoke("RequestRewardBasedVideo", kNextVideoDelay);
    co_return;
  }
  isWaitingReward = false;
  OfferAdsReward();
}

// The routine that pays ends with this controller; a reward earned and not yet paid is paid now,
// straight into the ledger (the screens are going too).
void AdsScr::OnDestroy() {
  if (!isWaitingReward) return;
  isWaitingReward = false;
  const int32_t reward = servesScreen_ ? RechargeUI::kVideoReward : kRewardWithoutScreen;
  Main_Camera::Gold = saved::SaturatingAdd(Main_Camera::Gold, reward);
  platform::Prefs::SetInt(saved::kGold, Main_Camera::Gold);
}

void AdsScr::HandleRewardBasedVideoClosed() {
  isWaitingRewardClosed = false;
}

void AdsScr::HandleRewardBasedVideoRewarded(const platform::AdReward&) {
  isWaitingReward = true;
}

void AdsScr::OfferAdsReward() {
  Invoke("RequestRewardBasedVideo", kNextVideoDelay);
  if (RechargeUI* screen = recUI.Get()) {
    screen->OfferAdsReward();
  } else if (Main_Camera* controller = Main_Camera::mCameraScr.Get()) {
    controller->OnGoldConsumpAndAdd(kRewardWithoutScreen);
  }
}

// --- the recharge screen's cooldown ---

void AdsScr::OnRechargeUIInit(RechargeUI* rUI) {
  recUI = rUI;
  servesScreen_ = rUI != nullptr;
  RequestRewardBasedVideo();
  NextAdsCountdowning();
}

void AdsScr::NextAdsCountdowning() {
  --countTime;
  if (countTime <= 0) {
    CancelInvoke("NextAdsCountdowning");
    countTime = 0;
  }
  if (RechargeUI* screen = recUI.Get())
    screen->NextAdsCountdowning(static_cast<float>(countTime), IntervalTime);
}

}  // namespace barrage
