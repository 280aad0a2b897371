// The result screen the level controller puts on the canvas when a level ends. Its buttons hand
// their action value back to the level controller 0.1 s after the press. It shows the time left
// on the clock and the gold earned in the level and, after a loss, why the level was lost, in
// the words of `reasonTexts`; the next-level button that a loss disables is drawn greyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "level/FinishPlane.h"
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
  platform::Handle<platform::Text> reasonText;  // why the level was lost; empty after a win
  // The reasons by loss cause, from TimeOut on: the clock, a fall, the hits, a rocket's blast,
  // the UFO's beam, a nuclear explosion.
  std::vector<std::string> reasonTexts;
  platform::Handle<platform::Text> timeLeftText;    // the clock as the level ended
  platform::Handle<platform::Text> goldEarnedText;  // "$ N", the gold gained in the level
  // The captions "Time left" and "Gold earned", in the player's language with the reasons.
  std::vector<platform::Handle<platform::Text>> captionTexts;

  // Drops the rate entry once the game is rated; puts the captions and reasons in the player's
  // language (the result screen's language table; the content's English where it has none).
  void Awake() override;
  void translations();

  // A button's press: the action `i` reaches the level controller 0.1 s later. The first press
  // that leaves the screen (a level offset, the store) is the only one.
  void OnClick(int32_t i);
  platform::Routine ClickAfterDelay(int32_t i);
  // The loss state.
  void isGameOver();
  // How the level went: the clock's text when it ended and the gold earned.
  void ShowRun(const std::string& clock, int32_t gold);
  // Why the level was lost; no reason for LossCause::None.
  void ShowLossCause(LossCause cause);

  static void Describe(platform::ClassBuilder<ResultUI>& c);

 private:
  bool leaving_ = false;  // a press that leaves the screen is on its way
};

}  // namespace barrage
