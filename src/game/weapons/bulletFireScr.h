// The fire-ammunition pickup a broken box may drop: it falls and settles like the coin, its
// picture (the first child) keeps facing the camera, and it gives 150 fire-attribute bullets
// when the player's body touches it, whichever weapon is in hand.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class bulletFireScr : public platform::Component {
 public:
  static constexpr int32_t kBullets = 150;

  bool isLanded = false;
  platform::Handle<platform::GameObject> mCameraT;  // the game controller's camera

  void Start() override;
  void Rotateing();
  void OnCollisionEnter(const platform::Collision& collision) override;

  static void Describe(platform::ClassBuilder<bulletFireScr>& c);
};

}  // namespace barrage
