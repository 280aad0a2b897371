// What a screen element's components receive when a pointer or finger acts on it.
//
// A component takes part by also deriving from one or more of the handler interfaces below:
//
//   class DragingPanl : public platform::Component, public platform::PointerDownHandler,
//                       public platform::DragHandler { ... };
//
// Routing (UiSystem): a pointer down goes to the topmost element under it that takes presses
// (a Graphic with raycastTarget on, active, enabled, under an active canvas). For each event
// kind, the receiving object is the first of that element and its ancestors that has an active,
// enabled component of the kind; every such component on that object gets the call, in
// component order. Drag and up go to the objects chosen at down, wherever the pointer is then;
// a click is sent on up when the click receiver found under the pointer at up is the one chosen
// at down. There is no drag threshold: every move of a pointer that is down is a drag.
// Callbacks run in the input phase of the frame, before the fixed steps and updates.
#pragma once

#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace platform {

class GameObject;

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;       // screen pixels, origin bottom-left
  Vector2 delta;          // since the previous event of this pointer (zero at down)
  Vector2 pressPosition;  // where this pointer went down
  // The topmost element under the pointer at down (the one that took the press), or empty.
  Handle<GameObject> pressedElement;
};

class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(const PointerEventData& e) = 0;
};

class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& e) = 0;
};

}  // namespace platform
