// The result screen's finished state: when the last level of the campaign is won, the screen
// shows "Campaign complete" and how many levels were cleared in place of "Level complete", and
// its next-level button says what it then does (there is no level after the last: it plays the
// last one again). The component sits on the result-screen template beside ResultUI.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class FinishedScreen : public platform::Component {
 public:
  // --- scene data ---
  platform::Handle<platform::GameObject> wonG;       // the "Level complete" banner, hidden
  platform::Handle<platform::GameObject> finishedG;  // the finished banner, shown
  platform::Handle<platform::Text> clearedText;      // told how many levels were cleared
  platform::Handle<platform::Text> nextText;         // the next-level button's label
  std::string againLabel = "Play again";

  // The last of `levels` levels has been won.
  void Show(int32_t levels);

  static void Describe(platform::ClassBuilder<FinishedScreen>& c);
};

}  // namespace barrage
