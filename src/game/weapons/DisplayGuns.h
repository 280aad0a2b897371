// A weapon model on display: it turns slowly about its own up axis.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class DisplayGuns : public platform::Component {
 public:
  void Start() override;
  void Rotateing();

  static void Describe(platform::ClassBuilder<DisplayGuns>& c) {
    c.Operation("Rotateing", &DisplayGuns::Rotateing);
  }
};

}  // namespace barrage
