// The gold coin a broken box may drop: it falls, settles on the ground (drag 50 once it has
// touched it) while turning slowly, and gives 950 gold when the player's body touches it,
// landed or not.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class dollarScr : public platform::Component {
 public:
  static constexpr int32_t kGold = 950;

  bool isLanded = false;

  void Start() override;
  // One turning step (every 0.04 s).
  void Rotateing();
  void OnCollisionEnter(const platform::Collision& collision) override;

  static void Describe(platform::ClassBuilder<dollarScr>& c);
};

}  // namespace barrage
