// The HUD's pointer to the nearest counted target when it is out of view: an arrow at the edge
// of the screen, turned towards the target, with its distance beside it. While the nearest
// target is on screen (or the level has none left) the arrow and the distance are hidden.
//
// The marker runs along a frame inside the screen that keeps clear of the HUD: the sides' margin,
// and wider bands at the top (level, count, clock, weapons) and at the bottom (the fire button and
// the ammunition panel). The component sits on the marker's own screen element and moves it every
// frame; `arrowT` is
// a child whose picture points along its +x, `distanceText` a child label that stays upright.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class TargetMarker : public platform::Component {
 public:
  // --- scene data ---
  platform::Handle<platform::GameObject> arrowT;
  platform::Handle<platform::Text> distanceText;
  // Pixels on a 2208-wide screen between the marker and the screen's sides, and between it and
  // the top and bottom edges: the bands kept clear for the HUD's labels, clock and buttons.
  float margin = 110;
  float topMargin = 110;
  float bottomMargin = 110;

  // --- run-time state ---
  platform::Handle<platform::GameObject> targetT;  // the nearest counted target
  bool isShown = false;                            // the arrow points at it from the edge

  void LateUpdate() override;

  static void Describe(platform::ClassBuilder<TargetMarker>& c);

 private:
  void Show(bool shown);
  // The nearest counted target to `from` and where it is; false when none is left.
  bool Nearest(const platform::Vector3& from, platform::Vector3& at);
};

}  // namespace barrage
