// Bindings for a finger going down and lifting on any element (the fire button acts on press
// and on release; the joystick's area tells the controller when a finger is on it).
//
// onPointerUp is sent to the element the pointer went down on, wherever it lifts.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/ui/Binding.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class EventTrigger : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  UiEvent onPointerDown;
  UiEvent onPointerUp;

  void OnPointerDown(const PointerEventData& e) override { onPointerDown.Invoke(); }
  void OnPointerUp(const PointerEventData& e) override { onPointerUp.Invoke(); }

  static void Describe(ClassBuilder<EventTrigger>& c) {
    c.Field("onPointerDown", &EventTrigger::onPointerDown)
        .Field("onPointerUp", &EventTrigger::onPointerUp);
  }
};

}  // namespace platform
