// The frame loop, lifecycle bookkeeping, removal and cloning.
//
// Sections: construction and systems - objects (the tree's Link and Unlink) - cloning - lifecycle
// - frames - removal - scenes. Delayed calls and routines are the Scheduler's (Scheduler.h).
#include "platform/core/World.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

#include "platform/core/Check.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Log.h"
#include "platform/core/PrefsStore.h"
#include "platform/core/TimeEpsilon.h"

namespace platform {

// --- construction and systems ---

World::World(const std::vector<SystemEntry>& systems) {
  BARRAGE_CHECK(!current_,
                "only one World exists at a time: remove the first before making another");
  // Set before the systems are made, so a factory or constructor below can already reach this
  // world through Current().
  current_ = this;
  memoryPrefs_ = std::make_unique<MemoryPrefs>();
  for (const SystemEntry& entry : systems) {
    auto system = entry.make(*this);
    System* raw = system.get();
    // The key is the dynamic type of the object the factory returned, not entry.type.
    systemsByType_[std::type_index(typeid(*raw))] = raw;
    systems_.push_back(std::move(system));
  }
}

World::~World() {
  // Scene objects go first, while the systems still exist, because their OnDisable and OnDestroy
  // may use them. current_ is cleared last, so everything torn down before it can still call
  // Current().
  ClearScene();
  // Iterates over a copy, because Unlink erases from templateRoots_ inside the loop.
  for (GameObject* t : std::vector<GameObject*>(templateRoots_)) {
    std::vector<GameObject*> subtree;
    CollectSubtree(t, subtree);
    // CompactLists drops only components marked removed; without the mark the update lists would
    // keep pointers to freed template components. No OnDisable or OnDestroy is called for
    // templates.
    for (GameObject* o : subtree)
      for (const auto& c : o->Components()) c->Core(CoreKey{}).removed = true;
    Unlink(CoreKey{}, t);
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

PrefsStore& World::Prefs() {
  return prefs_ ? *prefs_ : *memoryPrefs_;
}

void World::SetScreenSize(int width, int height) {
  // At least one pixel, which FitInsets needs: a size of 0 would give its clamp an upper bound of
  // -1, below the lower bound.
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

namespace {
// Insets of one axis, each at least 0, together leaving at least one pixel of `size`.
void FitInsets(int size, int& low, int& high) {
  // The low side is served first and the high side gets what remains: with size 100, insets of 70
  // and 50 become 70 and 29, leaving one pixel.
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
  // Outside a build the object counts as awakened at once, so a component attached later wakes
  // immediately; inside one it waits for AwakenTree. A child of a template becomes a template too.
  return MakeObject(name, parent, parent && parent->IsTemplate(), building_ == 0);
}

GameObject* World::CreateTemplateObject(const std::string& name, GameObject* parent) {
  return MakeObject(name, parent, true, false);
}

GameObject* World::MakeObject(const std::string& name, GameObject* parent, bool isTemplate,
                              bool awakened) {
  auto owned = std::make_unique<GameObject>(*this, name, isTemplate);
  GameObject* o = owned.get();
  // The tree lists hold plain pointers; this map owns the object until FreeObjects erases it.
  owned_[o] = std::move(owned);
  o->Core(CoreKey{}).awakened = awakened;
  Link(CoreKey{}, o, parent);
  o->SettleActiveInHierarchy(CoreKey{});
  return o;
}

void World::Link(CoreKey key, GameObject* o, GameObject* parent, int index) {
  auto& list = parent ? parent->ChildList(key) : (o->IsTemplate() ? templateRoots_ : roots_);
  o->SetParentLink(key, parent);
  // A negative or too large index appends: in a list of 3, index 1 inserts before the second
  // child, while 3 and -1 both go to the end.
  const bool atEnd = index < 0 || index >= static_cast<int>(list.size());
  list.insert(atEnd ? list.end() : list.begin() + index, o);
}

void World::Unlink(CoreKey key, GameObject* o) {
  auto& list =
      o->Parent() ? o->Parent()->ChildList(key) : (o->IsTemplate() ? templateRoots_ : roots_);
  // From the back: a scene is cleared last root first, so each removal is at the end.
  const auto it = std::find(list.rbegin(), list.rend(), o);
  // A reverse iterator's base() is the element after it, so stepping once more first gives the
  // forward position of o itself.
  if (it != list.rend()) list.erase(std::next(it).base());
  // Cleared only after the erase, because the parent link decides which list is searched.
  o->SetParentLink(key, nullptr);
}

GameObject* World::FindWithTag(const std::string& tag) const {
  const auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

namespace {
template <class F>
void VisitActive(GameObject* o, F& f) {
  // An inactive object hides its whole subtree. The searches therefore see only active objects,
  // parents before children, and no templates, since they start from roots_.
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
    // The walk cannot stop early, so the first match is kept and later ones are ignored.
    if (!found && o->Name() == name) found = o;
  };
  for (GameObject* r : roots_) VisitActive(r, f);
  return found;
}

// --- cloning ---

GameObject* World::CloneTree(const GameObject* original, GameObject* parent, CloneMap& map,
                             std::vector<std::pair<const Component*, Component*>>& comps) {
  GameObject* copy = CreateObject(original->Name(), parent);
  copy->CopyPropertiesOf(CoreKey{}, *original);
  // Pairs are only recorded here. CopyFields runs once the whole tree is in the map, so a field of
  // the first component can refer to the last child.
  map.Add(original, copy);
  CloneComponents(original, copy, map, comps);
  for (const GameObject* child : original->Children()) CloneTree(child, copy, map, comps);
  return copy;
}

void World::CloneComponents(const GameObject* original, GameObject* copy, CloneMap& map,
                            std::vector<std::pair<const Component*, Component*>>& comps) {
  for (const auto& c : original->Components()) {
    const ClassInfo& info = c->Info();
    // A class without a create function is left out of the copy, and so out of map and comps as
    // well.
    if (!info.create) continue;
    auto made = info.create();
    made->SetEnabled(c->Enabled());  // on no object yet: nothing hears of it
    Component* raw = copy->AttachComponent(std::move(made), &info);
    map.Add(c.get(), raw);
    comps.emplace_back(c.get(), raw);
  }
}

void World::CopyFields(const std::vector<std::pair<const Component*, Component*>>& comps,
                       const CloneMap& map) {
  for (auto& [from, to] : comps)
    for (const FieldInfo& f : from->Info().fields)
      if (f.copy) f.copy(*from, *to, map);
}

void World::PlaceCopy(const GameObject* original, GameObject* target) {
  // This opens no build and awakens nothing. If the target is awake and active outside a build,
  // each component would get Awake when attached, before CopyFields has filled it.
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  // The target takes the place of the original's root, so the map leads from that root to it. Its
  // own name and properties are left alone, unlike those of the children CloneTree makes.
  map.Add(original, target);
  CloneComponents(original, target, map, comps);
  for (const GameObject* child : original->Children()) CloneTree(child, target, map, comps);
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
  // The build holds back Awake and OnEnable until fields, name, parent and pose are in place;
  // AwakenTree may only run after EndBuild.
  BeginBuild();
  // Cloned without a parent, so the copy of a template is an ordinary scene object rather than
  // another template.
  GameObject* root = CloneTree(original, nullptr, map, comps);
  CopyFields(comps, map);
  root->SetName(root->Name() + "(Clone)");
  if (parent) root->SetParent(parent, false);
  // Set after the parent, so the requested pose is the one that holds in the end.
  root->SetPositionAndRotation(position, rotation);
  EndBuild();
  AwakenTree(root);
  return root;
}

GameObject* World::Instantiate(const GameObject* original, GameObject* parent,
                               bool worldPositionStays) {
  if (!original) return nullptr;
  if (worldPositionStays)
    return Instantiate(original, original->Position(), original->Rotation(), parent);
  CloneMap map;
  std::vector<std::pair<const Component*, Component*>> comps;
  BeginBuild();
  // Cloned directly under the parent with no pose applied afterwards; its place follows from the
  // copied properties.
  GameObject* root = CloneTree(original, parent, map, comps);
  CopyFields(comps, map);
  root->SetName(root->Name() + "(Clone)");
  EndBuild();
  AwakenTree(root);
  return root;
}

// --- lifecycle ---

void World::OnComponentAttached(Component* c) {
  const TickFlags& t = c->Info().ticks;
  // The component joins its lists at once, even in a build or on a template; RunUpdates passes
  // over it until its Start has run.
  if (t.fixedUpdate) fixedList_.push_back(c);
  if (t.update) updateList_.push_back(c);
  if (t.lateUpdate) lateList_.push_back(c);
  const GameObject* o = c->gameObject();
  if (building_ == 0 && o->Core().awakened && o->ActiveInHierarchy()) AwakenComponent(c);
}

void World::AwakenComponent(Component* c) {
  // Awake may end up freeing the component, so the handle is checked before c is touched again.
  const Handle<Component> h(c);
  if (!c->Core().awakened) {
    // Set before the call, so a component switched off and on inside its own Awake is not awakened
    // a second time.
    c->Core(CoreKey{}).awakened = true;
    c->Awake();
    if (!h) return;
  }
  if (c->Enabled() && c->gameObject()->ActiveInHierarchy()) EnableComponent(c);
}

void World::EnableComponent(Component* c) {
  ComponentCore& core = c->Core(CoreKey{});
  if (core.enabledCalled || core.removed) return;
  // This flag pairs the callbacks: enabling twice calls OnEnable once, and DisableComponent does
  // nothing without an OnEnable before it.
  core.enabledCalled = true;
  // Switched off and on before its Start, a component is queued twice; the started flag makes
  // RunPendingStarts skip the second entry.
  if (!core.started) pendingStart_.emplace_back(c);
  c->OnEnable();
}

void World::DisableComponent(Component* c) {
  ComponentCore& core = c->Core(CoreKey{});
  if (!core.enabledCalled) return;
  core.enabledCalled = false;
  c->OnDisable();
}

void World::AwakenTree(GameObject* root) {
  // Handles, because any Awake may remove or switch off what comes after it.
  std::vector<Handle<GameObject>> order;
  std::vector<GameObject*> subtree;
  CollectSubtree(root, subtree);
  order.reserve(subtree.size());
  for (GameObject* o : subtree) {
    // The whole tree is marked before the first Awake, so whatever an early Awake attaches or
    // switches on further down is handled at once by OnComponentAttached or OnActiveChanged.
    o->Core(CoreKey{}).awakened = true;
    order.emplace_back(o);
  }
  for (const Handle<GameObject>& h : order) {
    GameObject* o = h.Get();
    if (!o || !o->ActiveInHierarchy()) continue;
    std::vector<Handle<Component>> comps;
    // Lists only the components present now; one attached by an Awake in this loop wakes through
    // OnComponentAttached.
    for (const auto& c : o->Components()) comps.emplace_back(c.get());
    for (const Handle<Component>& hc : comps)
      if (Component* c = hc.Get(); c && !c->Core().removed && c->gameObject()->ActiveInHierarchy())
        AwakenComponent(c);
  }
}

void World::OnActiveChanged(GameObject* o) {
  if (building_ > 0 || !o->Core().awakened) return;
  std::vector<Handle<Component>> comps;
  for (const auto& c : o->Components()) comps.emplace_back(c.get());
  for (const Handle<Component>& hc : comps) {
    Component* c = hc.Get();
    if (!c || c->Core().removed) continue;
    // Read again for each component, because a callback of the previous one may have switched the
    // object once more.
    if (o->ActiveInHierarchy())
      AwakenComponent(c);
    else
      DisableComponent(c);
  }
}

void World::OnEnabledChanged(Component* c) {
  const GameObject* o = c->gameObject();
  // On an inactive object only the component's own flag changes; AwakenComponent reads it when the
  // object becomes active.
  if (building_ > 0 || o->IsTemplate() || !o->Core().awakened || !o->ActiveInHierarchy()) return;
  if (c->Enabled())
    AwakenComponent(c);
  else
    DisableComponent(c);
}

void World::RunPendingStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Handle<Component>> batch;
  // Swapped out first, so components enabled by a Start below queue in the emptied list and wait
  // for the next call.
  batch.swap(pendingStart_);
  for (const Handle<Component>& h : batch) {
    Component* c = h.Get();
    if (!c) continue;
    ComponentCore& core = c->Core(CoreKey{});
    // A component switched off before its turn loses this entry; EnableComponent queues it again
    // later.
    if (core.started || core.removed || !core.enabledCalled) continue;
    core.started = true;
    c->Start();
  }
}

void World::RunUpdates(std::vector<Component*>& list, void (Component::*callback)()) {
  // The length is fixed up front, so components attached during the pass wait for the next one.
  // Indexing, unlike an iterator, survives the list growing.
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    const ComponentCore& core = c->Core();
    if (core.removed || !core.started || !core.enabledCalled) continue;
    (c->*callback)();
  }
}

// --- frames ---

void World::RunFrame(double clockDelta) {
  // Before the first frame frame_ is negative and clockDelta is ignored: with 1/60 passed each
  // time, the first frame is at clockTime_ and the second 1/60 later.
  RunFrameAt(frame_ < 0 ? clockTime_ : clockTime_ + clockDelta);
}

// The frame's game time is set before anything of it runs, so its script events, input,
// updates and dumps all see one time (frame n of the headless clock: n/60). A frame is in focus
// or not as it begins: a focus change in its input takes effect from the next frame.
void World::RunFrameAt(double clockTime) {
  FinishSceneSwitch();
  ++frame_;
  const double clockDelta = frame_ > 0 ? clockTime - clockTime_ : 0.0;
  clockTime_ = clockTime;
  const bool inFocus = focused_;
  const bool running = inFocus && !paused_;
  // Paused or out of focus, the clock moves on while game time stands still. The next running
  // frame adds only its own delta, so the game does not rush to catch up.
  deltaTime_ = running ? clockDelta : 0.0;
  gameTime_ += deltaTime_;
  for (auto& hook : frameHooks_) hook(*this);
  std::vector<InputEvent> input;
  // Events queued while these are being handled wait for the next frame.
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
    // Runs here as well as in the fixed phase, because a frame may contain no fixed step, and
    // RunUpdates skips components that have not started.
    RunPendingStarts();
    for (auto& s : systems_) s->BeforeUpdate();
    RunUpdates(updateList_, &Component::Update);
    scheduler_.RunTimedPhase(gameTime_);
    RunUpdates(lateList_, &Component::LateUpdate);
  }
  // Paused, the screen is still laid out and drawn (the sound mixes the frame's zero time).
  if (inFocus)
    for (auto& s : systems_) s->LatePhase();

  // Removal waits until the updates and LatePhase are over. The objects are already freed when
  // AfterRemovals runs, so a system must not follow a plain pointer to one there.
  FlushRemovals();
  for (auto& s : systems_) s->AfterRemovals();
  if (requestedScene_) {
    // The hooks run while the old scene still stands. The name is taken after them, so a hook can
    // still replace it.
    for (auto& hook : sceneLoadHooks_) hook(*this);
    pendingScene_ = std::move(requestedScene_);
    requestedScene_.reset();
    if (!sceneSwitchDeferred_) FinishSceneSwitch();
  }
}

void World::FinishSceneSwitch() {
  if (!pendingScene_) return;
  const std::string next = *pendingScene_;
  // Cleared before loading, so a nested call during the load finds nothing to do.
  pendingScene_.reset();
  LoadSceneNow(next);
}

void World::RunFixedPhase() {
  // Each due time is a product of the step count, so no rounding error builds up. With a step of
  // 0.02 s, say, and frames of 1/60 s, frame 1 (0.0167) runs none, frame 2 (0.0333) the first and
  // frame 3 (0.05) the second.
  while (TimeReached(gameTime_, (fixedSteps_ + 1) * kFixedStep)) {
    ++fixedSteps_;
    inFixedPhase_ = true;
    // Gives components enabled during the previous step their Start before their first
    // FixedUpdate.
    RunPendingStarts();
    RunUpdates(fixedList_, &Component::FixedUpdate);
    for (auto& s : systems_) s->FixedStep(kFixedStep);
    // A separate loop, so every system has finished its step before the first AfterFixedStep.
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
  // Collected before the first message, inactive objects included, so objects created by an answer
  // are not told.
  for (GameObject* r : roots_) CollectSubtree(r, subtree);
  all.reserve(subtree.size());
  for (GameObject* o : subtree) all.emplace_back(o);
  for (const auto& h : all) SendMessage(h.Get(), "OnApplicationFocus", Value{focused});
}

// --- removal ---

void World::Destroy(GameObject* object, float delay) {
  if (!object) return;
  if (object->IsTemplate()) {
    LogOnce("Destroy",
            "templates of the resource store cannot be removed ('" + object->Name() + "')");
    return;
  }
  // Only an immediate removal is marked here; a delayed one stays unmarked until ReleaseTree.
  // Either way the object lives on until FlushRemovals.
  if (delay <= 0) object->Core(CoreKey{}).markedForRemoval = true;
  removals_.push_back({Now() + std::max(0.0f, delay), Handle<GameObject>(object), {}});
}

void World::Destroy(Component* component, float delay) {
  if (!component) return;
  removals_.push_back({Now() + std::max(0.0f, delay), {}, Handle<Component>(component)});
}

void World::CollectSubtree(GameObject* o, std::vector<GameObject*>& out) {
  out.push_back(o);
  for (GameObject* c : o->Children()) CollectSubtree(c, out);
}

void World::FlushRemovals() {
  // Removal callbacks may ask for more removals; those due now go in the same flush.
  for (int pass = 0; pass < 16 && !removals_.empty(); ++pass) {
    std::vector<Removal> due;
    std::vector<Removal> later;
    for (const Removal& r : removals_) (TimeReached(gameTime_, r.due) ? due : later).push_back(r);
    if (due.empty()) break;
    // Stored back before any callback runs, so removals asked for meanwhile are appended here and
    // seen by the next pass. After 16 passes the rest waits for the next frame.
    removals_ = std::move(later);
    // Trees are released one by one and freed together: one compaction of the update lists
    // per pass, however many objects go.
    std::vector<GameObject*> doomed;
    for (const Removal& r : due) {
      if (GameObject* o = r.object.Get()) {
        // An object inside a tree released earlier in this pass is already in doomed and must not
        // be added twice.
        if (!IsReleased(o)) ReleaseTree(o, doomed);
      } else if (Component* c = r.component.Get()) {
        RemoveComponentNow(c);
      }
    }
    FreeObjects(doomed);
  }
}

bool World::IsReleased(const GameObject* o) const {
  return o->Core().released;
}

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
    o->Core(CoreKey{}).markedForRemoval = true;
    for (const auto& c : o->Components()) comps.emplace_back(c.get());
  }
  // All OnDisable calls come before the first OnDestroy, and cancelling comes last, so calls and
  // routines these callbacks set up on the tree's components are stopped too.
  for (const auto& h : comps)
    if (Component* c = h.Get()) DisableComponent(c);
  for (const auto& h : comps) {
    Component* c = h.Get();
    if (!c || c->Core().removed) continue;
    // Set before OnDestroy, so a nested release skips this component and EnableComponent refuses
    // it.
    c->Core(CoreKey{}).removed = true;
    if (c->Core().awakened) c->OnDestroy();
  }
  for (const auto& h : comps) {
    if (Component* c = h.Get()) {
      scheduler_.Cancel(c, {});
      scheduler_.StopRoutines(c);
    }
  }
  // Objects created under the subtree by the callbacks above go too.
  subtree.clear();
  CollectSubtree(object, subtree);
  for (GameObject* o : subtree) {
    o->Core(CoreKey{}).released = true;
    for (const auto& c : o->Components()) {
      // Components that arrived during the callbacks are marked and their calls and routines
      // stopped, but they get no OnDisable or OnDestroy.
      if (!c->Core().removed) {
        c->Core(CoreKey{}).removed = true;
        scheduler_.Cancel(c.get(), {});
        scheduler_.StopRoutines(c.get());
      }
    }
  }
  Unlink(CoreKey{}, object);
  doomed.insert(doomed.end(), subtree.begin(), subtree.end());
}

void World::RemoveComponentNow(Component* c) {
  if (c->Core().removed) return;
  const Handle<Component> h(c);
  DisableComponent(c);
  if (!h) return;
  c->Core(CoreKey{}).removed = true;
  if (c->Core().awakened) c->OnDestroy();
  scheduler_.Cancel(c, {});
  scheduler_.StopRoutines(c);
  // Must come before the detach: CompactLists reads the removed flag of every listed component, so
  // this one has to be still alive.
  CompactLists();
  c->gameObject()->DetachComponent(CoreKey{}, c);  // and frees it
}

void World::FreeObjects(const std::vector<GameObject*>& objects) {
  // Runs while the components still exist, because it reads their flags. Callers must have marked
  // every component of these objects as removed.
  CompactLists();
  // Subtrees are collected parents first, so going backwards frees children before their parents.
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) owned_.erase(*it);
}

void World::CompactLists() {
  auto drop = [](std::vector<Component*>& list) {
    // remove_if keeps the order of the rest, so components go on being called in the order they
    // were attached.
    list.erase(
        std::remove_if(list.begin(), list.end(), [](Component* c) { return c->Core().removed; }),
        list.end());
  };
  drop(fixedList_);
  drop(updateList_);
  drop(lateList_);
}

// --- scenes ---

void World::RequestScene(const std::string& name) {
  // Only noted here and acted on at the end of RunFrameAt; a later request in the same frame
  // replaces an earlier one.
  requestedScene_ = name;
}

void World::RequestScene(int listPosition) {
  if (listPosition < 0 || listPosition >= static_cast<int>(sceneList_.size())) {
    // A bad position leaves any earlier request in place.
    LogOnce("RequestScene", "no scene at list position " + std::to_string(listPosition));
    return;
  }
  requestedScene_ = sceneList_[static_cast<size_t>(listPosition)];
}

void World::ClearScene() {
  // A copy, because ReleaseTree unlinks each root from roots_.
  const std::vector<GameObject*> roots = roots_;
  std::vector<GameObject*> doomed;
  // A callback may already have freed a later root, so owned_ is asked first, by address alone,
  // before IsReleased reads the object.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it)
    if (owned_.count(*it) && !IsReleased(*it)) ReleaseTree(*it, doomed);
  FreeObjects(doomed);
  removals_.clear();
  pendingStart_.clear();
  for (auto& s : systems_) s->OnSceneUnloaded();
}

bool World::LoadSceneNow(const std::string& name) {
  // The old scene is gone before the loader runs, and a pause does not carry over. Without a
  // loader the world stays empty under the new name and the result is false.
  ClearScene();
  paused_ = false;
  sceneName_ = name;
  if (!sceneLoader_) return false;
  return sceneLoader_(*this, name);
}

}  // namespace platform
