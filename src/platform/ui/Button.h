// A button: clicks when a pointer goes down and comes up over it while it is interactable.
//
// The button needs a graphic (usually an Image on the same object, or on a child) to be hit.
// A button that is not interactable still takes the press (nothing below it reacts) but does
// not click, and it looks disabled: every image and label of its element and the elements below
// it is drawn in grey (its colour's brightness) tinted by disabledColor. The colours the
// graphics hold do not change. onClick holds the content's bindings and the listeners game code
// adds:
//   button->onClick.AddListener([this] { OnClickBuyBullet(); });
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/ui/Binding.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class Button : public Component,
               public PointerDownHandler,
               public PointerUpHandler,
               public PointerClickHandler {
 public:
  bool interactable = true;
  UiEvent onClick;
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.75f};  // multiplies the grey of a disabled button

  // Active, enabled and interactable.
  bool IsInteractable() const;
  // Held down by a pointer that went down on it while interactable.
  bool IsPressed() const { return pressCount_ > 0; }

  void OnPointerDown(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnPointerClick(const PointerEventData& e) override;
  void OnDisable() override { pressCount_ = 0; }

  static void Describe(ClassBuilder<Button>& c) {
    c.Field("interactable", &Button::interactable)
        .Field("onClick", &Button::onClick)
        .Field("disabledColor", &Button::disabledColor);
  }

 private:
  int pressCount_ = 0;
};

}  // namespace platform
