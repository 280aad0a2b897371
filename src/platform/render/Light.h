// Lights: kind, colour and intensity, changed freely by the game (the nuclear flash raises a
// directional light's intensity and tints it; the muzzle light flickers).
// Content fields: type ("Directional", "Point" or "Spot"), color, intensity (1), range (10),
// spotAngle (30), shadows (false; a directional light with it on casts shadows of opaque meshes,
// see RenderSettings for how far and how dark).
#pragma once

#include <string>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Light : public Component {
 public:
  std::string type = "Point";
  Color color = Color::White();
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  bool shadows = false;

  static void Describe(ClassBuilder<Light>& c);
};

}  // namespace platform
