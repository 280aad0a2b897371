// The frame loop, lifecycle bookkeeping, removal and cloning.
//
// Sections: construction and systems - objects - cloning - lifecycle - frames - removal - scenes
// - paths and events. The scheduler of delayed calls and routines is in Scheduler.cpp.
#include "platform/core/World.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

#include "platform/core/Check.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/SchedulerTypes.h"
#include "platform/core/TimeEpsilon.h"

namespace platform {

// --- construction and systems ---

World::World(const std::vector<SystemEntry>& systems) {
  BARRAGE_CHECK(!current_, "only one World exists at a time: remove the first before making another");
  current_ = this;
  memoryPrefs_ = std::make_unique<MemoryPrefs>();
  for (const SystemEntry& entry : systems) {
    auto system = entry.make(*this);
    System* raw = system.get();
    systemsByType_[std::type_index(typeid(*raw))] = raw;
    systems_.push_back(std::move(system));
  }
}

World::~World() {
  ClearScene();
  for (GameObject* t : std::vector<GameObject*>(templateRoots_)) {
    std::vector<GameObject*> subtree;
    CollectSubtree(t, subtree);
    for (GameObject* o : subtree)
      for (auto& c : o->components_) c->removed_ = true;
    DetachFromParent(t);
    FreeObjects(subtree);
  }
  systems_.clear();
  owned_.clear();
  if (current_ == this) current_ = nullptr;
}

World& World::Current() {
  BARRAGE_CHECK(current_, "no World exists: game code runs only while a World does");
  return *current_;
}

PrefsStore& World::Prefs() { return prefs_ ? *prefs_ : *memoryPrefs_; }

void World::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

namespace {
// Insets of one axis, each at least 0, together leaving at least one pixel of `size`.
void FitInsets(int size, int& low, int& high) {
  low = std::clamp(low, 0, size - 1);
  high = std::clamp(high, 0, size - 1 - low);
}
}  // namespace

SafeAreaInsets World::SafeArea() const {
  SafeAreaInsets s = safeArea_;
  FitInsets(screenWidth_, s.left, s.right);
  FitInsets(screenHeight_, s.bottom, s.top);
  return s;
}

// --- objects ---

GameObject* World::CreateObject(const std::string& name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, name);
  GameObject* o = owned.get();
  owned_[o] = std::move(owned);
  o->awakened_ = building_ == 0;
  if (parent) {
    o->isTemplate_ = parent->isTemplate_;
    o->parent_ = parent;
    parent->children_.push_back(o);
    o->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(o);
  }
  return o;
}

GameObject* World::CreateTemplateObject(const std::string& name, GameObject* parent) {
  auto owned = std::make_unique<GameObject>(*this, name);
  GameObject* o = owned.get();
  owned_[o] = std::move(owned);
  o->isTemplate_ = true;
  if (parent) {
    o->parent_ = parent;
    parent->children_.push_back(o);
    o->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    templateRoots_.push_back(o);
  }
  return o;
}

