// What the screen shows while the next scene loads.
//
// On a root canvas's object: in the frame that asks for another scene (World::RequestScene), the
// screen's layout (UiSystem, late phase) shows `shown` (a backdrop and a "Loading" label) before
// that frame is drawn. The scene switch comes at the end of the frame; the desktop window presents
// the drawn frame first (World::AddSceneLoadHook), so the player looks at the indicator, not at a
// still or black screen, while the next scene loads and until its first frame is drawn. The next
// scene brings its own indicator, hidden.
#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace platform {

class LoadingIndicator : public Component {
 public:
  Handle<GameObject> shown;

  static void Describe(ClassBuilder<LoadingIndicator>& c) {
    c.Field("shown", &LoadingIndicator::shown);
  }
};

}  // namespace platform
