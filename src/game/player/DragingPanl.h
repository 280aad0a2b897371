// The aiming panel: a drag over it turns the view. Dragging up looks up, dragging right turns
// right; the vertical angle stays within -80..90 degrees. While the laser fires the panel turns
// the view at a fifth of its speed. The player's look settings (LookSettings: the touch share and
// inverted vertical look) apply on top.
#pragma once

#include "platform/core/Engine.h"
#include "platform/ui/PointerEvents.h"

namespace barrage {

class FPSPlayer;

class DragingPanl : public platform::Component,
                    public platform::PointerDownHandler,
                    public platform::DragHandler,
                    public platform::PointerUpHandler {
 public:
  static constexpr float kSensitivity = 0.32f;  // degrees per pixel
  static constexpr float kLaserSlowDown = 0.2f;
  static constexpr float kLowestLook = -80;
  static constexpr float kHighestLook = 90;
  static constexpr float kHeadingOffset = 180;  // the body is authored facing this way

  // --- scene data ---
  platform::Handle<FPSPlayer> fp;

  // --- run-time state ---
  float moveX = 0;  // vertical view angle, positive up
  float moveY = 0;  // heading before the offset of 180
  float movSpeedX = 0.25f;
  float movSpeedY = 0.25f;
  float speedX = 0.25f;
  float speedY = 0.25f;
  platform::Vector2 tmpVec;  // the pointer at the previous down or drag

  void Start() override;
  void OnPointerDown(const platform::PointerEventData& e) override;
  void OnDrag(const platform::PointerEventData& e) override;
  void OnPointerUp(const platform::PointerEventData& e) override {}

  // The laser's beam starts (true) or ends (false).
  void LaserFire(bool isFire);

  static void Describe(platform::ClassBuilder<DragingPanl>& c);
};

}  // namespace barrage
