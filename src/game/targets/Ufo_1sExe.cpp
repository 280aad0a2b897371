// Releasing a group of small UFOs.
#include "targets/Ufo_1sExe.h"

namespace barrage {

void Ufo_1sExe::Describe(platform::ClassBuilder<Ufo_1sExe>& c) {
  c.Field("Ufo_1sT", &Ufo_1sExe::Ufo_1sT);
}

void Ufo_1sExe::Start() {
  if (platform::GameObject* group = Ufo_1sT.Get()) {
    group->SetActive(true);
    group->SetParent(gameObject()->Parent(), true);
  }
  platform::Destroy(this);
}

}  // namespace barrage
