// An explosive drum of a level. A drum whose object is named "DrumsNuclear" is the nuclear drum:
// its first hit of any size loses the level with the nuclear explosion.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace barrage {

class Drums : public platform::Component {
 public:
  bool isExplosioned = false;  // later hits are ignored
  int32_t life = 10;
  platform::Handle<platform::GameObject> explosionEff;  // the explosion template

  // Takes `i` points of damage.
  void Hiting(int32_t i);

  static void Describe(platform::ClassBuilder<Drums>& c);
};

}  // namespace barrage
