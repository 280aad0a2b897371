// Releases a group of small UFOs into the level when it starts: switches the group on, moves it
// beside its own object (keeping the group's world placement), then removes itself.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class Ufo_1sExe : public platform::Component {
 public:
  platform::Handle<platform::GameObject> Ufo_1sT;  // the group, off until released

  void Start() override;

  static void Describe(platform::ClassBuilder<Ufo_1sExe>& c);
};

}  // namespace barrage
