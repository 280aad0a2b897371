// Switches the space ships' spawner on when it starts, then removes itself.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class InsSpaceShipsEnable : public platform::Component {
 public:
  platform::Handle<platform::GameObject> InsSpaceShipsG;  // the spawner's object, off until now

  void Start() override;

  static void Describe(platform::ClassBuilder<InsSpaceShipsEnable>& c);
};

}  // namespace barrage
