// The health of a shootable vehicle, and the one on-screen health bar it drives while hit.
//
// Vehicles are tagged "GameController" and reached by the named message "Hiting" (shots, the
// laser) or by direct calls (blasts). The bar always shows the vehicle hit last; the death of
// any vehicle hides it.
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

  void Start() override;
  // Takes `i` points of damage; a dead vehicle ignores it.
  void Hiting(int32_t i);
  void Dieing();

  static void Describe(platform::ClassBuilder<AIs>& c);
};

}  // namespace barrage
