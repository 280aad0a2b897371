// A component that takes itself away the moment it is created; its object stays as it is.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class ComBoScript : public platform::Component {
 public:
  float dh = 4;  // kept for the scenes that set it; nothing reads it

  void Awake() override;

  static void Describe(platform::ClassBuilder<ComBoScript>& c);
};

}  // namespace barrage
