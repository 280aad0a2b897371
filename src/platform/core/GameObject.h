// A scene object: name, tag, layer, active flag, place in the hierarchy, transform, components.
//
// Objects are made and removed by the World (World::CreateObject, World::Destroy); removal takes
// effect at the end of the frame, until then the object is alive in every respect. The transform
// is kept as local position, rotation and scale; world values are derived and cached.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/CoreKey.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SlabPool.h"

namespace platform {

class Component;
class World;
struct ClassInfo;

enum class Space { Self, World };

// What the engine's core keeps on each object: how far its lifecycle has gone (World.cpp).
// Anyone may read it; only the core changes it.
struct ObjectCore {
  bool awakened = false;          // creation steps of its components have run
  bool markedForRemoval = false;  // World::Destroy marked it; it goes at the end of the frame
  bool released = false;          // its removal callbacks ran; it is freed at the end of the flush
};

class GameObject final : public Entity {
 public:
  // Made by the World only (World::CreateObject); a template lives in the resource store.
  GameObject(World& world, std::string name, bool isTemplate);
  ~GameObject() override;

  // Objects live in size-class slabs (SlabPool.h), side by side in creation order.
  static void* operator new(std::size_t size) { return SlabPool::Allocate(size); }
  static void operator delete(void* block, std::size_t size) noexcept {
    SlabPool::Free(block, size);
  }

  // --- identity ---
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(const std::string& tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);
  World& GetWorld() const { return *world_; }
  // Template objects live in the resource store: no lifecycle, never in the scene.
  bool IsTemplate() const { return isTemplate_; }
  // Set once World::Destroy has marked the object; it is freed at the end of the frame.
  bool IsMarkedForRemoval() const { return core_.markedForRemoval; }

  // --- active state ---
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // --- hierarchy ---
  GameObject* Parent() const { return parent_; }
  const std::vector<GameObject*>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  GameObject* Child(int index) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  // Re-parents; with worldPositionStays the world placement is kept, otherwise the local one.
  void SetParent(GameObject* parent, bool worldPositionStays = true);
  GameObject* Root();
  // A child by name; `path` may name deeper children joined by '/'.
  GameObject* Find(const std::string& path) const;
  bool IsChildOf(const GameObject* ancestor) const;

  // --- transform ---
  const Vector3& LocalPosition() const { return localPosition_; }
  const Quaternion& LocalRotation() const { return localRotation_; }
  const Vector3& LocalScale() const { return localScale_; }
  void SetLocalPosition(const Vector3& p);
  void SetLocalRotation(const Quaternion& q);
  void SetLocalScale(const Vector3& s);
  Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 LossyScale() const;
  Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetPosition(const Vector3& p);
  void SetRotation(const Quaternion& q);
  void SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

  Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
  Vector3 Right() const { return Rotation() * Vector3::Right(); }
  Vector3 Up() const { return Rotation() * Vector3::Up(); }

  Vector3 TransformPoint(const Vector3& local) const;
  Vector3 InverseTransformPoint(const Vector3& world) const;
  Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void LookAt(const Vector3& target, const Vector3& up = Vector3::Up());

  // Grows whenever this object's world placement changes (its own or an ancestor's).
  uint64_t TransformVersion() const { return transformVersion_; }
  // Grows whenever any object's world placement or layer changes (physics skips its sync while
  // it stays the same).
  static uint64_t TransformEpoch() { return transformEpoch_; }
  // Grows whenever any object's layer changes.
  static uint64_t LayerEpoch() { return layerEpoch_; }
  // A screen element's place follows from its parent's rectangle and its own transform: marked
  // objects make ScreenLayoutEpoch grow when their transform, parent or active flag changes, and
  // screen code makes it grow (ScreenLayoutChanged) when anything else a layout reads changes, so
  // the layout runs again only then.
  void MarkScreenElement();
  static uint64_t ScreenLayoutEpoch() { return screenLayoutEpoch_; }
  static void ScreenLayoutChanged() { ++screenLayoutEpoch_; }

  // --- components ---
  template <class T>
  T* AddComponent();
  Component* AddComponentByClass(const std::string& className);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object, then its parents.
  template <class T>
  T* GetComponentInParent() const;
  // This object, then its children depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Attaches a component made for this object; `info` is its class, or found from its type
  // when null. The component's creation steps run as World::OnComponentAttached decides.
  Component* AttachComponent(std::unique_ptr<Component> c, const ClassInfo* info = nullptr);

  // --- the core's bookkeeping ---
  const ObjectCore& Core() const { return core_; }
  ObjectCore& Core(CoreKey) { return core_; }
  // The tree's links, edited by World::Link and World::Unlink alone.
  void SetParentLink(CoreKey, GameObject* parent) { parent_ = parent; }
  std::vector<GameObject*>& ChildList(CoreKey) { return children_; }
  // Sets the active-in-hierarchy flag from its own and its parent's, telling no component: for
  // an object being made, before any component could have heard.
  void SettleActiveInHierarchy(CoreKey);
  // Takes `original`'s tag, layer, active flag and local transform (a copy being made).
  void CopyPropertiesOf(CoreKey, const GameObject& original);
  // Takes the component out of its list and gives it to the caller (the World's removal).
  std::unique_ptr<Component> DetachComponent(CoreKey, const Component* c);

 private:
  void InvalidateWorld();
  void UpdateWorldCache() const;
  void RefreshActiveInHierarchy();
  void CollectActiveChanges(std::vector<GameObject*>& changed);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool isTemplate_ = false;
  bool screenElement_ = false;
  ObjectCore core_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;

  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  uint64_t transformVersion_ = 1;
  static inline uint64_t transformEpoch_ = 1;
  static inline uint64_t layerEpoch_ = 1;
  static inline uint64_t screenLayoutEpoch_ = 1;

  mutable bool worldDirty_ = true;
  mutable Vector3 worldPosition_{};
  mutable Quaternion worldRotation_{};
  mutable Vector3 worldScale_{1, 1, 1};
};

}  // namespace platform

#include "platform/core/Component.h"

namespace platform {

template <class T>
T* GameObject::AddComponent() {
  auto owned = std::make_unique<T>();
  T* raw = owned.get();
  AttachComponent(std::move(owned));
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = c->template As<T>()) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = c->template As<T>()) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (T* t = o->GetComponent<T>()) return t;
  return nullptr;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive,
                                   bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_) return;
  for (const auto& c : components_) {
    if (auto* t = c->template As<T>()) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (const GameObject* child : children_) {
    child->CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

}  // namespace platform
