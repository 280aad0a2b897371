// The place and size of a screen element inside its parent's rectangle.
//
// Units are canvas units: the canvas (Canvas.h) scales them to screen pixels. The element's
// rectangle follows from its parent's rectangle P:
//   anchor box  = P's corners interpolated by anchorMin .. anchorMax
//   size        = anchor box size + sizeDelta
//   pivot point = the anchor box point at `pivot` (0..1 in each axis) + anchoredPosition
//   rectangle   = size placed so that its `pivot` point is the pivot point
// An element whose parent is no screen element has a zero-sized parent rectangle at the parent's
// origin (the canvas itself is sized to the screen).
//
// The object's transform carries the result: its world position is the pivot point in screen
// pixels (origin bottom-left), its scale and z rotation scale and turn the rectangle around the
// pivot, as for any child object. The layout (UiSystem: once a frame, before every pointer down,
// and only when something it reads changed) writes each element's local x, y from anchoredPosition;
// game code that moves an element's transform directly (SetPosition to a touch point) is taken over
// at the next layout: anchoredPosition becomes what the new place implies. Content's "position" of
// an element is therefore replaced by its anchoredPosition.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

// An axis-aligned rectangle: x, y its lower-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Inclusive of the lower and left edges, exclusive of the upper and right ones.
  bool Contains(Vector2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
 public:
  const Vector2& AnchorMin() const { return anchorMin_; }
  const Vector2& AnchorMax() const { return anchorMax_; }
  const Vector2& Pivot() const { return pivot_; }
  const Vector2& SizeDelta() const { return sizeDelta_; }
  // Current as of the last layout or setter call.
  const Vector2& AnchoredPosition() const { return anchoredPosition_; }

  // Each setter places the element (and its transform) at once; children follow at the next
  // layout.
  void SetAnchorMin(Vector2 v);
  void SetAnchorMax(Vector2 v);
  void SetPivot(Vector2 v);
  void SetSizeDelta(Vector2 v);
  void SetAnchoredPosition(Vector2 v);
  // Width and height along one axis (0 x, 1 y) without moving the anchors: sizeDelta becomes
  // what that size needs.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // The rectangle's size in canvas units.
  Vector2 Size() const;
  // The rectangle in the element's own space: the pivot at the origin.
  Rect LocalRect() const;
  // The same inside a parent rectangle that is already known (a layout passes it down).
  Rect LocalRectIn(const Rect& parent) const;
  // Screen-pixel bounds of the rectangle after every scale and rotation above it.
  Rect ScreenRect() const;
  // The rectangle as images draw it and take presses: the same, except that on a screen with
  // safe-area insets an unturned element that spans the safe area's whole width or height (a
  // backdrop, a bar across the top, a side panel) reaches on over the insets at the edges it lies
  // on, so it covers a phone's notch too; smaller elements, the controls among them, stay inside.
  Rect DrawnLocalRect() const;
  // Whether a screen pixel falls inside the (possibly scaled or turned) drawn rectangle.
  bool ContainsScreenPoint(Vector2 pixel) const;

  // Recomputes this element's place from its anchors and its parent's rectangle, taking over a
  // transform that game code moved since the last placement (see the top of the file).
  void Place();
  // The same inside the parent's rectangle, already known; returns this element's LocalRect.
  Rect PlaceIn(const Rect& parent);

  void Awake() override { Place(); }

  static void Describe(ClassBuilder<RectTransform>& c) {
    c.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("sizeDelta", &RectTransform::sizeDelta_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_);
  }

 private:
  friend class Canvas;  // sizes and places its own rectangle to the screen

  void Attached() override;
  // The anchor box point at this element's pivot, in the parent's own space.
  Vector2 AnchorReference(const Rect& parent) const;
  Vector2 SizeIn(const Rect& parent) const;
  // A field changed: set it, place the element, and have its children follow at the next layout.
  void Changed();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  Vector2 anchoredPosition_{0, 0};

  bool placed_ = false;
  Vector2 writtenLocal_;  // the local x, y the last placement wrote
};

// Anchors that refer to the canvas: an element with this component is laid out in the rectangle
// of the canvas it is drawn on (the screen's safe area), seen from its parent, instead of in its
// parent's rectangle; it stays its parent's child, shown, hidden and removed with it. An arrow on
// a centred card points at a control in a corner of the screen, whatever the screen's shape.
class CanvasAnchors : public Component {
 public:
  static void Describe(ClassBuilder<CanvasAnchors>&) {}
};

// The rectangle `element` is laid out in, in its parent's space, given the parent's own
// rectangle: that rectangle, or the canvas's for an element with CanvasAnchors.
Rect LayoutRectFor(const GameObject& element, const Rect& parentRect);
// The same for the parent's rectangle as it stands (a zero rectangle at the parent's origin when
// the parent is no screen element).
Rect ParentRectOf(const GameObject& element);

}  // namespace platform
