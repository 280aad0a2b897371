// Which of the screen's controls the desktop control layer and the key shortcuts press, and the
// stored key they read. The engine knows no game's screen: the game names its controls once at
// start (its registration list) and the layer finds them by these names; a name left empty is a
// control the game does not have, and the layer leaves it alone.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class GameObject;

struct ControlScheme {
  std::string aimPanel;    // PATH of the panel a drag turns the view on
  std::string fireButton;  // PATH of the button held to fire
  std::string joystick;    // PATH of the movement joystick's touch area
  // How far the joystick's knob travels, in pixels, or 0 when the joystick does not say.
  std::function<float(const GameObject& joystick)> joystickReach;
  std::string weaponRowPrefix;  // PATH of the weapon rows without the index (0 .. weaponRows-1)
  int weaponRows = 0;
  std::string weaponInHandKey;  // stored key: index of the weapon in hand, where stepping starts
  std::string nextButton;       // PATH of the result screen's next-level button
  std::string helpTemplate;     // template shown by the controls-help key
  // PATHs of the step-back controls (a page's Back, Resume, the pause button): Escape and the
  // gamepad's Start tap the first of them that is shown.
  std::vector<std::string> backButtons;
};

// Replaces the scheme; call it at program start, before any World exists.
void SetControlScheme(ControlScheme scheme);
// The scheme in force (all names empty until the game sets one).
const ControlScheme& CurrentControlScheme();

}  // namespace platform
