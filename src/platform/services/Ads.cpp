// Advertisements: the game-facing objects, and the none, demo and scripted backends behind them.
//
// Sections: backend interface · none · scripted · demo · front end (InterstitialAd,
// RewardedVideoAd, MobileAds, VideoAds) · selection and script lines · dump codecs.
#include "platform/services/Ads.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/services/ServiceHub.h"
#include "platform/services/Services.h"

namespace platform {
namespace {

using services::OwnedHandler;

// --- backend interface ---

// What a backend reports back; called on the main loop only (backends post from their threads).
struct AdsNotifications {
  static void InterstitialClosed(uint64_t id);
  static void RewardedClosed();
  static void Rewarded(const AdReward& reward);
};

// The front end talks to one backend at a time, through State().backend, and checks that an ad is
// loaded before it asks for a show. A show returns nothing; its end comes back later through
// AdsNotifications. Interstitials are told apart by the id of their InterstitialAd, while a
// backend has just one rewarded video.
class AdsBackend {
 public:
  virtual ~AdsBackend() = default;
  virtual void Initialize() {}
  virtual void LoadInterstitial(uint64_t id, const std::string& adUnit) = 0;
  virtual bool InterstitialLoaded(uint64_t id) = 0;
  virtual void ShowInterstitial(uint64_t id, const std::string& adUnit) = 0;
  virtual void DestroyInterstitial(uint64_t id) = 0;
  virtual void LoadRewarded(const std::string& adUnit) = 0;
  virtual bool RewardedLoaded() = 0;
  virtual void ShowRewarded() = 0;
  // Empty by default, so a backend with nothing to start for videos, such as none or scripted,
  // need not override it.
  virtual void InitializeVideo(const std::string& gameId) {}
  virtual bool VideoReady(const std::string& placement) = 0;
  virtual void ShowVideo(const std::string& placement) = 0;
};

// --- none: never anything to show ---

class NoAds final : public AdsBackend {
 public:
  void LoadInterstitial(uint64_t, const std::string&) override {}
  // With every readiness query false, the front end never passes a show on to this backend, and no
  // close or reward is reported.
  bool InterstitialLoaded(uint64_t) override { return false; }
  void ShowInterstitial(uint64_t, const std::string&) override {}
  void DestroyInterstitial(uint64_t) override {}
  void LoadRewarded(const std::string&) override {}
  bool RewardedLoaded() override { return false; }
  void ShowRewarded() override {}
  bool VideoReady(const std::string&) override { return false; }
  void ShowVideo(const std::string&) override {}
};

// --- scripted: script lines decide what loads and when it closes ---

class ScriptedAds final : public AdsBackend {
 public:
  void LoadInterstitial(uint64_t id, const std::string&) override {
    Ad& ad = interstitials_[id];
    ad.requested = true;
    // Without fill the ad stays requested but not loaded, and a later script line can still make
    // it ready.
    ad.loaded = interstitialFill_;
  }
  bool InterstitialLoaded(uint64_t id) override {
    const auto it = interstitials_.find(id);
    return it != interstitials_.end() && it->second.loaded;
  }
  void ShowInterstitial(uint64_t id, const std::string&) override {
    if (!InterstitialLoaded(id)) return;
    interstitials_[id].loaded = false;
    showingInterstitial_ = id;
  }
  void DestroyInterstitial(uint64_t id) override { interstitials_.erase(id); }
  void LoadRewarded(const std::string&) override {
    rewarded_.requested = true;
    rewarded_.loaded = rewardedFill_;
  }
  bool RewardedLoaded() override { return rewarded_.loaded; }
  void ShowRewarded() override {
    if (!rewarded_.loaded) return;
    rewarded_.loaded = false;
    // The request goes too, so a later rewarded-loaded line changes only what the next Load will
    // get.
    rewarded_.requested = false;
    showingRewarded_ = true;
  }
  bool VideoReady(const std::string& placement) override {
    const auto it = videoReady_.find(placement);
    return it != videoReady_.end() && it->second;
  }
  // A shown video leaves no state behind: no script event closes it, and it stays ready until a
  // video-ready line says otherwise.
  void ShowVideo(const std::string&) override {}

