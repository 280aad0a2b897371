// Colliders: the shapes physics sees on an object — box, sphere, capsule and mesh.
//
// A collider belongs to the body (Rigidbody) on its object or on its nearest ancestor; without one
// it is static (it may still be moved by its transform: it then counts as a moving collider for
// triggers). A switched-off collider, or one on an inactive object, is not in the simulation and no
// query sees it. Shapes are sized by the object's world scale.
//
// Layer: the collider's object's layer (0..31). Two colliders touch only if the layer collision
// table lets their layers meet (content settings, see Physics.h); a body's colliders meet others
// under the layer of the body's own object.
//
// A trigger collider never pushes; it reports OnTriggerEnter(other) to the components of its
// object (and its body's object) and of the other collider's object, once per entry. Solid
// contacts report OnCollisionEnter once per collider pair when they start touching; at least one
// side must be a dynamic body. Trigger entries need at least one side that moves: a body, the
// capsule mover, or a collider whose transform has been moved. Switching a trigger on reports
// every collider already inside it.
//
// Content fields: isTrigger (false), center ([0,0,0], in the object's own axes) and per shape:
//   BoxCollider      size ([1,1,1])
//   SphereCollider   radius (0.5)
//   CapsuleCollider  radius (0.5), height (2, end to end, caps included), direction (0|1|2 or
//                    "X"|"Y"|"Z", the axis the capsule runs along; 1 = Y)
//   MeshCollider     mesh (the name of a mesh asset), convex (false). A mesh on a dynamic body is
//                    always used as its convex hull; on a static or kinematic object, unless
//                    convex is set, as its triangles (one-sided: rays pass through back faces).
#pragma once

#include <cstdint>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Rigidbody;
struct Mesh;

namespace phys {
struct Impl;
struct ColliderRec;
}  // namespace phys
class PhysicsSystem;

class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule, Mesh, Controller };

  Collider();
  ~Collider() override;

  bool IsTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Centre of the shape in the object's own axes.
  const Vector3& Center() const { return center_; }
  void SetCenter(const Vector3& center);
  // The body this collider belongs to: on its object or its nearest ancestor; nullptr if static.
  Rigidbody* AttachedRigidbody() const;
  // Grows with every collider made; sphere overlaps list colliders in this order.
  uint64_t CreationOrder() const { return creationOrder_; }
  virtual Shape Kind() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(ClassBuilder<Collider>& c);

 protected:
  // The shape's size changed: the system rebuilds it before the next step or query.
  void ShapeChanged();

  Vector3 center_{};
  bool isTrigger_ = false;

 private:
  friend class PhysicsSystem;
  friend struct phys::Impl;
  uint64_t creationOrder_ = 0;
  phys::ColliderRec* rec_ = nullptr;  // set while the collider is in the simulation
};

class BoxCollider : public Collider {
 public:
  const Vector3& Size() const { return size_; }
  void SetSize(const Vector3& size);
  Shape Kind() const override { return Shape::Box; }
  static void Describe(ClassBuilder<BoxCollider>& c);

 private:
  Vector3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  Shape Kind() const override { return Shape::Sphere; }
  static void Describe(ClassBuilder<SphereCollider>& c);

 private:
  float radius_ = 0.5f;
};

// The axis a capsule runs along, in the object's own axes.
enum class CapsuleDirection { X = 0, Y = 1, Z = 2 };

template <>
struct FieldCodec<CapsuleDirection> {
  static bool Load(const Json& j, CapsuleDirection& out, LoadContext& ctx);
  static Json Dump(const CapsuleDirection& v, const DumpContext&) { return static_cast<int>(v); }
  static void Remap(CapsuleDirection&, const CloneMap&) {}
};

class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  CapsuleDirection Direction() const { return direction_; }
  void SetDirection(CapsuleDirection direction);
  Shape Kind() const override { return Shape::Capsule; }
  static void Describe(ClassBuilder<CapsuleCollider>& c);

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  CapsuleDirection direction_ = CapsuleDirection::Y;
};

class MeshCollider : public Collider {
 public:
  const platform::Mesh* SharedMesh() const { return mesh_; }
  void SetSharedMesh(const platform::Mesh* mesh);
  bool Convex() const { return convex_; }
  Shape Kind() const override { return Shape::Mesh; }
  static void Describe(ClassBuilder<MeshCollider>& c);

 private:
  const platform::Mesh* mesh_ = nullptr;
  bool convex_ = false;
};

}  // namespace platform
