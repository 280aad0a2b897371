// One step of the tutorial. Its object takes the player's drag and release; its direct child
// "Guide" is the step's marker. Dragging passes an intermediate step (the next one appears);
// releasing the finger on the last step completes the tutorial for good. A passed step keeps
// its panel and loses its marker and this component.
#pragma once

#include "platform/core/Engine.h"
#include "platform/ui/PointerEvents.h"

namespace barrage {

class Guides;

class Guide : public platform::Component,
              public platform::DragHandler,
              public platform::PointerUpHandler {
 public:
  platform::Handle<platform::GameObject> selfG;  // the step's own panel: it reacts only while shown
  platform::Handle<platform::GameObject> nextG;  // the next step, hidden until this one is passed;
                                                 // absent on the last step
  platform::Handle<Guides> _guides;              // removed when the last step is finished

  void OnDrag(const platform::PointerEventData& e) override;
  void OnPointerUp(const platform::PointerEventData& e) override;

  static void Describe(platform::ClassBuilder<Guide>& c);

 private:
  bool Shown() const;
  void RemoveMarker();
};

}  // namespace barrage