  // Reaches ads already asked for as well as later loads: after a Load with fill false,
  // "interstitial-loaded true" makes that ad ready. The one on screen is passed over, so it cannot
  // become ready while it shows.
  void SetInterstitialFill(bool fill) {
    interstitialFill_ = fill;
    for (auto& [id, ad] : interstitials_)
      if (ad.requested && id != showingInterstitial_) ad.loaded = fill;
  }
  void SetRewardedFill(bool fill) {
    rewardedFill_ = fill;
    if (rewarded_.requested) rewarded_.loaded = fill;
  }
  void SetVideoReady(const std::string& placement, bool ready) { videoReady_[placement] = ready; }
  bool CloseInterstitial(std::string& error) {
    if (showingInterstitial_ == 0) {
      error = "no interstitial is on screen to close";
      return false;
    }
    // Cleared before the notice is posted, so a second close line fails instead of reporting the
    // same ad twice. 0 can stand for "none" because ids start at 1.
    const uint64_t id = std::exchange(showingInterstitial_, 0);
    services::PostToMainLoop([id] { AdsNotifications::InterstitialClosed(id); });
    return true;
  }
  bool CloseRewarded(std::string& error) {
    if (!showingRewarded_) {
      error = "no rewarded video is on screen to close";
      return false;
    }
    showingRewarded_ = false;
    services::PostToMainLoop([] { AdsNotifications::RewardedClosed(); });
    return true;
  }
  // Leaves the video on screen, so a script must send the reward before the close; after
  // rewarded-closed this fails.
  bool Reward(std::string& error) {
    if (!showingRewarded_) {
      error = "no rewarded video is on screen to grant a reward";
      return false;
    }
    services::PostToMainLoop([] { AdsNotifications::Rewarded({"coins", 1}); });
    return true;
  }

 private:
  struct Ad {
    bool requested = false;
    bool loaded = false;
  };
  std::map<uint64_t, Ad> interstitials_;
  Ad rewarded_;
  // What a Load gets. Both start false, so nothing loads until a script line says so.
  bool interstitialFill_ = false, rewardedFill_ = false;
  std::map<std::string, bool> videoReady_;
  uint64_t showingInterstitial_ = 0;
  bool showingRewarded_ = false;
};

// --- demo: a stand-in service with a thread of its own ---

std::atomic<int64_t> gDemoLoadMs{1500};
// Both times are in milliseconds and are read when a task is queued, so a change leaves tasks
// already waiting as they were.
std::atomic<int64_t> gDemoShowMs{4000};

// Loads and the ends of shows are tasks with a due time, run by the worker or, on the web, by the
// main loop's round. mutex_ guards the task list and the loaded flags, because the main loop asks
// for the flags while the worker may be setting them. Tasks reach game code only by posting to the
// main loop.
class DemoAds final : public AdsBackend {
 public:
#ifdef __EMSCRIPTEN__
  // No threads on the web: the main loop runs the due tasks once a frame.
  DemoAds() {
    services::SetMainLoopRound("demo ads", [this] { RunDue(); });
  }
  ~DemoAds() override {
    services::SetMainLoopRound("demo ads", {});
  }
#else
  DemoAds() : worker_([this] { Run(); }) {}
  // stop_ is set under the lock so the worker cannot miss it between its check and its wait. The
  // join comes before the members the worker uses are destroyed. Tasks not yet due are dropped.
  ~DemoAds() override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
#endif

