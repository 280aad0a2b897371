// Scene objects: hierarchy, cached world transform, active state, components.
#include "platform/core/GameObject.h"

#include <algorithm>

#include "platform/core/Check.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/World.h"

namespace platform {

// Stores the local transform as the source and works out world values on demand. Local setters
// write a field and call InvalidateWorld, which marks the whole subtree stale; world getters go
// through UpdateWorldCache, which refreshes the ancestors first. World setters convert into the
// parent's space and store the local result. Active state is pushed down at once instead: flags
// settle through the subtree, then the World is told. Parent and child links change through
// World::Unlink and World::Link, so a new parent needs both kinds of state brought up to date
// afterwards.
GameObject::GameObject(World& world, std::string name, bool isTemplate)
    : world_(&world), name_(std::move(name)), isTemplate_(isTemplate) {}

// The components go first, while the object is whole: their destructors may read it.
GameObject::~GameObject() {
  components_.clear();
}

void GameObject::SetLayer(int layer) {
  BARRAGE_CHECK(layer >= 0 && layer < 32,
                "layers are 0..31, not " + std::to_string(layer) + " ('" + name_ + "')");
  layer_ = layer;
  // Layer changes count here too, so code that skips work while the transform epoch stands still
  // also notices a new layer. No placement moved, so the world cache stays valid.
  ++transformEpoch_;
  ++layerEpoch_;
}

// Under an inactive parent this flips the own flag alone: the hierarchy flag stays false and no
// component is told.
void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (screenElement_) ++screenLayoutEpoch_;  // layouts that arrange only shown elements
  RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  // Every flag is settled before any component hears of the change, parents first.
  std::vector<GameObject*> changed;
  CollectActiveChanges(changed);
  // Templates keep correct flags but have no lifecycle, so the World is not told.
  if (isTemplate_) return;
  for (GameObject* o : changed) world_->OnActiveChanged(o);
}

void GameObject::SettleActiveInHierarchy(CoreKey) {
  activeInHierarchy_ = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
}

void GameObject::CopyPropertiesOf(CoreKey key, const GameObject& original) {
  tag_ = original.tag_;
  layer_ = original.layer_;
  activeSelf_ = original.activeSelf_;
  // Reads the copy's own parent, not the original's, so the parent link and the parent's flag must
  // be set before this call. An active original copied under an inactive parent comes out inactive
  // in the hierarchy.
  SettleActiveInHierarchy(key);
  localPosition_ = original.localPosition_;
  localRotation_ = original.localRotation_;
  localScale_ = original.localScale_;
  InvalidateWorld();
}

// Stops at an object whose result is unchanged, because its children depend on it through that
// flag alone. Switching off A with children B (on) and C (own flag off) collects A and B; C
// already read false, so its subtree is skipped.
void GameObject::CollectActiveChanges(std::vector<GameObject*>& changed) {
  const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  // Must be written before the recursion, since each child reads its parent's flag.
  activeInHierarchy_ = now;
  changed.push_back(this);
  for (GameObject* child : children_) child->CollectActiveChanges(changed);
}

GameObject* GameObject::Child(int index) const {
  return index >= 0 && index < ChildCount() ? children_[static_cast<size_t>(index)] : nullptr;
}

