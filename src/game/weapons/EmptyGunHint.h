// The empty gun's pointer to its top-up: a pulsing ring around the panel's buy button and the
// words "Out of ammo: top up here" above it, shown while the gun in hand has no ammunition left
// and hidden again once it has some (a purchase, a pickup). The weapon says which through
// ShowEmptyHint (WeaponPanel.h) whenever it writes its counters.
//
// The component sits on the hint's own object, a child of the buy button in the panel template,
// inactive as authored; `labelText` takes the empty-gun table's text in the player's language.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class EmptyGunHint : public platform::Component {
 public:
  platform::Handle<platform::Text> labelText;  // "Out of ammo: top up here"

  // Shows the hint while `empty`, hides it otherwise; the label in the player's language.
  void Show(bool empty);

  static void Describe(platform::ClassBuilder<EmptyGunHint>& c);
};

// Shows or hides the empty-gun hint inside `panel` (the weapon's panel copy), if it has one.
void ShowEmptyHint(const platform::Handle<platform::GameObject>& panel, bool empty);

}  // namespace barrage
