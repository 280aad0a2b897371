// The tutorial's director in the game scene: at every start of the game scene it shows the
// tutorial until it has been completed once ("_Guide" stored); after that it takes the step
// objects away and, from the second start of the scene in a run on, shows the one-line hint
// (which itself shows only once per installation, see GuideText).
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace barrage {

class Guide;

class Guides : public platform::Component {
 public:
  // The game scene has not started yet in this run of the application.
  static bool isOnGameInit;

  platform::Handle<platform::GameObject> GuidesG;     // the tutorial's root, hidden in the scene
  platform::Handle<platform::GameObject> GuideTextG;  // the hint object, hidden in the scene
  std::vector<platform::Handle<platform::GameObject>> guides;  // the step objects, at most 255
  std::vector<platform::Handle<Guide>>
      _Guides;  // NOLINT(bugprone-reserved-identifier): the game's name; entry i on step i

  void Start() override;

  static void Describe(platform::ClassBuilder<Guides>& c);
};

}  // namespace barrage
