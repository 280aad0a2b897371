// Colliders: their fields, registration with the physics system and shape changes.
#include "platform/physics/Collider.h"

#include "platform/content/JsonReader.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/render/Mesh.h"

namespace platform {

namespace {
// Starts at 1, so the header's initial value of 0 never belongs to a constructed collider.
uint64_t gNextCreationOrder = 1;
}  // namespace

Collider::Collider() : creationOrder_(gNextCreationOrder++) {}

// Covers destruction while still registered, so the system is not left holding a pointer to a dead
// collider.
Collider::~Collider() {
  if (rec_) rec_->system->Unregister(this);
}

void Collider::Describe(ClassBuilder<Collider>& c) {
  c.Field("isTrigger", &Collider::isTrigger_).Field("center", &Collider::center_);
}

// In a world without a physics system the collider simply stays unregistered, with rec_ null.
void Collider::OnEnable() {
  if (auto* s = GetWorld().GetSystem<PhysicsSystem>()) s->Register(this);
}

// Goes through the record's own system, and does nothing when the collider was never registered.
void Collider::OnDisable() {
  if (rec_) rec_->system->Unregister(this);
}

// Setting the same value again returns early and so does not mark the shape for a rebuild.
void Collider::SetTrigger(bool trigger) {
  if (isTrigger_ == trigger) return;
  isTrigger_ = trigger;
  ShapeChanged();
}

void Collider::SetCenter(const Vector3& center) {
  center_ = center;
  ShapeChanged();
}

// While simulated, the answer is the body the record is bound to; otherwise the object and its
// parents are searched.
Rigidbody* Collider::AttachedRigidbody() const {
  if (rec_) return rec_->body ? rec_->body->rb : nullptr;
  return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

// Outside the simulation there is no record to mark, so only the field itself has changed.
void Collider::ShapeChanged() {
  if (rec_) rec_->system->MarkShapeChanged(this);
}

void BoxCollider::Describe(ClassBuilder<BoxCollider>& c) {
  c.Base<Collider>().Field("size", &BoxCollider::size_);
}

void BoxCollider::SetSize(const Vector3& size) {
  size_ = size;
  ShapeChanged();
}

void SphereCollider::Describe(ClassBuilder<SphereCollider>& c) {
  c.Base<Collider>().Field("radius", &SphereCollider::radius_);
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

bool FieldCodec<CapsuleDirection>::Load(const Json& j, CapsuleDirection& out, LoadContext& ctx) {
  // Dump writes the enum's number, so renumbering the axes would change the meaning of data
  // already written.
  static const EnumNames<CapsuleDirection> kAxes[] = {
      {CapsuleDirection::X, "X"}, {CapsuleDirection::Y, "Y"}, {CapsuleDirection::Z, "Z"}};
  return ReadEnum(j, out, kAxes, "capsule direction", ctx, true);
}

void CapsuleCollider::Describe(ClassBuilder<CapsuleCollider>& c) {
  c.Base<Collider>()
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(CapsuleDirection direction) {
  direction_ = direction;
  ShapeChanged();
}

void MeshCollider::Describe(ClassBuilder<MeshCollider>& c) {
  c.Base<Collider>().Field("mesh", &MeshCollider::mesh_).Field("convex", &MeshCollider::convex_);
}

// Keeps only the pointer, so the mesh must outlive its use here. Setting the same mesh again still
// marks the shape as changed.
void MeshCollider::SetSharedMesh(const platform::Mesh* mesh) {
  mesh_ = mesh;
  ShapeChanged();
}

}  // namespace platform
