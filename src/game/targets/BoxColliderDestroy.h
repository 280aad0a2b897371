// A volume that removes whatever body touches it, at once (for instance a pit under the level
// that clears away what falls in).
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class BoxColliderDestroy : public platform::Component {
 public:
  void OnCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace barrage