  void Initialize() override {}
  void LoadInterstitial(uint64_t id, const std::string&) override {
    // Writes the flag without locking, because the task already runs with mutex_ held; locking
    // here would block the worker on itself.
    After(gDemoLoadMs, [this, id] { loadedInterstitials_[id] = true; });
  }
  bool InterstitialLoaded(uint64_t id) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = loadedInterstitials_.find(id);
    return it != loadedInterstitials_.end() && it->second;
  }
  void ShowInterstitial(uint64_t id, const std::string& adUnit) override {
    // Consume tests and removes the ad under one lock, so one load gives one show and the next
    // show needs another Load.
    if (!Consume(loadedInterstitials_, id)) return;
    Present({"Advertisement", {"Demo interstitial", "ad unit: " + adUnit}, true},
            [id] { AdsNotifications::InterstitialClosed(id); }, {});
  }
  void DestroyInterstitial(uint64_t id) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    loadedInterstitials_.erase(id);
  }
  void LoadRewarded(const std::string&) override {
    After(gDemoLoadMs, [this] { rewardedLoaded_ = true; });
  }
  bool RewardedLoaded() override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return rewardedLoaded_;
  }
  void ShowRewarded() override {
    {
      // The lock must end with this block: Present calls After, which takes mutex_ again, and one
      // thread cannot lock a std::mutex twice.
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!rewardedLoaded_) return;
      rewardedLoaded_ = false;
    }
    Present(
        {"Advertisement", {"Demo rewarded video", "watch to the end for the reward"}, true},
        [] { AdsNotifications::RewardedClosed(); },
        [] {
          AdsNotifications::Rewarded({"coins", 1});
        });
  }
  void InitializeVideo(const std::string&) override {
    After(gDemoLoadMs, [this] { videoInitialised_ = true; });
  }
  bool VideoReady(const std::string&) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    return videoInitialised_;
  }
  void ShowVideo(const std::string& placement) override {
    if (!VideoReady(placement)) return;
    // Both callbacks are empty, since VideoAds reports neither a close nor a reward. Nothing is
    // consumed either, so the video stays ready for the next show.
    Present({"Advertisement", {"Demo video", "placement: " + placement}, true}, {}, {});
  }

 private:
  using Clock = std::chrono::steady_clock;
  // A task must not call After, Consume or the readiness queries, since they lock the mutex it
  // already runs under.
  struct Task {
    Clock::time_point due;
    std::function<void()> fn;  // runs on the worker with mutex_ held
  };

  void After(const std::atomic<int64_t>& ms, std::function<void()> fn) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back({Clock::now() + std::chrono::milliseconds(ms.load()), std::move(fn)});
    }
    // The new task may be due before the one the worker sleeps for: while it waits 4000 ms for a
    // show to end, a load due in 1500 ms can arrive.
    wake_.notify_all();
  }
  bool Consume(std::map<uint64_t, bool>& loaded, uint64_t id) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto it = loaded.find(id);
    if (it == loaded.end() || !it->second) return false;
    loaded.erase(it);
    return true;
  }
  // Shows the stand-in; when its time is up the worker posts the reward (if any) and the close.
  // Closed early by the player, it posts only the close.
  void Present(ServiceOverlay overlay, const std::function<void()>& closed,
               const std::function<void()>& rewarded) {
    // Shared by the player's close and the timer; exchange lets only the first of them through.
    // Without it, a video closed after 2 of its 4 seconds would still give its reward at the end
    // and report a second close.
    auto done = std::make_shared<std::atomic<bool>>(false);
    services::ShowOverlay(std::move(overlay), [done, closed] {
      if (done->exchange(true)) return;
      if (closed) services::PostToMainLoop(closed);
    });
    // Taken now rather than when the timer fires, so the clear refers to this overlay and not to
    // one shown in the meantime.
    const uint64_t token = services::OverlayToken();
    After(gDemoShowMs, [done, closed, rewarded, token] {
      if (done->exchange(true)) return;
      services::ClearOverlay(token);
      // The reward enters the queue ahead of the close, the same order a script has to use.
      if (rewarded) services::PostToMainLoop(rewarded);
      if (closed) services::PostToMainLoop(closed);
    });
  }
  // The task due first, or tasks_.end(); mutex_ held.
  std::vector<Task>::iterator NextTask() {
    // A plain scan of an unsorted list. The strict comparison keeps the task queued first when two
    // are due together: with due times 4000, 1500 and 1500 the second entry wins.
    auto next = tasks_.end();
    for (auto it = tasks_.begin(); it != tasks_.end(); ++it)
      if (next == tasks_.end() || it->due < next->due) next = it;
    return next;
  }
  // Every task that fell due, in due order; mutex_ held.
  void RunDueLocked() {
    for (auto next = NextTask(); next != tasks_.end() && next->due <= Clock::now();
         next = NextTask()) {
      // Moved out before the erase, which destroys the task and makes next invalid. The search
      // then starts afresh, so a task that fell due while another ran is run as well.
      auto fn = std::move(next->fn);
      tasks_.erase(next);
      fn();
    }
  }
  // The web's round, once a frame.
  void RunDue() {
    const std::lock_guard<std::mutex> lock(mutex_);
    RunDueLocked();
  }
  // The worker's loop: what fell due, then sleep until the next task is due or one is added.
  void Run() {
    // Held except while waiting, so a task added by the main loop is either found by NextTask or
    // wakes the wait. A wake-up without cause only goes round the loop once more.
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
      RunDueLocked();
      const auto next = NextTask();
      if (stop_) break;
      if (next == tasks_.end())
        wake_.wait(lock);
      else
        wake_.wait_until(lock, next->due);
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Task> tasks_;
  bool stop_ = false;
  std::map<uint64_t, bool> loadedInterstitials_;
  bool rewardedLoaded_ = false;
  bool videoInitialised_ = false;
#ifndef __EMSCRIPTEN__
  std::thread worker_;  // last: starts once everything above exists
#endif
};

