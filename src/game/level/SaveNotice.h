// Saying on screen that progress is not being saved: the save folder is in use by another copy
// of the game, or it cannot be written. Each trouble is said once a run (in whichever scene it
// is first met), in the language the game speaks (the SaveNotice table), for `shownFor` seconds
// of game time, while the game plays on.
//
// It sits on a root of its own in every scene; `label` is the line of text and `panel` what is
// shown around it.
#pragma once

#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class SaveNotice : public platform::Component {
 public:
  static bool saidInUse;        // this run has said that another copy holds the folder
  static bool saidNotWritable;  // ... that the folder cannot be written

  platform::Handle<platform::GameObject> panel;
  platform::Handle<platform::Text> label;
  float shownFor = 8;

  void Start() override;
  void Update() override;
  void Hide();

  static void Describe(platform::ClassBuilder<SaveNotice>& c);

 private:
  void Say(size_t slot);
};

}  // namespace barrage
