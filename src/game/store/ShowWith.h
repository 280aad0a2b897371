// Screen layout help: objects that are shown exactly while a leading object is shown.
//
// The store keeps its controls as direct children of the store panel, where scripts find them,
// while they belong to one page or to the purchase sheet: a ShowWith on an object that stays
// active (the store panel) shows `followerGs` whenever `leaderG` is active in the hierarchy and
// hides them otherwise, after every frame's updates and timed steps, before the frame is drawn.
#pragma once

#include <vector>

#include "platform/core/Engine.h"

namespace barrage {

class ShowWith : public platform::Component {
 public:
  platform::Handle<platform::GameObject> leaderG;
  std::vector<platform::Handle<platform::GameObject>> followerGs;

  void LateUpdate() override;

  static void Describe(platform::ClassBuilder<ShowWith>& c) {
    c.Field("leaderG", &ShowWith::leaderG).Field("followerGs", &ShowWith::followerGs);
  }
};

}  // namespace barrage