// --- front end state (main loop only) ---

struct AdsState {
  std::string name = "none";
  std::unique_ptr<AdsBackend> backend = std::make_unique<NoAds>();
  // Keyed by the id of the InterstitialAd, whose destructor erases the entry.
  std::map<uint64_t, std::vector<OwnedHandler<>>> interstitialClosed;
  std::vector<OwnedHandler<>> rewardedClosed;
  std::vector<OwnedHandler<const AdReward&>> rewarded;
  // Not reset when the backend changes, so ads made before and after a switch never share an id.
  uint64_t nextId = 1;
};

// Never deleted, so an ad object destroyed late in the process's exit can still reach its backend
// and handler list.
AdsState& State() {
  static AdsState* state = new AdsState;  // kept for the process, like the service it stands for
  return *state;
}

// Dead handlers are dropped when a list is next used, not at the moment they die.
template <class... A>
void Prune(std::vector<OwnedHandler<A...>>& list) {
  std::erase_if(list, [](const OwnedHandler<A...>& h) { return !h.Alive(); });
}

void AdsNotifications::InterstitialClosed(uint64_t id) {
  services::Record("ads", "interstitial.closed");
  // Runs over a copy, so a handler may add handlers or destroy the ad without upsetting the loop.
  // One added during the call first hears of the next close.
  auto handlers = State().interstitialClosed[id];
  for (const auto& h : handlers) h();
}

void AdsNotifications::RewardedClosed() {
  services::Record("ads", "rewarded.closed");
  Prune(State().rewardedClosed);
  const auto handlers = State().rewardedClosed;
  for (const auto& h : handlers) h();
}

void AdsNotifications::Rewarded(const AdReward& reward) {
  services::Record("ads", "rewarded.reward", Json::array({reward.type, reward.amount}));
  Prune(State().rewarded);
  const auto handlers = State().rewarded;
  for (const auto& h : handlers) h(reward);
}

RewardedVideoAd gRewardedVideo;

}  // namespace

// --- InterstitialAd ---

InterstitialAd::InterstitialAd(std::string adUnit)
    : adUnit_(std::move(adUnit)), id_(State().nextId++) {}

// Goes to the backend even if Destroy already did; erasing an id that is gone does nothing.
InterstitialAd::~InterstitialAd() {
  State().backend->DestroyInterstitial(id_);
  State().interstitialClosed.erase(id_);
}

void InterstitialAd::Load() {
  services::Record("ads", "interstitial.load", Json::array({adUnit_}));
  // A call after Destroy is still recorded, but no request reaches the backend.
  if (!destroyed_) State().backend->LoadInterstitial(id_, adUnit_);
}

bool InterstitialAd::IsLoaded() const {
  return !destroyed_ && State().backend->InterstitialLoaded(id_);
}

void InterstitialAd::Show() {
  // Asked once, so the record and the decision below agree. Showing an ad that is not ready
  // records false and does nothing more.
  const bool loaded = IsLoaded();
  services::Record("ads", "interstitial.show", Json::array({adUnit_, loaded}));
  if (loaded) State().backend->ShowInterstitial(id_, adUnit_);
}

