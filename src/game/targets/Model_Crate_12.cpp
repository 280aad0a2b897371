// The heavy crate's landing.
#include "targets/Model_Crate_12.h"

#include "core/Main_Camera.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"

namespace barrage {

// Awake drops the behaviour from crates that start too low, and OnCollisionEnter judges each
// ground contact of the others. It passes the contact's speed to isVelMax through contactSpeed_,
// where a negative value means that no contact is being judged. Only a hard landing sets landed_,
// so a crate that first touches down softly can still react to a later, harder landing.
void Model_Crate_12::Awake() {
  platform::GameObject* self = gameObject();
  if (self->Position().y >= kLowestDrop) return;
  platform::Destroy(this);
  platform::Destroy(self->GetComponent<platform::AudioSource>());
}

bool Model_Crate_12::isVelMax() const {
  // A speed of exactly 10 does not count. Outside a contact the body's present velocity is used,
  // and without a body the answer is false.
  if (contactSpeed_ >= 0) return contactSpeed_ > kShockSpeed;
  const auto* body = gameObject()->GetComponent<platform::Rigidbody>();
  return body && body->Velocity().Magnitude() > kShockSpeed;
}

void Model_Crate_12::OnCollisionEnter(const platform::Collision& collision) {
  if (landed_ || !collision.gameObject || !collision.gameObject->CompareTag("Ground")) return;
  // The ground does not move, so the relative velocity is the crate's own as it landed.
  contactSpeed_ = collision.relativeVelocity.Magnitude();
  const bool hard = isVelMax();
  contactSpeed_ = -1;
  if (!hard) return;
  landed_ = true;
  if (auto* sound = gameObject()->GetComponent<platform::AudioSource>()) sound->Play();
  if (const Main_Camera* controller = Main_Camera::mCameraScr.Get())
    if (auto* shake = controller->gameObject()->GetComponent<platform::Animator>())
      shake->Play("shock");
  platform::Destroy(this);
}

}  // namespace barrage
