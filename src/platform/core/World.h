// The world: every object of the loaded scene, the frame loop that drives their components, the
// clock, the scheduler of delayed calls and routines (Scheduler.h), and the engine systems
// (physics, screen, audio ...) that hook into the frame.
//
// One frame, in order (RunFrame); its game time is set first, so every step below sees it:
//   1. frame hooks: script events, then queued input events (systems handle them)
//   2. every fixed step of 0.02 s that fell due: pending starts, FixedUpdate, systems' step
//      (physics), then systems' after-step (contact and trigger callbacks)
//   3. pending starts, then Update in creation order
//   4. the timed phase: due delayed calls, repeating calls and routines in due-time order
//   5. LateUpdate, then systems' late phase (render, audio)
//   6. removals that fell due, then a requested scene switch
// Out of focus, the game's time stands still: steps 2 to 5 are skipped. A frame is in focus or
// not as it begins; a focus change among its input events takes effect from the next frame.
// Paused (the game's pause menu), the game's time stands still too, but the screen lives on:
// input still reaches the systems (the menu's buttons click) and the systems' late phase still
// lays out and draws the screen, while no fixed step, update, timed call, routine or late update
// runs and the sound mixes nothing. A pause asked for among a frame's input takes effect from the
// next frame; loading a scene ends it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scheduler.h"
#include "platform/core/System.h"

namespace platform {

class EventLog;
class PrefsStore;
class CloneMap;
struct ClassInfo;

// How far the screen's edges are covered (a phone's notch, rounded corners, home indicator), in
// pixels from each edge; the screen's layout keeps its controls inside the rest.
struct SafeAreaInsets {
  int left = 0, bottom = 0, right = 0, top = 0;
  bool operator==(const SafeAreaInsets&) const = default;
};

class World {
 public:
  static constexpr double kFixedStep = 0.02;

  // Makes one of each of `systems`, in order: by default the registered list (System.h); a test
  // may pass fewer.
  explicit World(const std::vector<SystemEntry>& systems = RegisteredSystems());
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the game code runs in (there is one at a time).
  static World& Current();
  static World* CurrentOrNull() { return current_; }

  // --- objects ---
  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  // An object of the resource store: never in the scene, no lifecycle.
  GameObject* CreateTemplateObject(const std::string& name, GameObject* parent = nullptr);
  // While a tree is being built (content loading), new components wait for AwakenTree.
  void BeginBuild() { ++building_; }
  void EndBuild() { --building_; }
  // Copies `original` (a template or a live object) with its children and components; the copy
  // is named after it with "(Clone)" and references inside the tree point into the copy.
  GameObject* Instantiate(const GameObject* original);
  GameObject* Instantiate(const GameObject* original, const Vector3& position,
                          const Quaternion& rotation, GameObject* parent = nullptr);
  GameObject* Instantiate(const GameObject* original, GameObject* parent,
                          bool worldPositionStays = false);
  // Content loading (between BeginBuild and EndBuild): copies the components and children of
  // `original` onto `target`, an object already built, which stands for the original's root.
  // References inside the copied tree point into it; `target` keeps its own name and transform.
  void PlaceCopy(const GameObject* original, GameObject* target);
  // Marks for removal at the end of this frame, or of the first frame `delay` seconds on.
  void Destroy(GameObject* object, float delay = 0);
  void Destroy(Component* component, float delay = 0);
  const std::vector<GameObject*>& Roots() const { return roots_; }
  const std::vector<GameObject*>& TemplateRoots() const { return templateRoots_; }
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
  // An active object by name anywhere in the scene.
  GameObject* FindByName(const std::string& name) const;
  // Runs the creation steps of every component of a freshly built tree (scene load, content).
  void AwakenTree(GameObject* root);

  // --- scenes ---
  // Scene loaders are given by the content layer; names and list positions come from settings.
  using SceneLoader = std::function<bool(World&, const std::string& name)>;
  void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
  void SetSceneList(std::vector<std::string> names) { sceneList_ = std::move(names); }
  const std::vector<std::string>& SceneList() const { return sceneList_; }
  // Switches at the end of the current frame; every object and component of the scene goes.
  void RequestScene(const std::string& name);
  void RequestScene(int listPosition);
  // Whether this frame asked for another scene (it loads at the end of the frame).
  bool SceneRequested() const { return requestedScene_.has_value(); }
  // Runs at the end of a frame that switches scenes, after the frame and before the old scene
  // goes (the desktop window presents the frame drawn so far: the loading indicator).
  void AddSceneLoadHook(std::function<void(World&)> hook) {
    sceneLoadHooks_.push_back(std::move(hook));
  }
  // Deferred, a frame that switches scenes ends with the old scene still in place (drawn with its
  // loading indicator) and the new one loads first thing in the next frame, before its clock and
  // its script: what the game sees is the same, but a page, which shows a frame only when its
  // frame callback returns, can show the indicator during the load.
  void SetSceneSwitchDeferred(bool deferred) { sceneSwitchDeferred_ = deferred; }
  // Loads a scene a deferred switch left for the next frame now (before a dump or the run's end).
  void FinishSceneSwitch();
  // Unloads what is there and loads `name` now (start-up and tests).
  bool LoadSceneNow(const std::string& name);
  const std::string& SceneName() const { return sceneName_; }
  // Removes every scene object at once (never call from inside the frame).
  void ClearScene();

