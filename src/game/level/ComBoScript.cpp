// The self-removing component.
#include "level/ComBoScript.h"

namespace barrage {

void ComBoScript::Describe(platform::ClassBuilder<ComBoScript>& c) {
  c.Field("dh", &ComBoScript::dh);
}

void ComBoScript::Awake() {
  platform::Destroy(this);
}

}  // namespace barrage
