// What a screen element draws: the shared part of labels and images.
//
// A graphic takes presses when raycastTarget is on, the component is enabled and its object is
// active in the hierarchy; its RectTransform gives the area. Hiding an element (switching its
// object off) hides and disables everything below it.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // Whether the graphic takes a press at this screen pixel now.
  bool TakesPressAt(Vector2 pixel) const;
  RectTransform* GetRectTransform() const;

  static void Describe(ClassBuilder<Graphic>& c) {
    c.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace platform
