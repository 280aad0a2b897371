// Drags over the aiming panel become the view angles of the player's body.
#include "player/DragingPanl.h"

#include <algorithm>

#include "platform/input/Input.h"
#include "player/FPSPlayer.h"

namespace barrage {

void DragingPanl::Describe(platform::ClassBuilder<DragingPanl>& c) {
  c.Field("fp", &DragingPanl::fp)
      .State("moveX", &DragingPanl::moveX)
      .State("moveY", &DragingPanl::moveY)
      .State("movSpeedX", &DragingPanl::movSpeedX)
      .State("movSpeedY", &DragingPanl::movSpeedY)
      .State("speedX", &DragingPanl::speedX)
      .State("speedY", &DragingPanl::speedY)
      .State("tmpVec", &DragingPanl::tmpVec)
      .Operation("LaserFire", &DragingPanl::LaserFire);
}

void DragingPanl::Start() {
  movSpeedX = kSensitivity;
  movSpeedY = kSensitivity;
  speedX = kSensitivity;
  speedY = kSensitivity;
}

void DragingPanl::OnPointerDown(const platform::PointerEventData& e) {
  tmpVec = e.position;
}

// The player's touch look share scales every drag; inverted look turns a drag up into a look down.
void DragingPanl::OnDrag(const platform::PointerEventData& e) {
  const float share = platform::LookSettings::touch;
  const float up = platform::LookSettings::invertVertical ? -1.0f : 1.0f;
  moveX += (e.position.y - tmpVec.y) * speedY * share * up;
  moveY += (e.position.x - tmpVec.x) * speedX * share;
  moveX = std::clamp(moveX, kLowestLook, kHighestLook);
  tmpVec = e.position;
  if (fp) fp->DragingPanlEvent(moveX, moveY + kHeadingOffset);
}

void DragingPanl::LaserFire(bool isFire) {
  speedX = isFire ? movSpeedX * kLaserSlowDown : movSpeedX;
  speedY = isFire ? movSpeedY * kLaserSlowDown : movSpeedY;
}

}  // namespace barrage
