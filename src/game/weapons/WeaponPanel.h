// What the three weapons do alike with their control panels: bind a panel button, blink the
// panel when a shot is refused, open the ammunition purchase dialog.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Engine.h"

namespace barrage {

// Adds `onClick` to the button on `buttonObject`; false when there is no button there.
bool BindPanelButton(platform::GameObject* buttonObject, std::function<void()> onClick);

// One blink: hidden after 0.05 s, shown again 0.05 s later. Runs as a routine of the weapon.
platform::Routine BlinkPanel(platform::Handle<platform::GameObject> panel);

// A copy of the ammunition dialog template at the panel's place, put at local position zero under
// the root of the panel's hierarchy and told which ammunition it sells (0 shells, 1 bullets,
// 2 fire-attribute bullets). Returns the dialog, or nullptr without a template or panel.
platform::GameObject* OpenBuyingBulletUI(
    const platform::Handle<platform::GameObject>& dialogTemplate,
    const platform::Handle<platform::GameObject>& panel, int32_t buyType);

}  // namespace barrage
