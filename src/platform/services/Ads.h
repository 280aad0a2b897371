// Advertisements, in the game's terms: a mobile-ads service (interstitials and a shared rewarded
// video) and a video-ads service with named placements.
//
//   MobileAds::Initialize();
//   interstitial = MobileAds::CreateInterstitial(settingInterstitialUnit);
//   interstitial->Load();
//   if (interstitial->IsLoaded()) { interstitial->OnAdClosed(this, [this] {...});
//   interstitial->Show(); } RewardedVideoAd& v = MobileAds::RewardedVideo(); v.Load(unit); ...
//   v.Show(); if (VideoAds::IsReady("rewardedVideo")) VideoAds::Show("rewardedVideo");
//
// What answers depends on the backend chosen at start-up (SelectAdsBackend, Services.h): "none"
// never has anything loaded or ready; "demo" loads after a moment, shows a labelled full-screen
// stand-in (ServiceOverlay) and delivers its notifications from a thread of its own; "scripted"
// does what script lines ("ads ...") tell it. Every call that goes out (initialise, load, show,
// destroy) and every notification delivered is recorded as an "ads" event.
//
// Notifications run on the main loop at the start of a frame, before the frame's updates, and
// never reach a handler whose owner component has been removed. Handlers registered again add to
// the earlier ones (each runs), as the game expects of this service.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/FieldCodec.h"
#include "platform/core/Handle.h"

namespace platform {

class Component;

class InterstitialAd {
 public:
  explicit InterstitialAd(std::string adUnit);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;

  const std::string& AdUnit() const { return adUnit_; }
  uint64_t Id() const { return id_; }
  // Starts loading with a default request; the result is not waited for.
  void Load();
  bool IsLoaded() const;
  void Show();
  void Destroy();
  bool IsDestroyed() const { return destroyed_; }
  // Runs `handler` when this ad, once shown, is closed (while `owner` exists).
  void OnAdClosed(Component* owner, std::function<void()> handler);

 private:
  std::string adUnit_;
  uint64_t id_;
  bool destroyed_ = false;
};

struct AdReward {
  std::string type;
  double amount = 0;
};

// The mobile-ads service's one rewarded-video object.
class RewardedVideoAd {
 public:
  void Load(const std::string& adUnit);
  bool IsLoaded() const;
  void Show();
  void OnAdClosed(Component* owner, std::function<void()> handler);
  void OnAdRewarded(Component* owner, std::function<void(const AdReward&)> handler);
};

struct MobileAds {
  // Initialises the service; `done` runs on the main loop once it is ready (may be empty).
  static void Initialize(std::function<void()> done = {});
  static std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnit);
  static RewardedVideoAd& RewardedVideo();
};

struct VideoAds {
  // The placement shown when the game names none.
  static constexpr const char* kDefaultPlacement = "default";
  static void Initialize(const std::string& gameId, bool testMode);
  static bool IsReady(const std::string& placement = kDefaultPlacement);
  static void Show(const std::string& placement = kDefaultPlacement);
};

using InterstitialRef = std::shared_ptr<InterstitialAd>;

// In the dump an interstitial is {"adUnit", "loaded", "destroyed"} or null; content sets none.
template <>
struct FieldCodec<InterstitialRef> {
  static bool Load(const Json& j, InterstitialRef& out, LoadContext& ctx);
  static Json Dump(const InterstitialRef& v, const DumpContext&);
  static void Remap(InterstitialRef&, const CloneMap&) {}
};

// The shared rewarded video: {"loaded"} in the dump, or null before the game takes it.
template <>
struct FieldCodec<RewardedVideoAd*> {
  static bool Load(const Json& j, RewardedVideoAd*& out, LoadContext& ctx);
  static Json Dump(RewardedVideoAd* const& v, const DumpContext&);
  static void Remap(RewardedVideoAd*&, const CloneMap&) {}
};

}  // namespace platform
