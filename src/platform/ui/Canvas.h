// A canvas: the root of a tree of screen elements, sized to the screen.
//
// The canvas's own object is placed by the layout: its rectangle is the whole screen in canvas
// units (screen size / scale factor), its transform sits at the screen's centre with the scale
// factor as its scale, so every element below it has its pivot's world position in pixels.
// With scaleWithScreen the scale factor follows the screen from referenceResolution:
//   factor = 2 ^ lerp(log2(width / ref.x), log2(height / ref.y), match)
// (match 0: the width decides, 1: the height decides); otherwise it is scaleFactor.
// Canvases draw and take presses in sortingOrder, later in the scene on top for equal orders; a
// canvas below another canvas is drawn as part of that one. The object needs a RectTransform.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Canvas : public Component {
 public:
  bool scaleWithScreen = true;
  Vector2 referenceResolution{2208, 1242};
  float match = 0;
  float scaleFactor = 1;  // used when scaleWithScreen is off
  int sortingOrder = 0;

  // The factor from canvas units to pixels for the current screen size.
  float ScaleFactor() const;
  // Whether this canvas is the top of its tree (no canvas above it).
  bool IsRootCanvas() const;
  // Sizes and places the canvas object for the current screen size.
  void PlaceOnScreen();

  void Awake() override;
  void OnDestroy() override;

  static void Describe(ClassBuilder<Canvas>& c) {
    c.Field("scaleWithScreen", &Canvas::scaleWithScreen)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("match", &Canvas::match)
        .Field("scaleFactor", &Canvas::scaleFactor)
        .Field("sortingOrder", &Canvas::sortingOrder);
  }
};

}  // namespace platform
