// The nuclear bomb's landing.
#include "targets/NuclearBomb.h"

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "platform/physics/Collision.h"

namespace barrage {

// Contacts are filtered by tag and passed on to the level found through the controller's finPlane;
// without a controller or a level the touch has no effect.
void NuclearBomb::OnCollisionEnter(const platform::Collision& collision) {
  const platform::GameObject* other = collision.gameObject;
  if (!other || !(other->CompareTag("Ground") || other->CompareTag("Dynamics"))) return;
  const Main_Camera* controller = Main_Camera::mCameraScr.Get();
  if (FinishPlane* level = controller ? controller->finPlane.Get() : nullptr)
    level->isNuclearBombing();
}

}  // namespace barrage
