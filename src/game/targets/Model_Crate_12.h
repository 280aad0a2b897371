// A heavy crate dropped from high up: the first time it lands on the ground faster than 10 units
// a second it plays its sound and shakes the view (the "shock" state of the game controller's
// animation), then the behaviour removes itself. A crate created below a height of 60 never
// reacts: the behaviour and the crate's audio source remove themselves at once.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class Model_Crate_12 : public platform::Component {
 public:
  static constexpr float kLowestDrop = 60;  // world height a crate has to start from
  static constexpr float kShockSpeed = 10;  // landing speed it has to exceed

  void Awake() override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  // Whether the crate moves faster than 10 units a second; during a contact, the speed it met
  // the other body with (before the contact slowed it).
  bool isVelMax() const;

 private:
  float contactSpeed_ = -1;  // set for the length of a contact notification
  bool landed_ = false;      // the landing happened; the removal takes effect at the frame's end
};

}  // namespace barrage
