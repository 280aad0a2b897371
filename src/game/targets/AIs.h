// The health of a shootable vehicle, and the one on-screen health bar it drives while hit.
//
// Vehicles are tagged "GameController" and reached by the named message "Hiting" (shots, the
// laser) or by direct calls (blasts). The bar always shows the vehicle hit last; the death of
// any vehicle hides it.
//
// The death depends only on the name of the vehicle's object: "Helicopters" falls as a cloned
// wreck, "ufo_1" and "SpaceShip(Clone)" glow and go, "UFO" glows, takes its ships with it and
// goes, "Car" and "tractor" stop, leave their wreck standing and blast their surroundings. Any
// other name only hides the bar. A car or tractor that is one of the level's counted targets
// leaves the count as it dies: its wreck stays where it is, moved out of the level's
// "DynamicObjects" node into the level itself, so a level can count vehicles and still be won.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Renderer.h"

namespace barrage {

class AIs : public platform::Component {
 public:
  int32_t life = 100;
  platform::Handle<platform::GameObject> explosionEff;
  platform::Handle<platform::GameObject> SpaceShipParG;
  platform::Material* Self_lumMat = nullptr;  // the glow a dying ship is drawn with
  std::vector<platform::Handle<platform::Renderer>> DieRenGs;  // switched to the glow
  bool isDie = false;
  float startLife = 0;                               // the bar's full length
  platform::Handle<platform::GameObject> booldBarT;  // the shared health bar
  platform::Handle<platform::GameObject> barRecT;    // its fill, scaled by the health fraction

  static constexpr float kBlastRadius = 50;
  static constexpr float kBlastForce = 500;
  static constexpr int32_t kBlastDamage = 100;

  void Start() override;
  // Takes `i` points of damage; a dead vehicle ignores it.
  void Hiting(int32_t i);
  // The death, once: hides the bar, then what the vehicle's object name asks for.
  void Dieing();
  // The blast of a dying car or tractor: pushes every body within 50 units and hits what it can.
  void DieCars();

  static void Describe(platform::ClassBuilder<AIs>& c);

 private:
  // The dying ship's glow: each of DieRenGs drawn with Self_lumMat alone.
  void Glow();
  // A wreck that stays in the scene is no longer a counted target of the level in play.
  void LeaveCount();
};

}  // namespace barrage
