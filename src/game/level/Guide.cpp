// A tutorial step passed by a drag, the last one finished by a release.
#include "level/Guide.h"

#include "core/SavedProgress.h"
#include "level/Guides.h"

namespace barrage {

// Moves the tutorial on one step per component: a drag passes a step that has a next one, a
// release finishes the step that has none, and both need the step's panel to be showing.
void Guide::Describe(platform::ClassBuilder<Guide>& c) {
  c.Field("selfG", &Guide::selfG).Field("nextG", &Guide::nextG).Field("_guides", &Guide::_guides);
}

bool Guide::Shown() const {
  const platform::GameObject* panel = selfG.Get();
  return panel && panel->ActiveInHierarchy();
}

void Guide::RemoveMarker() {
  for (platform::GameObject* child : gameObject()->Children())
    if (child->Name() == "Guide") {
      platform::Destroy(child);
      break;
    }
}

void Guide::OnDrag(const platform::PointerEventData&) {
  if (!nextG || !Shown()) return;
  nextG->SetActive(true);
  RemoveMarker();
  platform::Destroy(this);
}

void Guide::OnPointerUp(const platform::PointerEventData&) {
  if (nextG || !Shown()) return;
  // Guides looks for this key when the scene starts and, once it exists, clears the tutorial away.
  platform::Prefs::SetInt(saved::kGuide, 1);
  RemoveMarker();
  platform::Destroy(this);
  platform::Destroy(_guides.Get());
}

}  // namespace barrage
