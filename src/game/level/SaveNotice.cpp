// The notices about the save folder.
#include "level/SaveNotice.h"

#include "localization/LanguageTables.h"
#include "platform/ui/Text.h"

namespace barrage {

// Asks the preferences store for trouble each frame and announces each kind once. The flags are
// static, so they outlast the component and a later scene does not repeat the notice. Say fills
// the label, shows the panel and schedules Hide.
bool SaveNotice::saidInUse = false;
bool SaveNotice::saidNotWritable = false;

void SaveNotice::Describe(platform::ClassBuilder<SaveNotice>& c) {
  c.Static("saidInUse", &SaveNotice::saidInUse)
      .Static("saidNotWritable", &SaveNotice::saidNotWritable)
      .Field("panel", &SaveNotice::panel)
      .Field("label", &SaveNotice::label)
      .Field("shownFor", &SaveNotice::shownFor)
      .Operation("Hide", &SaveNotice::Hide);
}

void SaveNotice::Start() {
  if (platform::GameObject* shown = panel.Get()) shown->SetActive(false);
  // Must follow the hiding above: Update may raise a notice at once, and hiding the panel
  // afterwards would lose it, as its flag is already set.
  Update();
}

// A full disk may come at any moment: the store is asked every frame.
void SaveNotice::Update() {
  switch (GetWorld().Prefs().Trouble()) {
    case platform::SaveTrouble::InUse:
      if (!saidInUse) {
        saidInUse = true;
        Say(0);
      }
      break;
    case platform::SaveTrouble::NotWritable:
      if (!saidNotWritable) {
        saidNotWritable = true;
        Say(1);
      }
      break;
    case platform::SaveTrouble::None:
      break;
  }
}

void SaveNotice::Say(size_t slot) {
  const std::vector<std::string>& texts = TextsOf(SaveNoticeTable());
  if (platform::Text* line = label.Get(); line && slot < texts.size()) line->text = texts[slot];
  if (platform::GameObject* shown = panel.Get()) shown->SetActive(true);
  // Drops the timer of an earlier notice. Otherwise, with 8 s each, a second notice raised 5 s
  // after the first would vanish after 3 s.
  CancelInvoke("Hide");
  Invoke("Hide", shownFor);
}

void SaveNotice::Hide() {
  if (platform::GameObject* shown = panel.Get()) shown->SetActive(false);
}

}  // namespace barrage
