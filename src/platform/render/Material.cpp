// Materials: parameters, the "materials" content folder, and fields holding shared materials.
#include "platform/render/Material.h"

#include "platform/content/AssetLoaders.h"
#include "platform/content/JsonReader.h"
#include "platform/render/ShaderNames.h"

namespace platform {

// Stores material parameters, reads and writes them as JSON, and resolves fields that name a
// shared material. The main colour lives in its own member, so the property methods test for
// "_Color" before they turn to the maps. LoadMaterialFile fills a new material through Load and
// gives it to the asset library only on success. Fields then find it there by name, through the
// const codec first and FindSharedMaterial second.
void Material::SetColor(const std::string& property, const Color& c) {
  if (property == "_Color")
    color = c;
  else
    colors[property] = c;
}

// An unset colour reads as Color::Clear(); use HasProperty to tell it from one that was set. The
// lookup uses find, so asking does not add an entry.
Color Material::GetColor(const std::string& property) const {
  if (property == "_Color") return color;
  const auto it = colors.find(property);
  return it == colors.end() ? Color::Clear() : it->second;
}

float Material::GetFloat(const std::string& property) const {
  const auto it = floats.find(property);
  return it == floats.end() ? 0.0f : it->second;
}

// True for "_Color" on every material, since the main colour cannot be absent.
bool Material::HasProperty(const std::string& property) const {
  return property == "_Color" || floats.count(property) || colors.count(property);
}

// Values go straight into the members as they are read, so after a failure the material may be
// partly filled. LoadMaterialFile drops it in that case.
bool Material::Load(const Json& j, LoadContext& ctx) {
  JsonReader r(j, ctx, {"shader", "color", "texture", "floats", "colors"});
  if (!r.Optional("shader", shader) || !r.Optional("color", color) ||
      !r.Optional("texture", texture))
    return false;
  // Tested after the optional read, so the default shader name passes through the same check.
  if (!IsShaderName(shader))
    return ctx.FailAt("shader",
                      "unknown shader '" + Echo(shader) + "' (known: " + ShaderNameList() + ")");
  for (const char* key : {"floats", "colors"}) {
    if (!r.Has(key)) continue;
    const auto step = ctx.At(key);
    const Json& map = r.At(key);
    if (!map.is_object())
      return ctx.Fail("expected an object of parameter names and values, found " +
                      JsonTypeName(map));
    // Entries are merged into the maps: a name already there is overwritten, the others stay.
    for (const auto& [name, value] : map.items()) {
      const auto at = ctx.At(name);
      const bool ok = std::string(key) == "floats"
                          ? FieldCodec<float>::Load(value, floats[name], ctx)
                          : FieldCodec<Color>::Load(value, colors[name], ctx);
      if (!ok) return false;
    }
  }
  return true;
}

Json Material::ToJson() const {
  Json out = {{"name", name}, {"shader", shader}, {"color", {color.r, color.g, color.b, color.a}}};
  if (!texture.empty()) out["texture"] = texture;
  // Starting from empty objects makes a material without parameters dump {} for both maps. The
  // texture, in contrast, is left out when empty.
  Json f = Json::object(), c = Json::object();
  for (const auto& [k, v] : floats) f[k] = v;
  for (const auto& [k, v] : colors) c[k] = {v.r, v.g, v.b, v.a};
  out["floats"] = std::move(f);
  out["colors"] = std::move(c);
  return out;
}

Material* FindSharedMaterial(const std::string& name) {
  // The library owns its materials as mutable objects; only its lookup hands out const ones.
  return const_cast<Material*>(Assets<Material>::Find(name));
}

// The const codec does the parsing and error reporting; the name it found then leads to the
// mutable object. On failure `out` keeps its old value.
bool FieldCodec<Material*>::Load(const Json& j, Material*& out, LoadContext& ctx) {
  const Material* found = nullptr;
  if (!FieldCodec<const Material*>::Load(j, found, ctx)) return false;
  out = found ? FindSharedMaterial(found->name) : nullptr;
  return true;
}

bool LoadMaterialFile(const Json& j, const std::string& name, LoadContext& ctx) {
  auto m = std::make_unique<Material>();
  m->name = name;
  if (!m->Load(j, ctx)) return false;
  // Ownership passes to the library here, so `m` must not be used afterwards.
  Assets<Material>::Add(std::move(m));
  return true;
}

}  // namespace platform
