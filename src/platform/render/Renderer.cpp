// Renderers: shared materials by slot and the renderer's own instances of them.
#include "platform/render/Renderer.h"

#include "platform/core/GameObject.h"

namespace platform {

// Loading fails whatever the content holds, and `out` is left as it was.
bool FieldCodec<MaterialInstances>::Load(const Json& j, MaterialInstances& out, LoadContext& ctx) {
  ctx.Fail("material instances are made at run time and cannot be set from content");
  return false;
}

// Empty slots are written as null so that positions match the slots: an instance in slot 1 alone
// gives [null, {...}].
Json FieldCodec<MaterialInstances>::Dump(const MaterialInstances& v, const DumpContext&) {
  Json out = Json::array();
  for (const auto& m : v.slots) out.push_back(m ? m->ToJson() : Json(nullptr));
  return out;
}

Material* Renderer::InstanceFor(size_t slot) {
  if (slot >= materials.size() || !materials[slot]) return nullptr;
  // `materials` is public and can grow without the instance list, so the list is brought to length
  // before it is indexed; growing it keeps the instances already made.
  if (instances_.slots.size() < materials.size()) instances_.slots.resize(materials.size());
  auto& inst = instances_.slots[slot];
  if (!inst) {
    inst = std::make_unique<Material>(*materials[slot]);
    inst->name = materials[slot]->name + " (Instance)";
    // SetSlot relies on these two marks to recognise an instance and find the shared material
    // behind it.
    inst->instanceOf = materials[slot];
    inst->isInstance = true;
  }
  return inst.get();
}

Material* Renderer::material() {
  return InstanceFor(0);
}

void Renderer::SetSlot(size_t slot, Material* m) {
  if (materials.size() <= slot) materials.resize(slot + 1, nullptr);
  if (instances_.slots.size() < materials.size()) instances_.slots.resize(materials.size());
  if (m && m->isInstance) {
    // Another renderer's instance: this renderer keeps a copy of its own.
    auto copy = std::make_unique<Material>(*m);
    // The copy is made before anything is overwritten because `m` may be this very slot's
    // instance, which the next line frees. `materials` gets the shared original, not the instance.
    materials[slot] = m->instanceOf;
    instances_.slots[slot] = std::move(copy);
    return;
  }
  materials[slot] = m;
  // Pointers that material() returned for this slot end here; the next call copies the new shared
  // material.
  instances_.slots[slot].reset();
}

void Renderer::SetMaterial(Material* m) {
  SetSlot(0, m);
}

void Renderer::SetMaterials(const std::vector<Material*>& list) {
  // Copy first: `list` may hold this renderer's own instances, freed as the slots are reset.
  std::vector<std::unique_ptr<Material>> keep;
  // Entries point at shared materials or at the copies in `keep`, whose addresses hold while that
  // vector grows because it stores pointers. `keep` lives until the function returns, so they stay
  // valid through the SetSlot calls.
  std::vector<Material*> entries;
  for (Material* m : list) {
    if (m && m->isInstance) {
      keep.push_back(std::make_unique<Material>(*m));
      entries.push_back(keep.back().get());
    } else {
      entries.push_back(m);
    }
  }
  materials.clear();
  instances_.slots.clear();
  for (size_t i = 0; i < entries.size(); ++i) SetSlot(i, entries[i]);
}

// The instance list can be shorter than `materials`, so the bound checked is its own.
const Material* Renderer::InstanceOf(int slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= instances_.slots.size()) return nullptr;
  return instances_.slots[static_cast<size_t>(slot)].get();
}

// Going through material() makes the instance on the first colour, so the shared material is not
// tinted; with slot 0 empty nothing happens.
void Renderer::SetAnimatedColor(const Color& color) {
  if (Material* m = material()) m->color = color;
}

void Renderer::Describe(ClassBuilder<Renderer>& c) {
  c.Field("materials", &Renderer::materials).State("materialInstances", &Renderer::instances_);
}

void MeshFilter::Describe(ClassBuilder<MeshFilter>& c) {
  c.Field("mesh", &MeshFilter::mesh);
}

const Mesh* MeshRenderer::DrawnMesh() const {
  const MeshFilter* f = gameObject() ? gameObject()->GetComponent<MeshFilter>() : nullptr;
  return f ? f->mesh : nullptr;
}

void MeshRenderer::Describe(ClassBuilder<MeshRenderer>& c) {
  c.Base<Renderer>();
}

}  // namespace platform
