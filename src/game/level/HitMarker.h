// The hit marker on the crosshair: four short ticks around the aiming point that flash when a
// shot or the laser beam hits one of the level's counted targets, and fade out a moment later.
// A hit that removes the target (the box breaks, the drum goes off, the vehicle dies) shows the
// marker in `killColor` instead of `hitColor`. Misses, and hits on anything that is not a counted
// target (the ground, scenery, a wreck that has left the count), show nothing.
//
// A counted target is a direct child of the placed level's "DynamicObjects" node, the node the
// level controller counts to decide a win; a hit on anything inside one (a car's cabin, a UFO's
// hull) is a hit on it. The shots (Main_Camera.Fireing) and the laser beam report their hits to
// the marker the game controller holds in its `hitMarker`.
//
// The component sits on the marker's own screen element at the crosshair's place, with the ticks
// (`markIma`) and their shadow (`shadeIma`, drawn first, a little offset) as images below it; it
// sets their colours and its element's scale every frame after the timed phase, so a hit shows
// in the frame its shot was fired.
#pragma once

#include <cstdint>

#include "platform/core/Engine.h"

namespace platform {
class Image;
}  // namespace platform

namespace barrage {

class HitMarker : public platform::Component {
 public:
  // --- scene data ---
  platform::Handle<platform::Image> markIma;   // the ticks; clear between hits
  platform::Handle<platform::Image> shadeIma;  // their shadow, for light backgrounds; optional
  float holdTime = 0.08f;                      // seconds at full strength after a hit
  float fadeTime = 0.12f;                      // seconds of fading out after that
  float popScale = 1.35f;                      // the ticks' size at the hit, shrinking to 1
  platform::Color hitColor = platform::Color::White();
  platform::Color killColor{1, 0.32f, 0.22f, 1};
  platform::Color shadeColor{0, 0, 0, 0.55f};

  // --- run-time state ---
  int32_t hits = 0;     // hits on counted targets since the scene started
  float shownAt = -1;   // game time of the latest hit; below 0 before the first
  bool isKill = false;  // the latest hit removed its target

  void Awake() override;
  void LateUpdate() override;

  // The counted target that `o` is or lies inside, or nullptr: `o` is not in the level's
  // "DynamicObjects" node (or no level is placed).
  static platform::GameObject* CountedTargetOf(const platform::GameObject* o);
  // Whether a counted target is gone from the count: marked for removal, moved out of the
  // "DynamicObjects" node, or a vehicle that has died.
  static bool LeftTheCount(const platform::GameObject* target);

  // A shot or beam hit `target`, a counted target found by CountedTargetOf before the hit was
  // dealt: flashes the marker, in the kill colour when the hit removed it or `removes` says it
  // is on its way out (the laser burns a box away half a second later).
  void OnHit(const platform::Handle<platform::GameObject>& target, bool removes = false);

  static void Describe(platform::ClassBuilder<HitMarker>& c);

 private:
  // How strongly the marker shows at game time `now`: 1 during the hold, down to 0 at its end.
  float Strength(float now) const;
  void Draw(float now);
};

// Hands a hit on `counted` (a counted target, or nullptr for anything else) to the marker of the
// loaded game scene, if it has one.
void ReportHit(const platform::Handle<platform::GameObject>& counted, bool removes = false);

}  // namespace barrage
