// The scene's sky, ambient light and fog.
//
// RenderSettings, on any one object of a scene, sets the sky gradient, the ambient light (sky,
// horizon and ground colours blended by the surface's facing) and the fog. Without one the scene
// has a soft daylight sky and no fog.
//   Content fields: skyColor, horizonColor, groundColor, ambientSkyColor, ambientEquatorColor,
//   ambientGroundColor, ambientIntensity (1), fog (false), fogMode ("Linear" or "Exponential"),
//   fogColor, fogStartDistance (20), fogEndDistance (150), fogDensity (0.01), shadows (true: a
//   sun whose Light has "shadows" casts them), shadowDistance (40: how far from the camera
//   shadows are drawn), shadowStrength (0.85: 1 leaves only the ambient light in shadow).
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class World;

enum class FogMode { Linear, Exponential };

// Written in content by name ("Linear", "Exponential"); any other text is a load error.
template <>
struct FieldCodec<FogMode> {
  static bool Load(const Json& j, FogMode& out, LoadContext& ctx);
  static Json Dump(const FogMode& v, const DumpContext&);
  static void Remap(FogMode&, const CloneMap&) {}
};

class RenderSettings : public Component {
 public:
  Color skyColor{0.36f, 0.56f, 0.86f, 1};
  Color horizonColor{0.78f, 0.86f, 0.93f, 1};
  Color groundColor{0.42f, 0.40f, 0.36f, 1};
  Color ambientSkyColor{0.42f, 0.46f, 0.54f, 1};
  Color ambientEquatorColor{0.36f, 0.36f, 0.36f, 1};
  Color ambientGroundColor{0.22f, 0.20f, 0.18f, 1};
  float ambientIntensity = 1;
  bool fog = false;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.75f, 0.82f, 0.90f, 1};
  float fogStartDistance = 20;
  float fogEndDistance = 150;
  float fogDensity = 0.01f;
  bool shadows = true;
  float shadowDistance = 40;
  float shadowStrength = 0.85f;

  // The enabled settings of the scene on an active object, or null.
  static const RenderSettings* Find(const World& world);

  static void Describe(ClassBuilder<RenderSettings>& c);
};

}  // namespace platform
