// The nuclear drum's mark.
#include "targets/DrumsNuclear.h"

namespace barrage {

void DrumsNuclear::Awake() {
  gameObject()->SetName(kName);
  platform::Destroy(this);
}

}  // namespace barrage
