// A weapon that answers the weapon messages without firing: it takes the hand, puts up its
// control panel, follows the fire button and the level's end, and counts the refreshes it got.
// It stands in for a weapon whose own behaviour is not in the game yet.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace barrage {

class WeaponStandIn : public platform::Component {
 public:
  platform::Handle<platform::GameObject> UIShowT;       // the control panel template
  platform::Handle<platform::GameObject> UIShowCloneT;  // its copy while in hand
  bool isFireDown = false;                              // the fire button is held
  int32_t refreshCount = 0;                             // "AssetsRefresh" messages received

  void Start() override;
  void OnFireEvent(bool isDown);
  void OnSwitchWeapons();
  void AssetsRefresh();
  void FireInterrupt();

  static void Describe(platform::ClassBuilder<WeaponStandIn>& c);
};

}  // namespace barrage
