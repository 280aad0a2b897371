// The scene's sky, ambient light and fog.
#include "platform/render/RenderSettings.h"

#include "platform/render/SceneSearch.h"

namespace platform {
namespace {
constexpr const char* kFogNames[] = {"Linear", "Exponential"};
}  // namespace

bool FieldCodec<FogMode>::Load(const Json& j, FogMode& out, LoadContext& ctx) {
  return LoadEnumByName(j, out, ctx, kFogNames, "a fog mode");
}
Json FieldCodec<FogMode>::Dump(const FogMode& v, const DumpContext&) { return kFogNames[static_cast<int>(v)]; }

const RenderSettings* RenderSettings::Find(const World& world) {
  return FindEnabledInScene<RenderSettings>(world, [](const GameObject&) { return true; });
}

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

BARRAGE_COMPONENT(RenderSettings);

}  // namespace platform
