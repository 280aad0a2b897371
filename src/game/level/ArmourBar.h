// The HUD's armour: how many more hits the player's body can take before the level is lost
// (the body's `left`, 100 at the start of every level), as a number and as a bar whose fill
// is scaled across by the fraction left.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class FPSPlayer;

class ArmourBar : public platform::Component {
 public:
  static constexpr int32_t kFullArmour = 100;  // a body's `left` as a level starts

  // --- scene data ---
  platform::Handle<FPSPlayer> fp;                // the player's body
  platform::Handle<platform::GameObject> fillT;  // the bar's fill, scaled across
  platform::Handle<platform::Text> countText;    // the hits still to take

  // --- run-time state ---
  int32_t shown = -1;  // the value last written; -1 before the first

  void LateUpdate() override;

  static void Describe(platform::ClassBuilder<ArmourBar>& c);
};

}  // namespace barrage
