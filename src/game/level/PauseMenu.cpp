// Pausing a level, and the pause menu's pages.
#include "level/PauseMenu.h"

#include "level/FinishPlane.h"
#include "localization/LanguageTables.h"
#include "platform/services/AppServices.h"
#include "platform/ui/Text.h"

namespace barrage {

namespace {
// Keeps the `paused` flag, the world's own pause, the menu and the pause button in step. Pause and
// Resume change them together and do nothing when the state is already right, while the page
// methods only swap what the open menu shows. Update derives the button's visibility from the flag
// and from whether the level is running.
constexpr int kStartScene = 0;
}  // namespace

void PauseMenu::Describe(platform::ClassBuilder<PauseMenu>& c) {
  c.Field("PauseButton", &PauseMenu::PauseButton)
      .Field("Menu", &PauseMenu::Menu)
      .Field("Main", &PauseMenu::Main)
      .Field("Settings", &PauseMenu::Settings)
      .Field("Controls", &PauseMenu::Controls)
      .Field("QuitGameButton", &PauseMenu::QuitGameButton)
      .Field("texts", &PauseMenu::texts)
      .Field("slots", &PauseMenu::slots)
      .State("paused", &PauseMenu::paused)
      .Operation("OnApplicationFocus", &PauseMenu::OnApplicationFocus)
      .Operation("Pause", &PauseMenu::Pause)
      .Operation("Resume", &PauseMenu::Resume)
      .Operation("ShowSettings", &PauseMenu::ShowSettings)
      .Operation("ShowControls", &PauseMenu::ShowControls)
      .Operation("ShowMain", &PauseMenu::ShowMain)
      .Operation("QuitToStart", &PauseMenu::QuitToStart)
      .Operation("QuitGame", &PauseMenu::QuitGame)
      .Operation("SettingsChanged", &PauseMenu::SettingsChanged);
}

void PauseMenu::Start() {
  if (GameObject* menu = Menu.Get()) menu->SetActive(false);
  if (GameObject* quit = QuitGameButton.Get()) quit->SetActive(platform::CanQuit());
  touchControls_.ApplySettings(GetWorld());
  Update();
}

// SettingsUI reaches this by name through the "SettingsChanged" message, so the name registered in
// Describe must match the one sent there.
void PauseMenu::SettingsChanged() {
  touchControls_.ApplySettings(GetWorld());
  Translate();
}

// The pause button is there while the level is in play and the menu is not.
void PauseMenu::Update() {
  if (GameObject* button = PauseButton.Get()) {
    const bool wanted = FinishPlane::isRuning && !paused;
    // Runs every frame, so SetActive is called only when the state really changes.
    if (button->ActiveSelf() != wanted) button->SetActive(wanted);
  }
}

void PauseMenu::OnApplicationFocus(bool focused) {
  if (!focused) Pause();
}

void PauseMenu::Pause() {
  // Losing focus while the menu is open also lands here; returning early keeps the player on the
  // current page instead of jumping back to Main.
  if (paused || !FinishPlane::isRuning) return;
  paused = true;
  GetWorld().SetPaused(true);
  Translate();
  // Hidden here directly, so the button's state does not depend on a later Update.
  if (GameObject* button = PauseButton.Get()) button->SetActive(false);
  if (GameObject* menu = Menu.Get()) menu->SetActive(true);
  ShowMain();
}

void PauseMenu::Resume() {
  if (!paused) return;
  paused = false;
  GetWorld().SetPaused(false);
  if (GameObject* menu = Menu.Get()) menu->SetActive(false);
  Update();
}

void PauseMenu::ShowSettings() {
  ShowPage(Settings.Get());
}
void PauseMenu::ShowControls() {
  ShowPage(Controls.Get());
}
void PauseMenu::ShowMain() {
  ShowPage(Main.Get());
}

void PauseMenu::ShowPage(GameObject* page) {
  // Activates the given page and deactivates the others; a null page hides all three.
  for (GameObject* each : {Main.Get(), Settings.Get(), Controls.Get()})
    if (each) each->SetActive(each == page);
}

// Leaving the level while paused: the scene switch at the end of this frame ends the pause.
void PauseMenu::QuitToStart() {
  if (!paused) return;
  GetWorld().RequestScene(kStartScene);
}

void PauseMenu::QuitGame() {
  platform::RequestQuit();
}

void PauseMenu::Translate() {
  const std::vector<std::string>* column = &TextsOf(PauseMenuTable());
  for (size_t i = 0; i < texts.size(); ++i) {
    // With slots {0, 6}, label 1 takes slot 6 and label 2, having no entry, takes slot 2. A
    // negative entry turns into a huge size_t, fails the range check below and leaves its label
    // unchanged.
    const size_t slot = i < slots.size() ? static_cast<size_t>(slots[i]) : i;
    platform::Text* label = texts[i].Get();
    if (label && slot < column->size()) label->text = (*column)[slot];
  }
}

}  // namespace barrage