void World::DetachFromParent(GameObject* o) {
  auto& list = o->parent_ ? o->parent_->children_ : (o->isTemplate_ ? templateRoots_ : roots_);
  // From the back: a scene is cleared last root first, so each removal is at the end.
  const auto it = std::find(list.rbegin(), list.rend(), o);
  if (it != list.rend()) list.erase(std::next(it).base());
  o->parent_ = nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const {
  const auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

namespace {
template <class F>
void VisitActive(GameObject* o, F& f) {
  if (!o->ActiveInHierarchy()) return;
  f(o);
  for (GameObject* c : o->Children()) VisitActive(c, f);
}
}  // namespace

std::vector<GameObject*> World::FindAllWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  auto f = [&](GameObject* o) {
    if (o->Tag() == tag) out.push_back(o);
  };
  for (GameObject* r : roots_) VisitActive(r, f);
  return out;
}

GameObject* World::FindByName(const std::string& name) const {
  GameObject* found = nullptr;
  auto f = [&](GameObject* o) {
    if (!found && o->Name() == name) found = o;
  };
  for (GameObject* r : roots_) VisitActive(r, f);
  return found;
}

// --- cloning ---

GameObject* World::CloneTree(const GameObject* original, GameObject* parent, CloneMap& map,
                             std::vector<std::pair<const Component*, Component*>>& comps) {
  GameObject* copy = CreateObject(original->name_, parent);
  copy->tag_ = original->tag_;
  copy->layer_ = original->layer_;
  copy->activeSelf_ = original->activeSelf_;
  copy->activeInHierarchy_ = original->activeSelf_ && (!parent || parent->activeInHierarchy_);
  copy->localPosition_ = original->localPosition_;
  copy->localRotation_ = original->localRotation_;
  copy->localScale_ = original->localScale_;
  copy->InvalidateWorld();
  map.Add(original, copy);
  CloneComponents(original, copy, map, comps);
  for (const GameObject* child : original->children_) CloneTree(child, copy, map, comps);
  return copy;
}

void World::CloneComponents(const GameObject* original, GameObject* copy, CloneMap& map,
                            std::vector<std::pair<const Component*, Component*>>& comps) {
  for (const auto& c : original->components_) {
    if (!c->info_->create) continue;
    auto made = c->info_->create();
    made->info_ = c->info_;
    made->enabled_ = c->enabled_;
    Component* raw = made.get();
    copy->AttachComponent(std::move(made));
    map.Add(c.get(), raw);
    comps.emplace_back(c.get(), raw);
  }
}

void World::CopyFields(const std::vector<std::pair<const Component*, Component*>>& comps,
                       const CloneMap& map) {
  for (auto& [from, to] : comps)
    for (const FieldInfo& f : from->info_->fields)
      if (f.copy) f.copy(*from, *to, map);
}

void World::PlaceCopy(const GameObject* original, GameObject* target) {
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  map.Add(original, target);
  CloneComponents(original, target, map, comps);
  for (const GameObject* child : original->children_) CloneTree(child, target, map, comps);
  CopyFields(comps, map);
}

GameObject* World::Instantiate(const GameObject* original) {
  return Instantiate(original, original->Position(), original->Rotation(), nullptr);
}

GameObject* World::Instantiate(const GameObject* original, const Vector3& position,
                               const Quaternion& rotation, GameObject* parent) {
  if (!original) return nullptr;
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  BeginBuild();
  GameObject* root = CloneTree(original, nullptr, map, comps);
  CopyFields(comps, map);
  root->name_ += "(Clone)";
  root->localScale_ = original->localScale_;
  if (parent) root->SetParent(parent, false);
  root->SetPositionAndRotation(position, rotation);
  EndBuild();
  AwakenTree(root);
  return root;
}

GameObject* World::Instantiate(const GameObject* original, GameObject* parent,
                               bool worldPositionStays) {
  if (!original) return nullptr;
  if (worldPositionStays) return Instantiate(original, original->Position(), original->Rotation(), parent);
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  BeginBuild();
  GameObject* root = CloneTree(original, parent, map, comps);
  CopyFields(comps, map);
  root->name_ += "(Clone)";
  EndBuild();
  AwakenTree(root);
  return root;
}

// --- lifecycle ---

void World::OnComponentAttached(Component* c) {
  const TickFlags& t = c->info_->ticks;
  if (t.fixedUpdate) fixedList_.push_back(c);
  if (t.update) updateList_.push_back(c);
  if (t.lateUpdate) lateList_.push_back(c);
  GameObject* o = c->object_;
  if (building_ == 0 && o->awakened_ && o->activeInHierarchy_) AwakenComponent(c);
}

void World::AwakenComponent(Component* c) {
  const Handle<Component> h(c);
  if (!c->awakened_) {
    c->awakened_ = true;
    c->Awake();
    if (!h) return;
  }
  if (c->enabled_ && c->object_->activeInHierarchy_) EnableComponent(c);
}

void World::EnableComponent(Component* c) {
  if (c->enabledCalled_ || c->removed_) return;
  c->enabledCalled_ = true;
  if (!c->started_) pendingStart_.emplace_back(c);
  c->OnEnable();
}

void World::DisableComponent(Component* c) {
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  c->OnDisable();
}

void World::AwakenTree(GameObject* root) {
  // Handles, because any Awake may remove or switch off what comes after it.
  std::vector<Handle<GameObject>> order;
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  order.reserve(subtree.size());
  for (GameObject* o : subtree) {
    o->awakened_ = true;
    order.emplace_back(o);
  }
  for (const Handle<GameObject>& h : order) {
    GameObject* o = h.Get();
    if (!o || !o->activeInHierarchy_) continue;
    std::vector<Handle<Component>> comps;
    for (auto& c : o->components_) comps.emplace_back(c.get());
    for (const Handle<Component>& hc : comps)
      if (Component* c = hc.Get(); c && !c->removed_ && c->object_->activeInHierarchy_) AwakenComponent(c);
  }
}

void World::OnActiveChanged(GameObject* o) {
  if (building_ > 0 || !o->awakened_) return;
  std::vector<Handle<Component>> comps;
  for (auto& c : o->components_) comps.emplace_back(c.get());
  for (const Handle<Component>& hc : comps) {
    Component* c = hc.Get();
    if (!c || c->removed_) continue;
    if (o->activeInHierarchy_) AwakenComponent(c);
    else DisableComponent(c);
  }
}

void World::OnEnabledChanged(Component* c) {
  GameObject* o = c->object_;
  if (building_ > 0 || o->isTemplate_ || !o->awakened_ || !o->activeInHierarchy_) return;
  if (c->enabled_) AwakenComponent(c);
  else DisableComponent(c);
}

void World::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Handle<Component>> batch;
  batch.swap(pendingStart_);
  for (const Handle<Component>& h : batch) {
    Component* c = h.Get();
    if (!c || c->started_ || c->removed_ || !c->enabledCalled_) continue;
    c->started_ = true;
    c->Start();
  }
}

