// The pause menu of a level. The HUD's pause button, Escape or the gamepad's Start (which tap
// that button through the desktop keys) and the app losing focus pause the level: the game's time
// stands still (World::SetPaused: the countdown, delayed calls, routines, physics and sound all
// wait) and the menu shows Resume, Settings, Controls, Quit to start screen and, where the
// program may end itself (the desktop build), Quit game. Resume goes on from the very moment the
// level stopped at: nothing held, fired or saved is lost.
//
// Only a level in play pauses (FinishPlane::isRuning): once a level is decided the pause button
// hides. The pages are children of `Menu`: `Main` (the choices), `Settings` and `Controls`, each
// with a `Back` button to the choices. The menu's texts are chosen each time it opens, from the
// PauseMenu language table in the language the game speaks. The menu also lays out the scene's
// touch controls as the player's settings want them (TouchControlsLayout), when the level starts
// and after every change on the settings page.
#pragma once

#include <vector>

#include "level/TouchControlsLayout.h"
#include "platform/core/Engine.h"

namespace platform {
class Text;
}  // namespace platform

namespace barrage {

class PauseMenu : public platform::Component {
 public:
  using GameObject = platform::GameObject;
  template <class T>
  using Handle = platform::Handle<T>;

  Handle<GameObject> PauseButton;
  Handle<GameObject> Menu;
  Handle<GameObject> Main;
  Handle<GameObject> Settings;
  Handle<GameObject> Controls;
  Handle<GameObject> QuitGameButton;
  // The labels the menu translates: label i shows slot slots[i] of the PauseMenu table (Paused,
  // Resume, Settings, Controls, Quit to start screen, Quit game, Back), slot i when not given.
  std::vector<Handle<platform::Text>> texts;
  std::vector<int32_t> slots;

  // --- run-time state ---
  bool paused = false;

  void Start() override;
  void Update() override;
  void OnApplicationFocus(bool focused);

  void Pause();
  void Resume();
  void ShowSettings();
  void ShowControls();
  void ShowMain();
  void QuitToStart();
  void QuitGame();
  // A setting changed on the settings page: the touch controls and the menu's texts follow.
  void SettingsChanged();

  static void Describe(platform::ClassBuilder<PauseMenu>& c);

 private:
  void ShowPage(GameObject* page);
  void Translate();

  TouchControlsLayout touchControls_;
};

}  // namespace barrage