// From here on Load, IsLoaded and Show leave the backend alone. The close handlers stay until the
// destructor, so a close already posted still finds them.
void InterstitialAd::Destroy() {
  services::Record("ads", "interstitial.destroy", Json::array({adUnit_}));
  destroyed_ = true;
  State().backend->DestroyInterstitial(id_);
}

void InterstitialAd::OnAdClosed(Component* owner, std::function<void()> handler) {
  auto& list = State().interstitialClosed[id_];
  // Pruning on each subscription keeps the list from growing with handlers of owners that are
  // gone.
  Prune(list);
  list.emplace_back(owner, std::move(handler));
}

// --- RewardedVideoAd ---

void RewardedVideoAd::Load(const std::string& adUnit) {
  services::Record("ads", "rewarded.load", Json::array({adUnit}));
  State().backend->LoadRewarded(adUnit);
}

bool RewardedVideoAd::IsLoaded() const {
  return State().backend->RewardedLoaded();
}

void RewardedVideoAd::Show() {
  const bool loaded = IsLoaded();
  services::Record("ads", "rewarded.show", Json::array({loaded}));
  if (loaded) State().backend->ShowRewarded();
}

void RewardedVideoAd::OnAdClosed(Component* owner, std::function<void()> handler) {
  Prune(State().rewardedClosed);
  State().rewardedClosed.emplace_back(owner, std::move(handler));
}

void RewardedVideoAd::OnAdRewarded(Component* owner, std::function<void(const AdReward&)> handler) {
  Prune(State().rewarded);
  State().rewarded.emplace_back(owner, std::move(handler));
}

// --- MobileAds, VideoAds ---

void MobileAds::Initialize(std::function<void()> done) {
  services::Record("ads", "initialize");
  State().backend->Initialize();
  // Posted rather than called, so done does not run inside Initialize. It does not wait for an ad
  // to load.
  if (done) services::PostToMainLoop(std::move(done));
}

std::shared_ptr<InterstitialAd> MobileAds::CreateInterstitial(const std::string& adUnit) {
  return std::make_shared<InterstitialAd>(adUnit);
}

// Every caller gets the same object, and its methods work on the shared backend and handler lists,
// so a Load in one place makes the video ready for all.
RewardedVideoAd& MobileAds::RewardedVideo() {
  return gRewardedVideo;
}

void VideoAds::Initialize(const std::string& gameId, bool testMode) {
  services::Record("ads", "video.initialize", Json::array({gameId, testMode}));
  State().backend->InitializeVideo(gameId);
}

bool VideoAds::IsReady(const std::string& placement) {
  return State().backend->VideoReady(placement);
}

void VideoAds::Show(const std::string& placement) {
  const bool ready = IsReady(placement);
  services::Record("ads", "video.show", Json::array({placement, ready}));
  if (ready) State().backend->ShowVideo(placement);
}

// --- selection and script lines ---

bool SelectAdsBackend(const std::string& name, std::string& err) {
  // Built in a local first, so an unknown name returns with the current backend and its handlers
  // untouched.
  std::unique_ptr<AdsBackend> backend;
  if (name == "none")
    backend = std::make_unique<NoAds>();
  else if (name == "scripted")
    backend = std::make_unique<ScriptedAds>();
  else if (name == "demo")
    backend = std::make_unique<DemoAds>();
  else {
    err = "unknown advertisement backend '" + name + "' (none, demo or scripted)";
    return false;
  }
  AdsState& s = State();
  // Destroys the old backend together with its loaded ads. Interstitials made earlier keep their
  // ids but must be loaded again, and the cleared lists below mean they must subscribe again too.
  s.backend = std::move(backend);
  s.name = name;
  s.interstitialClosed.clear();
  s.rewardedClosed.clear();
  s.rewarded.clear();
  return true;
}

const std::string& AdsBackendName() {
  return State().name;
}

// Turns seconds into whole milliseconds, cut and not rounded: 1.5 gives 1500 and 0.0019 gives 1.
void SetDemoAdTiming(double loadSeconds, double showSeconds) {
  gDemoLoadMs = static_cast<int64_t>(loadSeconds * 1000);
  gDemoShowMs = static_cast<int64_t>(showSeconds * 1000);
}

