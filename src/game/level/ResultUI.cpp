// The result screen: the rate entry, the delayed button actions and the loss state.
#include "level/ResultUI.h"

#include "core/Main_Camera.h"
#include "core/SavedProgress.h"
#include "level/FinishPlane.h"
#include "localization/LanguageTables.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "weapons/NumberFormat.h"

namespace barrage {

namespace {
constexpr float kClickDelay = 0.1f;
constexpr int32_t kLeaderboard = 3;
constexpr int32_t kStoreListing = 5;
constexpr size_t kCaptionCount = 2;  // the language table's slots before the loss reasons

platform::GameObject* Entry(const std::vector<platform::Handle<platform::GameObject>>& objs,
                            size_t i) {
  return i < objs.size() ? objs[i].Get() : nullptr;
}
}  // namespace

void ResultUI::Describe(platform::ClassBuilder<ResultUI>& c) {
  c.Field("LevelText", &ResultUI::LevelText)
      .Field("rateG", &ResultUI::rateG)
      .Field("objs", &ResultUI::objs)
      .Field("reasonText", &ResultUI::reasonText)
      .Field("reasonTexts", &ResultUI::reasonTexts)
      .Field("timeLeftText", &ResultUI::timeLeftText)
      .Field("goldEarnedText", &ResultUI::goldEarnedText)
      .Field("captionTexts", &ResultUI::captionTexts)
      .Operation("OnClick", &ResultUI::OnClick)
      .Operation("isGameOver", &ResultUI::isGameOver);
}

void ResultUI::Awake() {
  if (platform::Prefs::HasKey(saved::kCommented)) platform::Destroy(rateG);
  translations();
}

void ResultUI::translations() {
  const std::vector<std::string>* column = ResultTable().Column(platform::SystemLanguage());
  if (!column) return;
  for (size_t i = 0; i < captionTexts.size() && i < kCaptionCount; ++i)
    if (platform::Text* caption = captionTexts[i].Get()) caption->text = (*column)[i];
  reasonTexts.assign(column->begin() + kCaptionCount, column->end());
}

// One press leaves the screen: once a level offset or the store is chosen, later presses (a
// second finger in the same frame, a second tap before the action) do nothing. The leaderboard
// and the store page leave the screen where it is, so they do not count.
void ResultUI::OnClick(int32_t i) {
  if (leaving_) return;
  leaving_ = i != kLeaderboard && i != kStoreListing;
  StartCoroutine(ClickAfterDelay(i));
}

platform::Routine ResultUI::ClickAfterDelay(int32_t i) {
  co_await platform::WaitForSeconds(kClickDelay);
  const Main_Camera* controller = Main_Camera::mCameraScr.Get();
  if (FinishPlane* level = controller ? controller->finPlane.Get() : nullptr)
    level->ResultUIOnClick(i);
}

void ResultUI::isGameOver() {
  if (platform::GameObject* won = Entry(objs, 0)) won->SetActive(false);
  if (platform::GameObject* lost = Entry(objs, 1)) lost->SetActive(true);
  if (platform::GameObject* next = Entry(objs, 2))
    if (auto* button = next->GetComponentInChildren<platform::Button>(true))
      button->interactable = false;
}

void ResultUI::ShowRun(const std::string& clock, int32_t gold) {
  if (timeLeftText) timeLeftText->text = clock;
  if (goldEarnedText) goldEarnedText->text = GoldText(gold);
}

void ResultUI::ShowLossCause(LossCause cause) {
  const size_t index = static_cast<size_t>(cause);
  if (reasonText && cause != LossCause::None && index - 1 < reasonTexts.size())
    reasonText->text = reasonTexts[index - 1];
}

}  // namespace barrage
