// The gold shortage dialog's steps.
#include "store/GoldInadequateUI.h"

#include "core/Main_Camera.h"
#include "level/FinishPlane.h"
#include "localization/LanguageTables.h"
#include "platform/audio/AudioSource.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "store/StoreScr.h"

namespace barrage {

using platform::GameObject;

namespace {
// Puts the shortage message and its buttons in the system language and carries out the two
// buttons. The first dialog started in a run picks the strings into a static list that later
// dialogs reuse, and each dialog copies them to its own labels shortly after Start. Both buttons
// play a click and remove the dialog after a short delay; one of them opens the recharge screen
// first.
constexpr float kTranslateDelay = 0.04f;
constexpr float kRemoveDelay = 0.15f;
// StoreScr::Start takes a negative page index as a request for the recharge screen without the
// store panel.
constexpr int32_t kRechargePage = -1;
}  // namespace

bool GoldInadequateUI::isOnGameInit = true;
std::vector<std::string> GoldInadequateUI::translationStrs{"Golds Inadequate", "Confirm",
                                                           "Get it Now"};

void GoldInadequateUI::Describe(platform::ClassBuilder<GoldInadequateUI>& c) {
  c.Static("isOnGameInit", &GoldInadequateUI::isOnGameInit)
      .Static("translationStrs", &GoldInadequateUI::translationStrs)
      .Field("OpenSans_Bold", &GoldInadequateUI::OpenSans_Bold)
      .Field("texts", &GoldInadequateUI::texts)
      .Operation("OnGetItNow", &GoldInadequateUI::OnGetItNow)
      .Operation("OnClose", &GoldInadequateUI::OnClose)
      .Operation("translationTexts", &GoldInadequateUI::translationTexts)
      .Operation("translations", &GoldInadequateUI::translations);
}

void GoldInadequateUI::Start() {
  if (isOnGameInit) {
    translations();
    isOnGameInit = false;
  }
  Invoke("translationTexts", kTranslateDelay);
}

void GoldInadequateUI::PlayClick() {
  if (auto* click = gameObject()->GetComponent<platform::AudioSource>()) click->Play();
}

void GoldInadequateUI::OnGetItNow() {
  PlayClick();
  GameObject* root = gameObject()->Root();
  // The root decides the route. Inside the store the recharge screen is child 1 of the root and
  // only needs showing; under any other root the level in play has to open the store.
  if (root->GetComponent<StoreScr>()) {
    if (GameObject* recharge = root->Child(1)) recharge->SetActive(true);
  } else if (Main_Camera* controller = Main_Camera::mCameraScr.Get()) {
    if (FinishPlane* level = controller->finPlane.Get()) level->OpenStore(kRechargePage);
  }
  platform::Destroy(gameObject(), kRemoveDelay);
}

void GoldInadequateUI::OnClose() {
  PlayClick();
  // The click's audio source sits on this object, so removal waits 0.15 s for the sound to play.
  platform::Destroy(gameObject(), kRemoveDelay);
}

void GoldInadequateUI::translationTexts() {
  // Labels and strings pair by position, and the shorter list ends the loop.
  for (size_t i = 0; i < texts.size() && i < translationStrs.size(); ++i)
    if (platform::Text* label = texts[i].Get()) label->text = translationStrs[i];
}

void GoldInadequateUI::translations() {
  const std::string language = platform::SystemLanguage();
  if (language == "English") return;
  const std::vector<std::string>* column = GoldInadequateTable().Column(language);
  // A language without a column keeps the English defaults.
  if (!column) return;
  translationStrs = *column;
  if (IsCyrillic(language) && OpenSans_Bold && !texts.empty())
    if (platform::Text* title = texts[0].Get()) title->font = OpenSans_Bold;
}

}  // namespace barrage
