// The gold recharge screen: start, rewards, the video button's cooldown display, the rating
// round trip to the store page and closing.
#include "store/RechargeUI.h"

#include <string>

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/AdsScr.h"
#include "services/ServiceSettings.h"
#include "store/StoreScr.h"
#include "weapons/NumberFormat.h"

namespace barrage {

using platform::Color;
using platform::GameObject;
using platform::Prefs;

namespace {
// Pays gold for videos and for a rating, and shows the balance and the video cooldown. Each reward
// goes through ObtainGolds, which changes the shared balance, stores it and refreshes the labels.
// The video path runs from the button to AdsScr, which reports the cooldown back through
// NextAdsCountdowning. The rating path spans an absence from the game: OnRate stores a flag and
// opens the store page, then either the returning focus or a later Start settles it.
constexpr int32_t kRateReward = 3500;
constexpr int32_t kLateRateReward = 200;
constexpr float kAwayAtLeast = 3.0f;    // seconds on the store page that count as a rating
constexpr float kRecolourDelay = 0.1f;  // the removed row has left the list by then
const Color kCooling{0.5f, 0.5f, 0.5f, 1};
const Color kReady{1, 0, 0, 1};
const Color kRowEven{1, 1, 1, 1};
const Color kRowOdd{1, 1, 0.6431f, 1};
}  // namespace

void RechargeUI::Describe(platform::ClassBuilder<RechargeUI>& c) {
  c.Field("CommentG", &RechargeUI::CommentG)
      .Field("StoreUIG", &RechargeUI::StoreUIG)
      .State("_ads", &RechargeUI::_ads)
      .Field("RewardButIma", &RechargeUI::RewardButIma)
      .Field("RewardButCoolingIma", &RechargeUI::RewardButCoolingIma)
      .State("isRateing", &RechargeUI::isRateing)
      .State("rateTiming", &RechargeUI::rateTiming)
      .Field("ContentT", &RechargeUI::ContentT)
      .Field("CoolingText", &RechargeUI::CoolingText)
      .Field("MyGoldsText", &RechargeUI::MyGoldsText)
      .Operation("ObtainGolds", &RechargeUI::ObtainGolds)
      .Operation("OnTaskAToAds", &RechargeUI::OnTaskAToAds)
      .Operation("OfferAdsReward", &RechargeUI::OfferAdsReward)
      .Operation("OnRate", &RechargeUI::OnRate)
      .Operation("OnApplicationFocus", &RechargeUI::OnApplicationFocus)
      .Operation("ContentImagesColor", &RechargeUI::ContentImagesColor)
      .Operation("OnClose", &RechargeUI::OnClose);
}

void RechargeUI::OnEnable() {
  ShowGold();
}

void RechargeUI::Start() {
  _ads = gameObject()->GetComponent<AdsScr>();
  // Hands this screen to the advertisement controller, which needs it to drive the cooldown
  // display.
  if (AdsScr* ads = _ads.Get()) ads->OnRechargeUIInit(this);

  // The order of the tests matters: a rating paid on return leaves kCommenting stored beside
  // kCommented, and testing kCommenting first would pay it again.
  if (Prefs::HasKey(saved::kCommented)) {
    SettleRating();
  } else if (Prefs::HasKey(saved::kCommenting)) {
    Prefs::DeleteKey(saved::kCommenting);
    Prefs::SetInt(saved::kCommented, 1);
    SettleRating();
    PlayReward();
    ObtainGolds(kLateRateReward);
  }
}

void RechargeUI::SettleRating() {
  // The row may still count as a child just after Destroy. Recolouring at once would give the rows
  // below it stripes for their old positions, so that step is delayed.
  if (CommentG) platform::Destroy(CommentG);
  Invoke("ContentImagesColor", kRecolourDelay);
}

void RechargeUI::ObtainGolds(int32_t Amount) {
  PlayReward();
  // The sum stops at the top of 32 bits instead of wrapping to a negative balance.
  Main_Camera::Gold = saved::SaturatingAdd(Main_Camera::Gold, Amount);
  Prefs::SetInt(saved::kGold, Main_Camera::Gold);
  ShowGold();
  // With the store panel open behind this screen, its gold labels must follow the new balance too.
  if (StoreUIG && StoreUIG->ActiveSelf())
    platform::SendMessage(gameObject()->Root(), "MyGoldShowRefresh");
}

void RechargeUI::ShowGold() {
  if (platform::Text* label = MyGoldsText.Get()) label->text = GoldText(Main_Camera::Gold);
}

void RechargeUI::PlayReward() const {
  if (auto* reward = gameObject()->GetComponent<platform::AudioSource>()) reward->Play();
}

void RechargeUI::PlayClick() const {
  // The click plays on the parent, which stays active when OnClose hides this object.
  GameObject* store = gameObject()->Parent();
  if (auto* click = store ? store->GetComponent<platform::AudioSource>() : nullptr) click->Play();
}

// --- the rewarded video ---

void RechargeUI::OnTaskAToAds() {
  if (platform::Image* button = RewardButIma.Get()) {
    // The button is blocked before the video is requested, so a second press cannot ask for
    // another; NextAdsCountdowning unblocks it when the time left reaches zero.
    button->raycastTarget = false;
    button->color = kCooling;
  }
  if (platform::Image* overlay = RewardButCoolingIma.Get()) overlay->SetFillAmount(1);
  PlayClick();
  if (AdsScr* ads = _ads.Get()) ads->ShowRewardAd();
}

void RechargeUI::NextAdsCountdowning(float countTime, float IntervalTime) {
  // With 45.6 s left of 60 the button stays grey and blocked, the overlay is filled to 0.76 and
  // the label says 45 s, the fraction being cut off. At 0 the button turns red, the overlay
  // empties and the label clears.
  const bool ready = countTime <= 0;
  if (platform::Image* button = RewardButIma.Get()) {
    button->raycastTarget = ready;
    button->color = ready ? kReady : kCooling;
  }
  if (platform::Image* overlay = RewardButCoolingIma.Get())
    overlay->SetFillAmount(countTime / IntervalTime);
  if (platform::Text* label = CoolingText.Get())
    label->text = ready ? std::string()
                        : "Next video in " + std::to_string(static_cast<int32_t>(countTime)) + " s";
}

void RechargeUI::OfferAdsReward() {
  ObtainGolds(kVideoReward);
}

// --- rating ---

void RechargeUI::OnRate() {
  PlayClick();
  rateTiming = platform::Time::realtimeSinceStartup();
  isRateing = true;
  // Stored before the page opens, so that if the game is closed meanwhile, the next Start still
  // finds the open reward and pays the smaller sum.
  Prefs::SetInt(saved::kCommenting, 1);
  platform::OpenAddress(ServiceSettings::StoreListingUrl(), gameObject());
}

void RechargeUI::OnApplicationFocus(bool isFocus) {
  if (!isRateing || !isFocus) return;
  // A press at 100 s with focus back at 104 s pays the full reward. Back at 102.5 s nothing is
  // paid and the row stays, but kCommenting remains for a later Start.
  if (platform::Time::realtimeSinceStartup() - rateTiming > kAwayAtLeast) {
    Prefs::SetInt(saved::kCommented, 1);
    SettleRating();
    ObtainGolds(kRateReward);
  }
  // The first return of focus ends the wait whatever the outcome, so later focus changes pay
  // nothing.
  isRateing = false;
}

void RechargeUI::ContentImagesColor() {
  GameObject* list = ContentT.Get();
  if (!list) return;
  for (int i = 0; i < list->ChildCount(); ++i) {
    GameObject* row = list->Child(i);
    if (auto* image = row ? row->GetComponent<platform::Image>() : nullptr)
      image->color = i % 2 == 0 ? kRowEven : kRowOdd;
  }
}

// --- leaving ---

void RechargeUI::OnClose() {
  PlayClick();
  // Over the store panel, closing only uncovers it. When the screen was opened alone there is
  // nothing behind it, so closing leaves the store scene.
  if (StoreUIG && StoreUIG->ActiveSelf()) {
    gameObject()->SetActive(false);
    return;
  }
  GameObject* store = gameObject()->Parent();
  if (StoreScr* storeScr = store ? store->GetComponent<StoreScr>() : nullptr) storeScr->OnClose();
}

}  // namespace barrage
