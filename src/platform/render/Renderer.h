// Renderers and their materials: what draws an object, and with which materials.
//
//   Renderer* r = hitT->GetComponent<Renderer>();
//   r->material()->SetColor(Color::Black());   // this renderer's own instance, made on first use
//   r->SetMaterials({nullptr});                 // one empty slot
//   r->SetMaterial(Self_lumMat);                // slot 0 now uses the shared material
//
// `materials` are the shared materials by slot (content field, entries may be null). material()
// returns the instance of slot 0: the first call copies the slot's shared material into one that
// only this renderer uses, named "<shared> (Instance)"; later calls return the same instance until
// the slot is set again. Setting a slot to another renderer's instance copies that instance.
// Colour tracks of animation clips tint the instance of slot 0.
//
// MeshRenderer draws the Mesh of the MeshFilter on the same object ("mesh": a mesh by name, the
// procedural ones included).
#pragma once

#include <memory>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace platform {

// A renderer's own material instances by slot, for the dump (null where the slot has none).
struct MaterialInstances {
  std::vector<std::unique_ptr<Material>> slots;

  MaterialInstances() = default;
  // A copy holds copies of the instances, never the same ones.
  MaterialInstances(const MaterialInstances& o) { *this = o; }
  MaterialInstances& operator=(const MaterialInstances& o) {
    if (this == &o) return *this;
    slots.clear();
    for (const auto& m : o.slots) slots.push_back(m ? std::make_unique<Material>(*m) : nullptr);
    return *this;
  }
};

template <>
struct FieldCodec<MaterialInstances> {
  static bool Load(const Json& j, MaterialInstances& out, LoadContext& ctx);
  static Json Dump(const MaterialInstances& v, const DumpContext&);
  static void Remap(MaterialInstances&, const CloneMap&) {}
};

class Renderer : public Component, public AnimatedColorTarget {
 public:
  std::vector<Material*> materials;  // shared materials by slot

  // The instance of slot 0 (null when the renderer has no slot or slot 0 is empty).
  Material* material();
  Material* sharedMaterial() const { return materials.empty() ? nullptr : materials[0]; }
  // Sets slot 0 (adding it when there is none); its instance goes.
  void SetMaterial(Material* m);
  void SetSharedMaterial(Material* m) { SetMaterial(m); }
  // Replaces the whole list; every instance goes.
  void SetMaterials(const std::vector<Material*>& list);
  int MaterialCount() const { return static_cast<int>(materials.size()); }
  // The instance of `slot` if one was made, else null (never makes one).
  const Material* InstanceOf(int slot) const;

  void SetAnimatedColor(const Color& color) override;

  static void Describe(ClassBuilder<Renderer>& c);

 private:
  Material* InstanceFor(size_t slot);
  void SetSlot(size_t slot, Material* m);

  MaterialInstances instances_;
};

class MeshFilter : public Component {
 public:
  const Mesh* mesh = nullptr;
  static void Describe(ClassBuilder<MeshFilter>& c);
};

class MeshRenderer : public Renderer {
 public:
  // The mesh drawn: the MeshFilter's on the same object, or null.
  const Mesh* DrawnMesh() const;
  static void Describe(ClassBuilder<MeshRenderer>& c);
};

}  // namespace platform
