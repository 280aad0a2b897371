// A text that names the controls of the device the player is using: the label on the same
// object shows `touch`, `mouseAndKeys` or `gamepad` after the input layer's last device
// (InputSystem::LastDevice: a finger, the mouse or a key, the gamepad), and follows when the
// player changes device. The tutorial's cards, the controls help (F1) and the pause menu's
// controls page carry one.
#pragma once

#include <string>

#include "platform/core/Engine.h"

namespace barrage {

class DeviceHint : public platform::Component {
 public:
  std::string touch;
  std::string mouseAndKeys;
  std::string gamepad;

  void OnEnable() override { Show(); }
  void Update() override { Show(); }
  // Puts the text for the device in use on the label.
  void Show();

  static void Describe(platform::ClassBuilder<DeviceHint>& c);
};

}  // namespace barrage
