// The campaign's finished screen.
#include "level/FinishedScreen.h"

#include "platform/ui/Text.h"

namespace barrage {

// Turns the result screen into its finished state in one call: the usual banner gives way to the
// final one and two texts are replaced. Each handle is tested on its own, so a screen that lacks
// one part still gets the others.
void FinishedScreen::Describe(platform::ClassBuilder<FinishedScreen>& c) {
  c.Field("wonG", &FinishedScreen::wonG)
      .Field("finishedG", &FinishedScreen::finishedG)
      .Field("clearedText", &FinishedScreen::clearedText)
      .Field("nextText", &FinishedScreen::nextText)
      .Field("againLabel", &FinishedScreen::againLabel)
      .Operation("Show", &FinishedScreen::Show);
}

void FinishedScreen::Show(int32_t levels) {
  if (platform::GameObject* won = wonG.Get()) won->SetActive(false);
  if (platform::GameObject* banner = finishedG.Get()) banner->SetActive(true);
  if (clearedText) clearedText->text = "All " + std::to_string(levels) + " levels cleared";
  if (nextText) nextText->text = againLabel;
}

}  // namespace barrage
