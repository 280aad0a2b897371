// The hint shown once, in the system language.
#include "level/GuideText.h"

#include <string>

#include "core/SavedProgress.h"
#include "localization/LanguageTables.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Text.h"

namespace barrage {

namespace {
// Shows the hint once: Awake checks for the stored key, has translations fill the label, then
// stores the key and sets a delayed removal.
constexpr float kShown = 4;
}  // namespace

void GuideText::Describe(platform::ClassBuilder<GuideText>& c) {
  c.Field("OpenSans_Bold", &GuideText::OpenSans_Bold)
      .Operation("translations", &GuideText::translations);
}

void GuideText::Awake() {
  if (platform::Prefs::HasKey(saved::kGuideText)) {
    platform::Destroy(gameObject());
    return;
  }
  translations();
  // Enabled only after translations has run, so a label that starts disabled first appears with
  // its final text.
  if (auto* label = gameObject()->GetComponent<platform::Text>()) label->SetEnabled(true);
  // Stored at once and not after the 4 s, so a hint cut short still counts as shown.
  platform::Prefs::SetInt(saved::kGuideText, 1);
  platform::Destroy(gameObject(), kShown);
}

void GuideText::translations() {
  auto* label = gameObject()->GetComponent<platform::Text>();
  if (!label) return;
  const std::string language = platform::Application::systemLanguage();
  const std::vector<std::string>* column = GuideTextTable().Column(language);
  if (column && !column->empty()) label->text = column->front();
  if (IsCyrillic(language)) label->font = OpenSans_Bold;
}

}  // namespace barrage
