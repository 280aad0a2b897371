// Child colliders of vehicles.
#include "targets/AIsChildColl.h"

namespace barrage {

// Forwards damage through a handle, so a hit does nothing once the vehicle's AIs is gone.
void AIsChildColl::Hiting(int32_t i) {
  if (AIs* ais = aisScr.Get()) ais->Hiting(i);
}

void AIsChildColl::Describe(platform::ClassBuilder<AIsChildColl>& c) {
  c.Field("aisScr", &AIsChildColl::aisScr).Operation("Hiting", &AIsChildColl::Hiting);
}

}  // namespace barrage
