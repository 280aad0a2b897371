// The result screen the level controller puts on the canvas when a level ends. Its buttons hand
// their action value back to the level controller 0.1 s after the press.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class ResultUI : public platform::Component {
 public:
  platform::Handle<platform::Text> LevelText;    // "Level: N"
  platform::Handle<platform::GameObject> rateG;  // the rate entry, dropped once rated
  // 0 hidden after a loss, 1 shown after a loss, 2 carries a button disabled after a loss.
  std::vector<platform::Handle<platform::GameObject>> objs;

  void Awake() override;

  // A button's press: the action `i` reaches the level controller 0.1 s later. The first press
  // that leaves the screen (a level offset, the store) is the only one.
  void OnClick(int32_t i);
  platform::Routine ClickAfterDelay(int32_t i);
  // The loss state.
  void isGameOver();

  static void Describe(platform::ClassBuilder<ResultUI>& c);

 private:
  bool leaving_ = false;  // a press that leaves the screen is on its way
};

}  // namespace barrage
