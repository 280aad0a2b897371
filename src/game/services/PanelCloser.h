// A panel's own close control: hides the panel it is set on (its own object when none is set).
// The video-availability panel has no operation of its own to hide it; its close button and its
// backdrop call this one.
#pragma once

#include "platform/core/Engine.h"

namespace barrage {

class PanelCloser : public platform::Component {
 public:
  platform::Handle<platform::GameObject> panelG;  // the panel to hide; empty: this object

  void OnClose();

  static void Describe(platform::ClassBuilder<PanelCloser>& c);
};

}  // namespace barrage
