// Materials: a colour, named float and colour parameters, a texture by name. Shared materials are
// assets from content/materials/NAME.json (the shader is one of ShaderNames.h; any other name is a
// load error):
//
//   {"shader": "standard", "color": [1, 1, 1, 1], "texture": "crate",
//    "floats": {"_Size": 3}, "colors": {"_EmissionColor": [0, 0, 0, 1]}}
//
// A shared material may be changed at run time; the change shows on every renderer that uses it
// (the blur panel sets "_Size" on its material this way). A renderer's own instance is a copy
// that only that renderer uses (Renderer::material()).
#pragma once

#include <map>
#include <string>

#include "platform/core/Asset.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace platform {

struct Material : Asset {
  std::string shader = "standard";
  Color color = Color::White();  // the main colour ("_Color")
  std::string texture;           // picture by content name, may be empty
  std::map<std::string, float> floats;
  std::map<std::string, Color> colors;
  // Set on a renderer's own copy: the shared material it was made from (may be null).
  Material* instanceOf = nullptr;
  bool IsInstance() const { return isInstance; }
  bool isInstance = false;

  void SetColor(const Color& c) { color = c; }
  // "_Color" is the main colour; any other name is a colour parameter.
  void SetColor(const std::string& property, const Color& c);
  Color GetColor(const std::string& property) const;
  void SetFloat(const std::string& property, float value) { floats[property] = value; }
  // 0 for a parameter the material does not have.
  float GetFloat(const std::string& property) const;
  bool HasProperty(const std::string& property) const;

  // Reads the JSON above into this material; false after ctx.Fail.
  bool Load(const Json& j, LoadContext& ctx);
  Json ToJson() const;
};

template <>
struct AssetKind<Material> {
  static const char* Name() { return "material"; }
};

// The loader of content/materials: one file, one material named after the file.
bool LoadMaterialFile(const Json& file, const std::string& name, LoadContext& ctx);

// Fields that hold a shared material the game may change: a material by content name, or null.
template <>
struct FieldCodec<Material*> {
  static bool Load(const Json& j, Material*& out, LoadContext& ctx);
  static Json Dump(Material* const& v, const DumpContext&) {
    return v ? Json(v->name) : Json(nullptr);
  }
  static void Remap(Material*&, const CloneMap&) {}
};

// The shared material of that name for changing at run time, or null.
Material* FindSharedMaterial(const std::string& name);

}  // namespace platform
