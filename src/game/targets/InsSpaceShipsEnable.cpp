// Switching the space ships' spawner on.
#include "targets/InsSpaceShipsEnable.h"

namespace barrage {

void InsSpaceShipsEnable::Describe(platform::ClassBuilder<InsSpaceShipsEnable>& c) {
  c.Field("InsSpaceShipsG", &InsSpaceShipsEnable::InsSpaceShipsG);
}

void InsSpaceShipsEnable::Start() {
  if (InsSpaceShipsG) InsSpaceShipsG->SetActive(true);
  platform::Destroy(this);
}

}  // namespace barrage