namespace {
bool ParseFlag(const std::string& word, bool& out, std::string& error) {
  if (word == "true" || word == "false") {
    out = word == "true";
    return true;
  }
  error = "expected true or false, found '" + word + "'";
  return false;
}
}  // namespace

// Checks the words without touching a backend, so a line can be checked before it is run. The
// parsed flag serves only to find a bad word and is then discarded.
bool ParseAdsScript(const std::vector<std::string>& words, std::string& error) {
  if (words.empty()) {
    error =
        "ads needs an event: interstitial-loaded, rewarded-loaded, video-ready, "
        "interstitial-closed, rewarded-closed or rewarded-reward";
    return false;
  }
  const std::string& event = words[0];
  bool flag = false;
  // n counts the event word as well: "video-ready lobby true" has 3 words.
  auto expect = [&](size_t n, const char* usage) {
    if (words.size() == n) return true;
    error = std::string("ads ") + event + " takes " + usage;
    return false;
  };
  if (event == "interstitial-loaded" || event == "rewarded-loaded")
    return expect(2, "true or false") && ParseFlag(words[1], flag, error);
  if (event == "video-ready")
    return expect(3, "PLACEMENT true|false") && ParseFlag(words[2], flag, error);
  if (event == "interstitial-closed" || event == "rewarded-closed" || event == "rewarded-reward")
    return expect(1, "no arguments");
  error = "unknown ads event '" + event + "'";
  return false;
}

bool HandleAdsScript(World& world, const std::vector<std::string>& words, std::string& error) {
  // After this check the word counts are right and each flag is either true or false, so the
  // indexing and the comparisons with "true" below need no tests of their own.
  if (!ParseAdsScript(words, error)) return false;
  // Gives null for none and demo, which have no state a script could set.
  auto* scripted = dynamic_cast<ScriptedAds*>(State().backend.get());
  if (!scripted) {
    error = "ads " + words[0] + " needs --ads scripted (the backend is " + State().name + ")";
    return false;
  }
  const std::string& event = words[0];
  if (event == "interstitial-loaded")
    scripted->SetInterstitialFill(words[1] == "true");
  else if (event == "rewarded-loaded")
    scripted->SetRewardedFill(words[1] == "true");
  else if (event == "video-ready")
    scripted->SetVideoReady(words[1], words[2] == "true");
  else if (event == "interstitial-closed")
    return scripted->CloseInterstitial(error);
  else if (event == "rewarded-closed")
    return scripted->CloseRewarded(error);
  else if (event == "rewarded-reward")
    return scripted->Reward(error);
  // Reached by the three events that only set state; the closes and the reward return their own
  // result, since they fail when nothing is on screen.
  return true;
}

// --- dump codecs ---

bool FieldCodec<InterstitialRef>::Load(const Json& j, InterstitialRef& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.reset();
    return true;
  }
  // The object that Dump writes is therefore for reading only: loading it back fails, and only
  // null goes both ways.
  ctx.Fail("an interstitial is made at run time; content can only give null");
  return false;
}

Json FieldCodec<InterstitialRef>::Dump(const InterstitialRef& v, const DumpContext&) {
  if (!v) return nullptr;
  // The loaded value is asked of the backend at the time of the dump and is false once the ad is
  // destroyed.
  return Json{{"adUnit", v->AdUnit()}, {"loaded", v->IsLoaded()}, {"destroyed", v->IsDestroyed()}};
}

bool FieldCodec<RewardedVideoAd*>::Load(const Json& j, RewardedVideoAd*& out, LoadContext& ctx) {
  if (j.is_null()) {
    out = nullptr;
    return true;
  }
  ctx.Fail("the rewarded video is the service's own object; content can only give null");
  return false;
}

Json FieldCodec<RewardedVideoAd*>::Dump(RewardedVideoAd* const& v, const DumpContext&) {
  if (!v) return nullptr;
  // Only readiness is written, as the current backend reports it at that moment.
  return Json{{"loaded", v->IsLoaded()}};
}

}  // namespace platform
