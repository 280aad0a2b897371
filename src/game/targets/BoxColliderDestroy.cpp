// The removing volume.
#include "targets/BoxColliderDestroy.h"

#include "platform/physics/Collision.h"

namespace barrage {

void BoxColliderDestroy::OnCollisionEnter(const platform::Collision& collision) {
  platform::Destroy(collision.gameObject);
}

}  // namespace barrage
