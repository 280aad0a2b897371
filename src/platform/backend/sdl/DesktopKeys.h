// The desktop build's key shortcuts, for keys from the window and from the automation `key` verb
// alike, on the controls the game names (ControlScheme.h): 1, 2, 3 ... (or the keypad's) tap the
// weapon row of that index when it is shown; Return (or the keypad's Enter) taps the result
// screen's next-level button when it is shown; F1 shows or hides the controls help, a copy of the
// help template, kept up across scene switches until F1 again. Escape taps the first shown of
// the scheme's step-back controls (a page's Back, a Resume, a pause button), so Escape pauses,
// steps back through a menu and resumes.
//
// The taps go through the screen's pointer routing in the input phase of the frame the key went
// down in, on a pointer id of their own, at a point where a finger would reach the control. A key
// that is already held does not tap again. The keys reach the keyboard layer as well (Input.h).
#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace platform {

class GameObject;

// Where a finger would press the element: its centre, else the point of a grid over it nearest
// the centre that reaches it; nullopt when it is hidden, off the screen's widgets or covered.
std::optional<Vector2> DesktopPressPoint(World& world, const GameObject* element);
// Whether a press at `pixel` reaches the element (it, or a child of it, is the topmost there).
bool DesktopPressReaches(World& world, const GameObject* element, Vector2 pixel);

class DesktopKeys final : public System {
 public:
  static constexpr int kTapPointer = 1004;

  explicit DesktopKeys(World& world) : System(world) {}

  void HandleInput(const InputEvent& e) override;
  void OnFocusChanged(bool focused) override;
  // A new scene gets a new copy of the help while it is wanted.
  void AfterRemovals() override { KeepHelp(); }

  void ToggleHelp();
  // Taps the first shown of the scheme's back buttons (Escape, the gamepad's Start); false when
  // none is.
  bool StepBack();
  // Whether a finger would reach the element at PATH now.
  bool Shown(const std::string& path) const;
  bool HelpShown() const { return help_.Get() != nullptr; }

 private:
  void Tap(const std::string& path);
  void KeepHelp();

  std::set<std::string> held_;  // folded key names
  bool helpWanted_ = false;
  Handle<GameObject> help_;
};

}  // namespace platform
