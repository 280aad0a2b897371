// Lights: plain data the game changes and a window backend draws with.
#include "platform/render/Light.h"

namespace platform {

void Light::Describe(ClassBuilder<Light>& c) {
  c.Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("shadows", &Light::shadows);
}

}  // namespace platform
