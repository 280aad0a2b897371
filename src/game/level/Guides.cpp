// Tutorial or hint at the start of the game scene.
#include "level/Guides.h"

#include <cstddef>

#include "core/SavedProgress.h"
#include "level/Guide.h"

namespace barrage {

// Decides at the start of the scene between showing the tutorial and clearing it away; the static
// flag outlives the scene and tells the run's first start from later ones.
bool Guides::isOnGameInit = true;

void Guides::Describe(platform::ClassBuilder<Guides>& c) {
  c.Static("isOnGameInit", &Guides::isOnGameInit)
      .Field("GuidesG", &Guides::GuidesG)
      .Field("GuideTextG", &Guides::GuideTextG)
      .Field("guides", &Guides::guides)
      .Field("_Guides", &Guides::_Guides);
}

void Guides::Start() {
  if (platform::Prefs::HasKey(saved::kGuide)) {
    // A run that opens with the tutorial already done gets no hint on its first start, only from
    // the second on.
    if (!isOnGameInit && GuideTextG) GuideTextG->SetActive(true);
    for (size_t i = 0; i < guides.size(); ++i) {
      if (i < _Guides.size()) platform::Destroy(_Guides[i].Get());
      platform::Destroy(guides[i]);
    }
    platform::Destroy(this);
  } else if (GuidesG) {
    GuidesG->SetActive(true);
  }
  isOnGameInit = false;
}

}  // namespace barrage
