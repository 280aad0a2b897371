// Vehicle health and the shared health bar.
#include "targets/AIs.h"

#include <algorithm>

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"

namespace barrage {

using platform::GameObject;
using platform::Vector3;

// Counts down a vehicle's health and mirrors it on a bar borrowed from the game controller. Start
// records the full health that Hiting later divides by, so it has to run before the first hit.
// Without a controller the bar handles stay empty and damage still counts.
void AIs::Start() {
  startLife = static_cast<float>(life);
  if (const Main_Camera* controller = Main_Camera::mCameraScr.Get()) {
    booldBarT = controller->booldBarT;
    barRecT = booldBarT ? booldBarT->Child(0) : nullptr;
    // The mother ship stretches the level controller's object into its beam's reach.
    if (gameObject()->Name() == "UFO")
      if (FinishPlane* level = controller->finPlane.Get())
        level->gameObject()->SetLocalScale(Vector3(0.1f, 4.9571f, 0.1f));
  }
}

void AIs::Hiting(int32_t i) {
  if (isDie) return;
  if (booldBarT) booldBarT->SetActive(true);
  life -= i;
  if (barRecT) {
    // Dividing as floats keeps the fraction: 70 left of 100 gives 0.7. A hit larger than the
    // remaining health would give a negative scale, so the floor is zero.
    const float fraction = std::max(0.0f, static_cast<float>(life) / startLife);
    barRecT->SetLocalScale(Vector3(fraction, 1, 1));
  }
  // Comes after the bar update, since Dieing hides the bar.
  if (life <= 0) Dieing();
}

void AIs::Dieing() {
  isDie = true;
  if (booldBarT) booldBarT->SetActive(false);
}

void AIs::Describe(platform::ClassBuilder<AIs>& c) {
  c.Field("life", &AIs::life)
      .Field("explosionEff", &AIs::explosionEff)
      .Field("SpaceShipParG", &AIs::SpaceShipParG)
      .Field("Self_lumMat", &AIs::Self_lumMat)
      .Field("DieRenGs", &AIs::DieRenGs)
      .State("isDie", &AIs::isDie)
      .State("startLife", &AIs::startLife)
      .State("booldBarT", &AIs::booldBarT)
      .State("barRecT", &AIs::barRecT)
      .Operation("Hiting", &AIs::Hiting)
      .Operation("Dieing", &AIs::Dieing);
}

BARRAGE_COMPONENT(AIs);

}  // namespace barrage
