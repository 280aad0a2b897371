// The scene's sky, ambient light and fog.
#include "platform/render/RenderSettings.h"

#include "platform/content/JsonReader.h"
#include "platform/render/SceneSearch.h"

namespace platform {
namespace {
// Load and Dump share this table, so a new mode needs an entry here to be read and written by
// name.
const EnumNames<FogMode> kFogNames[] = {{FogMode::Linear, "Linear"},
                                        {FogMode::Exponential, "Exponential"}};
}  // namespace

bool FieldCodec<FogMode>::Load(const Json& j, FogMode& out, LoadContext& ctx) {
  return ReadEnum(j, out, kFogNames, "fog mode", ctx);
}
Json FieldCodec<FogMode>::Dump(const FogMode& v, const DumpContext&) {
  return EnumName(v, kFogNames);
}

// The predicate takes every object, so the search's own checks decide. With several settings in a
// scene, the first in depth-first child order wins; a disabled one is passed over and the search
// goes on into that object's children.
const RenderSettings* RenderSettings::Find(const World& world) {
  return FindEnabledInScene<RenderSettings>(world, [](const GameObject&) { return true; });
}

// The strings are the names content uses, so renaming a member is harmless while its string stays,
// but changing a string breaks existing content. fogMode is read and written by name through the
// codec above.
void RenderSettings::Describe(ClassBuilder<RenderSettings>& c) {
  c.Field("skyColor", &RenderSettings::skyColor)
      .Field("horizonColor", &RenderSettings::horizonColor)
      .Field("groundColor", &RenderSettings::groundColor)
      .Field("ambientSkyColor", &RenderSettings::ambientSkyColor)
      .Field("ambientEquatorColor", &RenderSettings::ambientEquatorColor)
      .Field("ambientGroundColor", &RenderSettings::ambientGroundColor)
      .Field("ambientIntensity", &RenderSettings::ambientIntensity)
      .Field("fog", &RenderSettings::fog)
      .Field("fogMode", &RenderSettings::fogMode)
      .Field("fogColor", &RenderSettings::fogColor)
      .Field("fogStartDistance", &RenderSettings::fogStartDistance)
      .Field("fogEndDistance", &RenderSettings::fogEndDistance)
      .Field("fogDensity", &RenderSettings::fogDensity)
      .Field("shadows", &RenderSettings::shadows)
      .Field("shadowDistance", &RenderSettings::shadowDistance)
      .Field("shadowStrength", &RenderSettings::shadowStrength);
}

}  // namespace platform