void World::RunUpdates(std::vector<Component*>& list, void (Component::*callback)()) {
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c || c->removed_ || !c->started_ || !c->enabledCalled_) continue;
    (c->*callback)();
  }
}

// --- frames ---

void World::RunFrame(double clockDelta) { RunFrameAt(frame_ < 0 ? clockTime_ : clockTime_ + clockDelta); }

// The frame's game time is set before anything of it runs, so its script events, input,
// updates and dumps all see one time (frame n of the headless clock: n/60). A frame is in focus
// or not as it begins: a focus change in its input takes effect from the next frame.
void World::RunFrameAt(double clockTime) {
  ++frame_;
  const double clockDelta = frame_ > 0 ? clockTime - clockTime_ : 0.0;
  clockTime_ = clockTime;
  const bool inFocus = focused_;
  const bool running = inFocus && !paused_;
  deltaTime_ = running ? clockDelta : 0.0;
  gameTime_ += deltaTime_;
  for (auto& hook : frameHooks_) hook(*this);
  std::vector<InputEvent> input;
  input.swap(inputQueue_);
  for (const InputEvent& e : input) {
    if (e.kind == InputEvent::Kind::Focus) {
      SetFocused(e.focused);
      continue;
    }
    for (auto& s : systems_) s->HandleInput(e);
  }

  if (running) {
    RunFixedPhase();
    RunPendingStarts();
    for (auto& s : systems_) s->BeforeUpdate();
    RunUpdates(updateList_, &Component::Update);
    RunTimedPhase();
    RunUpdates(lateList_, &Component::LateUpdate);
  }
  // Paused, the screen is still laid out and drawn (the sound mixes the frame's zero time).
  if (inFocus)
    for (auto& s : systems_) s->LatePhase();

  FlushRemovals();
  for (auto& s : systems_) s->AfterRemovals();
  if (requestedScene_) {
    const std::string next = *requestedScene_;
    requestedScene_.reset();
    LoadSceneNow(next);
  }
}

void World::RunFixedPhase() {
  while (TimeReached(gameTime_, (fixedSteps_ + 1) * kFixedStep)) {
    ++fixedSteps_;
    inFixedPhase_ = true;
    RunPendingStarts();
    RunUpdates(fixedList_, &Component::FixedUpdate);
    for (auto& s : systems_) s->FixedStep(kFixedStep);
    for (auto& s : systems_) s->AfterFixedStep();
    inFixedPhase_ = false;
  }
}

void World::SetFocused(bool focused) {
  if (focused_ == focused) return;
  focused_ = focused;
  for (auto& s : systems_) s->OnFocusChanged(focused);
  DispatchFocus(focused);
}

void World::DispatchFocus(bool focused) {
  // Components that care answer "OnApplicationFocus" (bool) as a named message.
  std::vector<Handle<GameObject>> all;
  std::vector<GameObject*> subtree;
  for (GameObject* r : roots_) CollectSubtree(r, subtree);
  for (GameObject* o : subtree) all.emplace_back(o);
  for (const auto& h : all) SendMessage(h.Get(), "OnApplicationFocus", Value{focused});
}

// --- removal ---

void World::Destroy(GameObject* object, float delay) {
  if (!object) return;
  if (object->isTemplate_) {
    LogOnce("Destroy", "templates of the resource store cannot be removed ('" + object->name_ + "')");
    return;
  }
  if (delay <= 0) object->markedForRemoval_ = true;
  removals_.push_back({Now() + std::max(0.0f, delay), Handle<GameObject>(object), {}});
}

