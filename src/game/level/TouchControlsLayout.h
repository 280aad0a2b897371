// The touch controls as the player's settings want them: the movement joystick's touch area
// (`Joystick`) and the fire button (`FireButton`) mirrored to the other side for left-handed
// play, drawn at a share of their opacity and sized by a share.
//
// The controls' authored placement, sizes and colours are taken once, when the layout first
// finds them; every Apply starts again from those, so applying twice changes nothing. Mirroring
// swaps left and right of the anchors and pivot and turns the anchored x round; sizing scales the
// fire button and the joystick's drawn parts (its children), not the touch area itself.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace barrage {

class TouchControlsLayout {
 public:
  static constexpr const char* kJoystick = "Joystick";
  static constexpr const char* kFireButton = "FireButton";

  // From the stored settings (GameSettings.h): hand, opacity and size.
  void ApplySettings(platform::World& world);
  void Apply(platform::World& world, bool leftHanded, float opacity, float size);

 private:
  struct Placement {
    platform::Handle<platform::GameObject> object;
    platform::Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    bool mirrors = false;  // a control (mirrored); else a drawn part inside one (sized only)
    bool sizes = false;
  };
  struct Tint {
    platform::Handle<platform::Component> graphic;
    float alpha = 1;
  };

  void Capture(platform::World& world);
  void Take(platform::GameObject* object, bool mirrors, bool sizes);

  bool captured_ = false;
  std::vector<Placement> placements_;
  std::vector<Tint> tints_;
};

}  // namespace barrage
