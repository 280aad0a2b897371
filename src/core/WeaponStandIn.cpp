// The stand-in weapon.
#include "core/WeaponStandIn.h"

#include "core/Main_Camera.h"

namespace barrage {

// The operation names are the strings Main_Camera sends as messages to the weapon in hand, so
// renaming one here cuts the weapon off from that message.
void WeaponStandIn::Describe(platform::ClassBuilder<WeaponStandIn>& c) {
  c.Field("UIShowT", &WeaponStandIn::UIShowT)
      .State("UIShowCloneT", &WeaponStandIn::UIShowCloneT)
      .State("isFireDown", &WeaponStandIn::isFireDown)
      .State("refreshCount", &WeaponStandIn::refreshCount)
      .Operation("OnFireEvent", &WeaponStandIn::OnFireEvent)
      .Operation("OnSwitchWeapons", &WeaponStandIn::OnSwitchWeapons)
      .Operation("AssetsRefresh", &WeaponStandIn::AssetsRefresh)
      .Operation("FireInterrupt", &WeaponStandIn::FireInterrupt);
}

BARRAGE_COMPONENT(WeaponStandIn);

// Becoming BarrelG is what directs the controller's messages here; without a controller no panel
// is made.
void WeaponStandIn::Start() {
  Main_Camera* controller = Main_Camera::mCameraScr.Get();
  if (!controller) return;
  controller->BarrelG = gameObject();
  UIShowCloneT = platform::Instantiate(UIShowT.Get(), controller->WeaponsUIShowPosT.Get(), false);
}

void WeaponStandIn::OnFireEvent(bool isDown) {
  isFireDown = isDown;
}

// The panel hangs under the controller's WeaponsUIShowPosT, so destroying the weapon alone would
// leave it on screen.
void WeaponStandIn::OnSwitchWeapons() {
  platform::Destroy(UIShowCloneT);
}

void WeaponStandIn::AssetsRefresh() {
  ++refreshCount;
}

void WeaponStandIn::FireInterrupt() {
  isFireDown = false;
}

}  // namespace barrage
