// The empty gun's pointer to its top-up.
#include "weapons/EmptyGunHint.h"

#include "localization/LanguageTables.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Text.h"

namespace barrage {

// ShowEmptyHint finds the hint inside a weapon's panel and Show switches its object, writing the
// label first when it is about to appear.
void EmptyGunHint::Describe(platform::ClassBuilder<EmptyGunHint>& c) {
  c.Field("labelText", &EmptyGunHint::labelText).Operation("Show", &EmptyGunHint::Show);
}

void EmptyGunHint::Show(bool empty) {
  if (empty)
    if (platform::Text* label = labelText.Get())
      label->text = TextFor(AmmoEmptyTable(), platform::SystemLanguage(), 0);
  gameObject()->SetActive(empty);
}

void ShowEmptyHint(const platform::Handle<platform::GameObject>& panel, bool empty) {
  if (!panel) return;
  // The argument includes inactive children; without it a hidden hint could not be found and shown
  // again.
  if (EmptyGunHint* hint = panel->GetComponentInChildren<EmptyGunHint>(true)) hint->Show(empty);
}

}  // namespace barrage
