// Drums: health and the nuclear drum's hit.
#include "targets/Drums.h"

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"

namespace barrage {

// Wears down an ordinary drum's health, while the nuclear drum skips health and reports to the
// level. The flag is set before that report, so a further hit on the same drum cannot report
// twice.
void Drums::Hiting(int32_t i) {
  if (isExplosioned) return;
  if (gameObject()->Name() == "DrumsNuclear") {
    isExplosioned = true;
    const Main_Camera* controller = Main_Camera::mCameraScr.Get();
    if (FinishPlane* level = controller ? controller->finPlane.Get() : nullptr)
      level->isNuclearBombing();
    return;
  }
  life -= i;
}

void Drums::Describe(platform::ClassBuilder<Drums>& c) {
  c.State("isExplosioned", &Drums::isExplosioned)
      .Field("life", &Drums::life)
      .Field("explosionEff", &Drums::explosionEff)
      .Operation("Hiting", &Drums::Hiting);
}

BARRAGE_COMPONENT(Drums);

}  // namespace barrage
