// A falling nuclear bomb: touching the ground or a loose object ("Dynamics") loses the level
// with the nuclear explosion. Every such touch calls the level controller again.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class NuclearBomb : public platform::Component {
 public:
  void OnCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace barrage
