// The start screen: a progress bar that fills in three fixed steps, then the game goes on to the
// scene at list position 1. The whole screen lasts 1.6 s.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Scrollbar;
}  // namespace platform

namespace barrage {

class StartGame : public platform::Component {
 public:
  // The progress bar (a scroll bar's value as its fill); its object is hidden until the routine
  // shows it.
  platform::Handle<platform::Scrollbar> scrBar;

  void Start() override;

  platform::Routine progressing();

  static void Describe(platform::ClassBuilder<StartGame>& c);
};

}  // namespace barrage