void World::Destroy(Component* component, float delay) {
  if (!component) return;
  removals_.push_back({Now() + std::max(0.0f, delay), {}, Handle<Component>(component)});
}

void World::CollectSubtree(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (GameObject* c : o->children_) CollectSubtree(c, out);
}

void World::FlushRemovals() {
  // Removal callbacks may ask for more removals; those due now go in the same flush.
  for (int pass = 0; pass < 16 && !removals_.empty(); ++pass) {
    std::vector<Removal> due;
    std::vector<Removal> later;
    for (Removal& r : removals_) (TimeReached(gameTime_, r.due) ? due : later).push_back(r);
    if (due.empty()) break;
    removals_ = std::move(later);
    // Trees are released one by one and freed together: one compaction of the update lists
    // per pass, however many objects go.
    std::vector<GameObject*> doomed;
    for (const Removal& r : due) {
      if (GameObject* o = r.object.Get()) {
        if (!IsReleased(o)) ReleaseTree(o, doomed);
      } else if (Component* c = r.component.Get()) {
        RemoveComponentNow(c);
      }
    }
    FreeObjects(doomed);
  }
}

bool World::IsReleased(const GameObject* o) const { return o->released_; }

void World::RemoveNow(GameObject* object) {
  std::vector<GameObject*> doomed;
  ReleaseTree(object, doomed);
  FreeObjects(doomed);
}

void World::ReleaseTree(GameObject* object, std::vector<GameObject*>& doomed) {
  std::vector<GameObject*> subtree;
  CollectSubtree(object, subtree);
  std::vector<Handle<Component>> comps;
  for (GameObject* o : subtree) {
    o->markedForRemoval_ = true;
    for (auto& c : o->components_) comps.emplace_back(c.get());
  }
  for (const auto& h : comps)
    if (Component* c = h.Get()) DisableComponent(c);
  for (const auto& h : comps) {
    Component* c = h.Get();
    if (!c || c->removed_) continue;
    c->removed_ = true;
    if (c->awakened_) c->OnDestroy();
  }
  for (const auto& h : comps) {
    if (Component* c = h.Get()) {
      CancelInvokes(c, {});
      StopRoutines(c);
    }
  }
  // Objects created under the subtree by the callbacks above go too.
  subtree.clear();
  CollectSubtree(object, subtree);
  for (GameObject* o : subtree) {
    o->released_ = true;
    for (auto& c : o->components_) {
      if (!c->removed_) {
        c->removed_ = true;
        CancelInvokes(c.get(), {});
        StopRoutines(c.get());
      }
    }
  }
  DetachFromParent(object);
  doomed.insert(doomed.end(), subtree.begin(), subtree.end());
}

void World::RemoveComponentNow(Component* c) {
  if (c->removed_) return;
  const Handle<Component> h(c);
  DisableComponent(c);
  if (!h) return;
  c->removed_ = true;
  if (c->awakened_) c->OnDestroy();
  CancelInvokes(c, {});
  StopRoutines(c);
  CompactLists();
  auto& list = c->object_->components_;
  const auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void World::FreeObjects(const std::vector<GameObject*>& objects) {
  CompactLists();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    GameObject* o = *it;
    o->components_.clear();
    o->children_.clear();
    owned_.erase(o);
  }
}

void World::CompactLists() {
  auto drop = [](std::vector<Component*>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [](Component* c) { return c->removed_; }), list.end());
  };
  drop(fixedList_);
  drop(updateList_);
  drop(lateList_);
}

// --- scenes ---

void World::RequestScene(const std::string& name) { requestedScene_ = name; }

void World::RequestScene(int listPosition) {
  if (listPosition < 0 || listPosition >= static_cast<int>(sceneList_.size())) {
    LogOnce("RequestScene", "no scene at list position " + std::to_string(listPosition));
    return;
  }
  requestedScene_ = sceneList_[static_cast<size_t>(listPosition)];
}

void World::ClearScene() {
  const std::vector<GameObject*> roots = roots_;
  std::vector<GameObject*> doomed;
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (owned_.count(*it) && !IsReleased(*it)) ReleaseTree(*it, doomed);
  FreeObjects(doomed);
  removals_.clear();
  pendingStart_.clear();
  for (auto& s : systems_) s->OnSceneUnloaded();
}

bool World::LoadSceneNow(const std::string& name) {
  ClearScene();
  paused_ = false;
  sceneName_ = name;
  if (!sceneLoader_) return false;
  return sceneLoader_(*this, name);
}

}  // namespace platform