// Searches the list that holds this object: the parent's children, or the World's roots or
// template roots. Gives -1 when it is not in that list.
int GameObject::SiblingIndex() const {
  const auto& list =
      parent_ ? parent_->children_ : (isTemplate_ ? world_->TemplateRoots() : world_->Roots());
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Does nothing for a root object. The index counts the siblings with this object already taken
// out, and a negative one means first. The parent stays the same, so no world value goes stale.
void GameObject::SetSiblingIndex(int index) {
  GameObject* parent = parent_;
  if (!parent) return;
  world_->Unlink(CoreKey{}, this);
  world_->Link(CoreKey{}, this, parent, std::max(0, index));
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // A cycle would make upward walks such as Root and UpdateWorldCache run without end.
  BARRAGE_CHECK(
      !parent || (parent != this && !parent->IsChildOf(this)),
      "an object cannot become a child of itself or of its own children ('" + name_ + "')");
  // Read before the relink: a stale cache refreshed later would be worked out through the new
  // parent.
  const Vector3 pos = Position();
  const Quaternion rot = Rotation();
  const Vector3 scale = LossyScale();
  world_->Unlink(CoreKey{}, this);
  world_->Link(CoreKey{}, this, parent);
  if (worldPositionStays) {
    if (parent) {
      const Quaternion parentRot = parent->Rotation();
      const Vector3 parentScale = parent->LossyScale();
      // World rotation is parent times local, so the local one is the parent's inverse times the
      // world one.
      localRotation_ = (parentRot.Inverse() * rot).Normalized();
      localPosition_ = parent->InverseTransformPoint(pos);
      // Undoes the axis-by-axis product in UpdateWorldCache: world scale 6 under a parent scale of
      // 2 becomes 3. A zero parent axis cannot be divided out, so the world number is kept there.
      localScale_ = {parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                     parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                     parentScale.z != 0 ? scale.z / parentScale.z : scale.z};
    } else {
      localPosition_ = pos;
      localRotation_ = rot;
      localScale_ = scale;
    }
  }
  // Needed even when the local values were kept, because they now stand under another parent.
  InvalidateWorld();
  RefreshActiveInHierarchy();
}

GameObject* GameObject::Root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

// Takes one path segment per round: "Body/Arm" looks for "Body", then for "Arm" among its
// children. The first child with a matching name wins and there is no backtracking, so a second
// "Body" is not tried if the first lacks "Arm". An empty path or a trailing slash looks for a
// child with an empty name. Any missing segment gives nullptr.
GameObject* GameObject::Find(const std::string& path) const {
  const GameObject* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (const GameObject* c : cur->children_) {
      if (c->name_ == part) {
        next = c;
        break;
      }
    }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

// True at any depth, but false for the object itself.
bool GameObject::IsChildOf(const GameObject* ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

// --- transform ---

void GameObject::MarkScreenElement() {
  screenElement_ = true;
  ++screenLayoutEpoch_;
}

// Visits children that are already dirty as well, since their version must grow with every change,
// not just the first one after a read.
void GameObject::InvalidateWorld() {
  ++transformEpoch_;
  if (screenElement_) ++screenLayoutEpoch_;
  worldDirty_ = true;
  ++transformVersion_;
  for (GameObject* child : children_) child->InvalidateWorld();
}

void GameObject::UpdateWorldCache() const {
  // A clean object implies clean ancestors, because InvalidateWorld dirties every descendant.
  // Changing a local field without that call would break this shortcut.
  if (!worldDirty_) return;
  if (parent_) {
    parent_->UpdateWorldCache();
    worldRotation_ = (parent_->worldRotation_ * localRotation_).Normalized();
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    // The offset is scaled, then turned, then moved. A parent at (10, 0, 0) with scale 2 and yaw
    // 90 takes local (0, 0, 1) to (0, 0, 2), then (2, 0, 0), then world (12, 0, 0).
    worldPosition_ = parent_->worldPosition_ +
                     parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  worldDirty_ = false;
}

void GameObject::SetLocalPosition(const Vector3& p) {
  localPosition_ = p;
  InvalidateWorld();
}

void GameObject::SetLocalRotation(const Quaternion& q) {
  // Renormalizing on each write keeps repeated small turns from drifting away from unit length.
  localRotation_ = q.Normalized();
  InvalidateWorld();
}

void GameObject::SetLocalScale(const Vector3& s) {
  localScale_ = s;
  InvalidateWorld();
}

Vector3 GameObject::Position() const {
  UpdateWorldCache();
  return worldPosition_;
}

Quaternion GameObject::Rotation() const {
  UpdateWorldCache();
  return worldRotation_;
}

Vector3 GameObject::LossyScale() const {
  UpdateWorldCache();
  return worldScale_;
}

void GameObject::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  InvalidateWorld();
}

void GameObject::SetRotation(const Quaternion& q) {
  localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q.Normalized();
  InvalidateWorld();
}

// The order is free, as both conversions depend on the parent alone. The subtree is invalidated
// twice, so TransformVersion grows by two.
void GameObject::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  SetPosition(p);
  SetRotation(q);
}

Vector3 GameObject::TransformPoint(const Vector3& local) const {
  UpdateWorldCache();
  return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, local);
}

// Runs TransformPoint's steps backwards: move, turn back, divide by scale. An axis with zero scale
// is left undivided, which avoids infinities.
Vector3 GameObject::InverseTransformPoint(const Vector3& world) const {
  UpdateWorldCache();
  const Vector3 v = worldRotation_.Inverse() * (world - worldPosition_);
  return {worldScale_.x != 0 ? v.x / worldScale_.x : v.x,
          worldScale_.y != 0 ? v.y / worldScale_.y : v.y,
          worldScale_.z != 0 ? v.z / worldScale_.z : v.z};
}

void GameObject::Translate(const Vector3& delta, Space space) {
  // A Self delta is turned but not scaled, so a length of 1 moves one world unit whatever the
  // object's scale.
  SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void GameObject::Rotate(const Vector3& eulerDegrees, Space space) {
  const Quaternion r = Quaternion::Euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes; on the left, about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * r);
  else
    SetRotation(r * Rotation());
}

void GameObject::Rotate(const Vector3& axis, float degrees, Space space) {
  const Quaternion r = Quaternion::AngleAxis(degrees, axis);
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * r);
  else
    SetRotation(r * Rotation());
}

void GameObject::LookAt(const Vector3& target, const Vector3& up) {
  const Vector3 dir = target - Position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation is kept.
  if (dir.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, up));
}

// --- components ---

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, const ClassInfo* info) {
  Component* raw = c.get();
  // Ownership moves into the list first, then the component is bound, and the World hears of it
  // last, when it can already reach its object.
  components_.push_back(std::move(c));
  raw->Bind(CoreKey{}, this, info);
  if (!isTemplate_) world_->OnComponentAttached(raw);
  return raw;
}

// Gives nullptr and attaches nothing when the class is unknown or has no create function.
Component* GameObject::AddComponentByClass(const std::string& className) {
  const ClassInfo* info = ClassRegistry::Find(className);
  if (!info || !info->create) return nullptr;
  return AttachComponent(info->create(), info);
}

std::unique_ptr<Component> GameObject::DetachComponent(CoreKey, const Component* c) {
  const auto it = std::find_if(components_.begin(), components_.end(),
                               [c](const auto& p) { return p.get() == c; });
  if (it == components_.end()) return nullptr;
  // Moved out before the erase, which would otherwise destroy the component. The remaining ones
  // keep their order.
  std::unique_ptr<Component> out = std::move(*it);
  components_.erase(it);
  return out;
}

}  // namespace platform
