// Marks the drum it sits on as the nuclear drum: when created it names its object "DrumsNuclear"
// and removes itself. From then on the drum's first hit of any size loses the level (Drums).
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class DrumsNuclear : public platform::Component {
 public:
  static constexpr const char* kName = "DrumsNuclear";

  void Awake() override;
};

}  // namespace barrage