  // --- frames and time ---
  // Runs one frame that advances the clock by `clockDelta` seconds.
  void RunFrame(double clockDelta);
  // Runs one frame at clock time `clockTime` (the headless clock: frame n at exactly n/60).
  void RunFrameAt(double clockTime);
  double GameTime() const { return gameTime_; }
  double ClockTime() const { return clockTime_; }
  // Frame time seen by callbacks: the fixed step inside the fixed phase.
  double DeltaTime() const { return inFixedPhase_ ? kFixedStep : deltaTime_; }
  double FixedTime() const { return fixedSteps_ * kFixedStep; }
  // Game time seen by callbacks: the fixed step's time inside the fixed phase.
  double Now() const { return inFixedPhase_ ? FixedTime() : gameTime_; }
  int64_t FrameCount() const { return frame_; }
  bool Focused() const { return focused_; }
  void SetFocused(bool focused);
  bool Paused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }

  // --- input ---
  void QueueInput(const InputEvent& e) { inputQueue_.push_back(e); }
  // Runs at the start of each frame, before input (the automation script uses it).
  void AddFrameHook(std::function<void(World&)> hook) { frameHooks_.push_back(std::move(hook)); }

  // --- services the game reaches through the world ---
  RandomGenerator& Random() { return random_; }
  void SetPrefs(PrefsStore* prefs) { prefs_ = prefs; }
  PrefsStore& Prefs();
  void SetScreenSize(int width, int height);
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  // The log of what left the game (automation/EventLog.h), while one is kept.
  void SetEventLog(EventLog* log) { eventLog_ = log; }
  EventLog* EventLogOrNull() const { return eventLog_; }
  // Negative insets count as 0; insets that leave less than one pixel are cut down to leave it.
  void SetSafeAreaInsets(SafeAreaInsets insets) { safeArea_ = insets; }
  // The insets as they apply to the current screen size.
  SafeAreaInsets SafeArea() const;

  // --- systems ---
  template <class S>
  S* GetSystem() const;
  const std::vector<std::unique_ptr<System>>& Systems() const { return systems_; }

  // --- the delayed calls and routines of components (Component's Invoke, StartCoroutine...) ---
  Scheduler& GetScheduler() { return scheduler_; }
  const Scheduler& GetScheduler() const { return scheduler_; }

  // --- used by GameObject and Component ---
  void OnComponentAttached(Component* c);
  void OnActiveChanged(GameObject* object);
  void OnEnabledChanged(Component* c);
  // The tree's two edits, the only code that changes a parent's children or a root list.
  // Link puts `o` (linked nowhere) under `parent`, or in the root list (the templates' for a
  // template) when that is null, at `index` (the end when negative or past the end).
  void Link(CoreKey, GameObject* o, GameObject* parent, int index = -1);
  // Takes `o` out of its parent's children or its root list; it is then linked nowhere.
  void Unlink(CoreKey, GameObject* o);

 private:
  GameObject* MakeObject(const std::string& name, GameObject* parent, bool isTemplate,
                         bool awakened);
  void RunFixedPhase();
  void RunPendingStarts();
  void RunUpdates(std::vector<Component*>& list, void (Component::*callback)());
  void FlushRemovals();
  void RemoveNow(GameObject* object);
  // Runs the removal callbacks of a tree and detaches it; the objects join `doomed`, to be freed.
  void ReleaseTree(GameObject* object, std::vector<GameObject*>& doomed);
  bool IsReleased(const GameObject* o) const;
  void RemoveComponentNow(Component* c);
  void AwakenComponent(Component* c);
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  void CompactLists();
  GameObject* CloneTree(const GameObject* original, GameObject* parent, CloneMap& map,
                        std::vector<std::pair<const Component*, Component*>>& comps);
  void CloneComponents(const GameObject* original, GameObject* copy, CloneMap& map,
                       std::vector<std::pair<const Component*, Component*>>& comps);
  static void CopyFields(const std::vector<std::pair<const Component*, Component*>>& comps,
                         const CloneMap& map);
  void CollectSubtree(GameObject* o, std::vector<GameObject*>& out);
  void FreeObjects(const std::vector<GameObject*>& objects);
  void DispatchFocus(bool focused);

  static inline World* current_ = nullptr;

  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> owned_;  // every object
  int building_ = 0;  // >0 while a tree is built: components wait for AwakenTree
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templateRoots_;

  std::vector<Component*> fixedList_, updateList_, lateList_;
  std::vector<Handle<Component>> pendingStart_;
  bool listsDirty_ = false;

  struct Removal {
    double due;
    Handle<GameObject> object;
    Handle<Component> component;
  };
  std::vector<Removal> removals_;

  Scheduler scheduler_{*this};

  // clock
  int64_t frame_ = -1;
  double clockTime_ = 0;
  double gameTime_ = 0;
  double deltaTime_ = 0;
  int64_t fixedSteps_ = 0;
  bool inFixedPhase_ = false;
  bool focused_ = true;
  bool paused_ = false;

  std::vector<InputEvent> inputQueue_;
  std::vector<std::function<void(World&)>> frameHooks_;
  std::vector<std::unique_ptr<System>> systems_;
  std::unordered_map<std::type_index, System*> systemsByType_;

  SceneLoader sceneLoader_;
  std::vector<std::string> sceneList_;
  std::string sceneName_;
  std::optional<std::string> requestedScene_;
  std::optional<std::string> pendingScene_;  // a deferred switch's scene, loaded next frame
  bool sceneSwitchDeferred_ = false;
  std::vector<std::function<void(World&)>> sceneLoadHooks_;

  RandomGenerator random_;
  PrefsStore* prefs_ = nullptr;
  std::unique_ptr<PrefsStore> memoryPrefs_;
  int screenWidth_ = 2208, screenHeight_ = 1242;
  EventLog* eventLog_ = nullptr;
  SafeAreaInsets safeArea_;
};

template <class S>
S* World::GetSystem() const {
  const auto it = systemsByType_.find(std::type_index(typeid(S)));
  return it == systemsByType_.end() ? nullptr : static_cast<S*>(it->second);
}

}  // namespace platform
